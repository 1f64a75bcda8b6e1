#pragma once
// The publisher SDK's process-wide state and its ad-configuration documents.
//
// A document reaches the game encrypted (platform/crypto/StringCipher.hpp) and is, in plain text, XML
// whose root's direct children named "IDs" carry the cross-promotion icons ("NativePopupCount",
// "Package1".."PackageN"), and, in the local and global documents, the publisher's name ("DN") and the
// addresses of the two remote documents ("UR" global, "AUR" account). Each parsed IDs element advances
// the document type: Local -> AGlobal -> (once a remote document arrived) Global.
//
// Failures: every refusal writes one error line saying why (a text that does not decrypt, a document
// that is not XML with no earlier one to fall back on, a missing DN/UR/AUR, a bad NativePopupCount) and
// returns an Error; the caller writes its own line ("Ads Not Initialized"). Values set before the
// failing attribute stay set and the type does not advance. The passphrase is never logged.
//
// Main thread only; shared() is the game's instance, tests make their own.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Random.hpp"
#include "platform/core/Result.hpp"
#include "platform/net/Xml.hpp"

namespace publisher {

class NetworkHandler;

// The document type. Values as the publisher numbers them.
enum class XML { Local = 0, Global = 1, AGlobal = 2 };

// The app-identity record.
struct AdIDs {
  std::string AppName;
  std::string AppBundleID;
  int NativePopupCount = 0;
};

class QuorvaneAds {
 public:
  static constexpr int ScreenOrientation_Landscape = 1;
  static constexpr int ScreenOrientation_Portrait = 2;
  // Larger counts are refused: the list array is allocated from it.
  static constexpr int kMaxNativePopupCount = 1000;

  static QuorvaneAds& shared();

  // ---- what the game sets up (the program and the start-up loader; tests)
  // Which platform branch runs: on Android the cross-promotion list is built from the documents.
  bool android = false;
  // The package-manager query: whether an app with this package name is installed. Unset: none is.
  // The program points it at the configuration's "installed_apps" list (the desktop stand-in).
  std::function<bool(const std::string& packageName)> installedAppQuery;
  // The cipher passphrase (a secret). Unset: the app settings' Cipher_Passwords.
  std::function<std::string()> cipherPassphrase;
  // Receives the publisher name of the local and global documents (the game hands it to
  // AGameUtils::MORE_APPS_DN); MORE_APPS_DN below keeps it too.
  std::function<void(const std::string&)> publishDeveloperName;

  // ---- the SDK's state
  std::string Velmorant_SDK_Version = "Version 1.10 Updated on 30/11/2019";
  XML xmltype = XML::Local;
  std::string dataObj;
  bool isDataRead = false;
  std::string packageName;
  std::string UR;   // address of the global document
  std::string AUR;  // address of the account document
  std::string GUR;  // icon address under test while the list is built
  std::vector<std::string> arrpackages;
  std::vector<std::string> arlist;  // the cross-promotion list: icon addresses of apps not installed
  int Current_ScreenOrientation = ScreenOrientation_Landscape;
  // 0 no remote result yet (or reset when the account document completes), 1 a remote fetch failed or
  // was skipped, 2 a remote document arrived.
  int isadIDS_loadcounter = 0;
  std::optional<platform::xml::Element> xmlObj;  // root of the last document that parsed
  bool HaltEverything = false;                   // no internet at setConfig
  AdIDs adIDs;
  std::string MORE_APPS_DN;

  // Records the app, tests reachability and, when online, sends the fetch of the document the type
  // asks for through `networkHandObj` (which answers through its delegate).
  void setConfig(bool debugMode, const std::string& mpackageName, const std::string& AppName,
                 const std::string& AppBundleVersion, NetworkHandler& networkHandObj, int screen_Orientation);
  // Result of a remote fetch: the encrypted body, or nullopt after a failure.
  platform::Result<void> init(const std::optional<std::string>& data);
  // Parses a plain document at once (the local document).
  platform::Result<void> temp_parsingxml(std::string obj);
  platform::Result<void> setDataObj(std::string obj);
  platform::Result<void> ParseJson();
  platform::Result<void> getIDs();

  // Package name of an icon address: the last path segment up to its last '.'; nullopt without a '/' or
  // a '.', or when the last segment has no '.'.
  static std::optional<std::string> GetProductName(std::string_view getstringname);
  // False off Android.
  bool isapppresent(const std::string& appname) const;
  // A random entry of arrpackages, nullopt when it is empty.
  std::optional<std::string> getaddsurlpackage(platform::Random& random) const;

 private:
  std::string passphrase() const;
};

}  // namespace publisher
