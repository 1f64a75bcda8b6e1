#include "publisher/documents/QuorvaneAds.hpp"

#include <algorithm>
#include <charconv>

#include "game/AGameUtils.hpp"
#include "platform/core/Log.hpp"
#include "platform/crypto/StringCipher.hpp"
#include "publisher/documents/NetworkHandler.hpp"

namespace publisher {
namespace {

using platform::Error;
using platform::Result;
namespace log = platform::log;

// Logs why a document step is refused and hands the same text to the caller.
Error refuse(std::string text) {
  log::error(text);
  return Error{std::move(text)};
}

const char* banner(XML type) {
  switch (type) {
    case XML::AGlobal:
      return "]]]]]]]]]]]]]]]]]]]]]]]]]   AACCOOUUNNTT ]]]]]]]]]]]]]]]]]]]]]]]]]]";
    case XML::Local:
      return "]]]]]]]]]]]]]]]]]]]]]]]]]]LLLOOOCCCAALLLL]]]]]]]]]]]]]]]]]]]]]]]]]]";
    case XML::Global:
      return "]]]]]]]]]]]]]]]]]]]]]]]]]]GGGLLLOOOBBBAAALLLL]]]]]]]]]]]]]]]]]]]]]]]]]]";
  }
  return "";
}

// A decimal integer, optionally signed, with surrounding blanks allowed (as the publisher's tools write
// numbers); nullopt for anything else or out of int's range.
std::optional<int> parseInteger(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

QuorvaneAds& QuorvaneAds::shared() {
  static QuorvaneAds ads;
  return ads;
}

std::string QuorvaneAds::passphrase() const {
  if (cipherPassphrase) return cipherPassphrase();
  return game::AGameUtils::shared().Cipher_Passwords;
}

void QuorvaneAds::setConfig(bool debugMode, const std::string& mpackageName, const std::string& AppName,
                            const std::string& AppBundleVersion, NetworkHandler& networkHandObj,
                            int screen_Orientation) {
  Current_ScreenOrientation = screen_Orientation;
  log::info("ZRT SDK::" + Velmorant_SDK_Version);
  HaltEverything = !UtilsSdk::isInternetConnected();
  UtilsSdk::isDebugOn = debugMode;
  if (HaltEverything) {
    isadIDS_loadcounter = 1;
    log::info("ZRT SDK::Internet not Available. Dont Expect any ads.");
    return;
  }
  networkHandObj.seturl(*this);
  packageName = mpackageName;
  networkHandObj.setPackage(mpackageName);
  adIDs.AppName = AppName;
  adIDs.AppBundleID = AppBundleVersion;
}

Result<void> QuorvaneAds::init(const std::optional<std::string>& data) {
  if (HaltEverything) return {};
  if (data) {
    isadIDS_loadcounter = 2;
    const std::string key = passphrase();
    if (key.empty()) return refuse("Ad document: the cipher passphrase is not configured");
    auto plain = platform::crypto::decryptText(*data, key);
    if (!plain) return refuse("Ad document: " + plain.error());
    if (auto parsed = setDataObj(std::move(*plain)); !parsed) return parsed;
  } else {
    isadIDS_loadcounter = 1;
  }
  log::error(std::to_string(isadIDS_loadcounter));
  return {};
}

Result<void> QuorvaneAds::temp_parsingxml(std::string obj) {
  dataObj = std::move(obj);
  return ParseJson();
}

Result<void> QuorvaneAds::setDataObj(std::string obj) {
  if (xmltype == XML::Global) isDataRead = false;
  if (HaltEverything) return {};
  log::error("Setting Data for Parsing.");
  if (isDataRead) {
    log::error("Data Already Set..:");
    return {};
  }
  dataObj = std::move(obj);
  isDataRead = true;
  log::error("isadIDS_loadcounter  " + std::to_string(isadIDS_loadcounter));
  if (auto parsed = ParseJson(); !parsed) return parsed;
  log::error("Successfully Read::::");
  return {};
}

Result<void> QuorvaneAds::ParseJson() {
  // A document that does not parse leaves the previous one in place, and that one is read again.
  if (auto root = platform::xml::parse(dataObj))
    xmlObj = std::move(*root);
  else
    log::error(root.error());
  return getIDs();
}

Result<void> QuorvaneAds::getIDs() {
  log::error(banner(xmltype));
  if (!xmlObj) return refuse("Ad document: no document has been read");
  for (const platform::xml::Element& ids : xmlObj->children) {
    if (ids.name != "IDs") continue;
    log::info("NativeGameLinkPopupList    - - - - -XML AGlobal - - - - - - ");

    int count = 0;
    if (const std::string* text = ids.attribute("NativePopupCount")) {
      const auto parsed = parseInteger(*text);
      if (!parsed) return refuse("Ad document: NativePopupCount \"" + *text + "\" is not an integer");
      if (*parsed < 0 || *parsed > kMaxNativePopupCount)
        return refuse("Ad document: NativePopupCount " + std::to_string(*parsed) + " is outside 0 to " +
                      std::to_string(kMaxNativePopupCount));
      count = *parsed;
    }
    adIDs.NativePopupCount = count;
    log::info("AdIDs.NativePopupCount = " + std::to_string(count));
    arrpackages.assign(static_cast<std::size_t>(count), std::string());

    if (android) {
      arlist.clear();
      for (int i = 1; i <= count; ++i) {
        const std::string* address = ids.attribute("Package" + std::to_string(i));
        if (!address) continue;
        GUR = *address;
        const auto package = GetProductName(*address);
        if (package && !isapppresent(*package)) arlist.push_back(*address);
      }
    } else {
      log::error("Else Android AdIcon");
    }

    if (xmltype == XML::Local || xmltype == XML::Global) {
      for (const char* name : {"DN", "UR", "AUR"}) {
        const std::string* value = ids.attribute(name);
        if (!value) return refuse(std::string("Ad document: IDs element has no \"") + name + "\" attribute");
        const std::string_view which(name);
        if (which == "DN") {
          MORE_APPS_DN = *value;
          if (publishDeveloperName) publishDeveloperName(*value);
        } else if (which == "UR") {
          UR = *value;
        } else {
          AUR = *value;
        }
      }
    }
    if (xmltype == XML::Global) log::error("Globalxml type complete");

    if (xmltype == XML::Local) {
      xmltype = XML::AGlobal;
      log::error("XML Type Changed Local to AGlobal");
    } else if (xmltype == XML::AGlobal && isadIDS_loadcounter != 0) {
      xmltype = XML::Global;
      isadIDS_loadcounter = 0;
      log::error("Acount type complete");
    }
  }
  return {};
}

std::optional<std::string> QuorvaneAds::GetProductName(std::string_view getstringname) {
  log::error("getstringname     " + std::string(getstringname));
  const std::size_t slash = getstringname.rfind('/');
  if (slash == std::string_view::npos || getstringname.find('.') == std::string_view::npos)
    return std::nullopt;
  const std::string_view segment = getstringname.substr(slash + 1);
  const std::size_t dot = segment.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  return std::string(segment.substr(0, dot));
}

bool QuorvaneAds::isapppresent(const std::string& appname) const {
  if (!android) return false;
  return installedAppQuery && installedAppQuery(appname);
}

std::optional<std::string> QuorvaneAds::getaddsurlpackage(platform::Random& random) const {
  if (arrpackages.empty()) return std::nullopt;
  return arrpackages[static_cast<std::size_t>(random.range(0, static_cast<int>(arrpackages.size())))];
}

}  // namespace publisher
