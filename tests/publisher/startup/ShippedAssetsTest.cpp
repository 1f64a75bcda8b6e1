// The publisher files the game ships: each decrypts with the configured passphrase, the local document
// parses, and its remote addresses point at a reserved domain that never resolves, so no start of the
// game (nor a test) reaches the internet for them.
#include <gtest/gtest.h>

#include <span>

#include "platform/core/Config.hpp"
#include "platform/crypto/StringCipher.hpp"
#include "platform/files/Files.hpp"
#include "platform/render/Texture.hpp"
#include "publisher/documents/QuorvaneAds.hpp"

namespace {

// Reads the shipped files through two paths. Encrypted texts go through decrypted(), while
// pictures are read raw and handed to the image decoder. The helper reports a failure itself and
// returns an empty string, so callers need no error handling.
const std::filesystem::path kShipped = std::filesystem::path(PG_ASSETS_DIR) / "StreamingAssets";

std::string decrypted(const char* name) {
  platform::Config config;
  config.load(std::filesystem::path(PG_ASSETS_DIR) / "config.json");
  const auto cipher = platform::files::readWholeFile(kShipped / name);
  if (!cipher) {
    ADD_FAILURE() << name << " is not shipped";
    // ASSERT macros need a function returning void, so a failure is recorded and empty text
    // returned.
    return {};
  }
  auto plain = platform::crypto::decryptText(*cipher, config.textOr("cipher_passphrase", ""));
  if (!plain) {
    ADD_FAILURE() << name << ": " << plain.error();
    return {};
  }
  return *plain;
}

bool onReservedDomain(const std::string& address) {
  const auto hostStart = address.find("://");
  if (hostStart == std::string::npos) return false;
  // With "://" at 5 and the next slash at 27, the host starts at 8 and has 27 - 5 - 3 = 19
  // characters. Without a slash the count is huge and substr stops at the end.
  const std::string host = address.substr(hostStart + 3, address.find('/', hostStart + 3) - hostStart - 3);
  const std::string suffix = ".invalid";
  // The strict size test rejects a bare ".invalid" and keeps the unsigned subtraction from
  // wrapping.
  return host.size() > suffix.size() && host.compare(host.size() - suffix.size(), suffix.size(), suffix) == 0;
}

TEST(ShippedAssets, TheLocalDocumentParsesAndNamesOnlyUnreachableRemoteAddresses) {
  publisher::QuorvaneAds ads;
  // Parsing fills the members read below, so a failed parse ends the test here.
  ASSERT_TRUE(ads.temp_parsingxml(decrypted("UserDetails.xml")));
  EXPECT_EQ(ads.xmltype, publisher::XML::AGlobal);
  EXPECT_TRUE(onReservedDomain(ads.AUR)) << ads.AUR;
  EXPECT_TRUE(onReservedDomain(ads.UR)) << ads.UR;
  EXPECT_FALSE(ads.MORE_APPS_DN.empty());
  const auto root = ads.xmlObj;
  ASSERT_TRUE(root.has_value());
  for (const auto& ids : root->children)
    for (const auto& [name, value] : ids.attributes)
      if (name.rfind("Package", 0) == 0) {
        EXPECT_TRUE(onReservedDomain(value)) << name << " " << value;
      }
}

TEST(ShippedAssets, TheTextsDecryptAndThePicturesDecode) {
  EXPECT_FALSE(decrypted("LoadText.txt").empty());
  EXPECT_FALSE(decrypted("UserContent.txt").empty());
  for (const char* picture : {"ConsentS1.jpg", "ConsentS2.jpg", "UserSplash.jpg", "Disclaimer.png"}) {
    const auto bytes = platform::files::readWholeFile(kShipped / picture);
    ASSERT_TRUE(bytes) << picture;
    // The bytes are viewed in place, not copied, so they must outlive the call.
    EXPECT_TRUE(platform::decodeImage({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}))
        << picture;
  }
}

}  // namespace
