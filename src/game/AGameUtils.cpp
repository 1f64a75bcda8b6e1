/*
 * Holds one process-wide settings record and builds store links and the feedback e-mail from
 * whatever it contains at the time of the call.
 */
#include "game/AGameUtils.hpp"

#include "platform/core/Config.hpp"
#include "platform/os/EmailComposer.hpp"
#include "platform/os/Os.hpp"
#include "platform/scene/World.hpp"

namespace game {

namespace {
AGameUtils fromConfig(const platform::Config& config) {
  // EMAIL_VERSION is not read from the configuration and keeps its default.
  AGameUtils u;
  u.PRODUCT_NAME = config.textOr("product_name", "");
  u.PACKAGE_NAME = config.textOr("package_name", "");
  u.Cipher_Passwords = config.textOr("cipher_passphrase", "");
  u.EMAIL_ID = config.textOr("email_address", "");
  u.MORE_APPS_DN = config.textOr("developer_name", "");
  return u;
}
}  // namespace

AGameUtils& AGameUtils::shared() {
  static AGameUtils utils;
  return utils;
}

void AGameUtils::reload(const platform::Config& config) {
  // Assigns into the same object, so references from shared() stay valid, but values written
  // directly since the last load, such as MORE_APPS_DN, are replaced.
  shared() = fromConfig(config);
}

void AGameUtils::rateUsLink() {
  platform::os::openLink("market://details?id=" + platform::os::percentEncode(shared().PACKAGE_NAME));
}

void AGameUtils::moreAppsLink() {
  platform::os::openLink("market://search?q=pub:" + platform::os::percentEncode(shared().MORE_APPS_DN));
}

void AGameUtils::SendFeedbackMail(platform::World& world) {
  const AGameUtils& u = shared();
  world.service<platform::os::EmailComposer>().sendEmail(u.PRODUCT_NAME, u.PACKAGE_NAME, u.EMAIL_VERSION,
                                                         u.EMAIL_ID);
}

}  // namespace game
