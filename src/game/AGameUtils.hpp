#pragma once
// The app's settings record: its identity, the passphrase of the publisher documents' cipher and the
// feedback e-mail's settings, one for the process as the game's static settings are. The program fills
// it from the configuration (assets/config.json, PARKING_<NAME> overrides) at start-up, before any
// scene; fields are then read and written directly (the publisher's ad-configuration document writes
// MORE_APPS_DN). Cipher_Passwords is a secret: nothing
// here writes it to the log. Main thread only.
#include <string>

namespace platform {
class Config;
class World;
}  // namespace platform

namespace game {

struct AGameUtils {
  std::string PRODUCT_NAME;      // config "product_name", empty when unset
  std::string PACKAGE_NAME;      // config "package_name", empty when unset
  std::string Cipher_Passwords;  // config "cipher_passphrase" (16 characters)
  std::string EMAIL_VERSION = "1.0";
  std::string EMAIL_ID;      // config "email_address": the feedback e-mail's recipient
  std::string MORE_APPS_DN;  // config "developer_name": the publisher's name in the store

  static AGameUtils& shared();
  // Fills the record from the configuration (the program at start-up, and tests).
  static void reload(const platform::Config& config);

  // Opens "market://details?id=<PACKAGE_NAME>", the app's own store page.
  static void rateUsLink();
  // Opens "market://search?q=pub:<MORE_APPS_DN>", the store search for the publisher's apps; the name
  // is percent-encoded, as a link's query needs.
  static void moreAppsLink();
  // Asks the world's e-mail composer for the feedback e-mail with PRODUCT_NAME, PACKAGE_NAME,
  // EMAIL_VERSION and EMAIL_ID, in that order.
  static void SendFeedbackMail(platform::World& world);
};

}  // namespace game
