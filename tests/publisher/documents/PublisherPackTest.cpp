/*
 * Checks that text packed by publisher_pack comes back unchanged through the platform's
 * decryptText and can be parsed as an ad document, in memory and by way of files. Both sides have
 * to use the same passphrase. Failures come back as error values whose text is part of the
 * contract.
 */
#include "Pack.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/crypto/StringCipher.hpp"
#include "platform/files/Files.hpp"
#include "publisher/documents/QuorvaneAds.hpp"

namespace {

constexpr const char* kPassphrase = "Hk6qB9oA0cL7iP0y";

TEST(PublisherPack, PackedDocumentIsReadByTheGame) {
  const std::string doc = "<R><IDs NativePopupCount='0' DN='Pub' UR='https://u' AUR='https://a'/></R>";
  const auto a = publisher_pack::pack(doc, kPassphrase);
  const auto b = publisher_pack::pack(doc, kPassphrase);
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);  // fresh salt and IV each time
  const auto plain = platform::crypto::decryptText(*a, kPassphrase);
  ASSERT_TRUE(plain);
  // A new object starts at the Local type, the stage that reads DN, UR and AUR.
  publisher::QuorvaneAds ads;
  ASSERT_TRUE(ads.temp_parsingxml(*plain).ok());
  EXPECT_EQ(ads.AUR, "https://a");

  // An empty passphrase is refused with an error instead of being used as a key.
  const auto refused = publisher_pack::pack(doc, "");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the cipher passphrase is not configured");
}

TEST(PublisherPack, FilesAreWrittenWholeAndErrorsNameTheFile) {
  const auto dir = std::filesystem::temp_directory_path() / "pg_publisher_pack_test";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "UserDetails.plain.xml") << "<R/>";
  ASSERT_TRUE(
      publisher_pack::packFile(dir / "UserDetails.plain.xml", dir / "UserDetails.xml", kPassphrase).ok());
  const auto written = platform::files::readWholeFile(dir / "UserDetails.xml");
  ASSERT_TRUE(written);
  EXPECT_EQ(platform::crypto::decryptText(*written, kPassphrase).ok(), true);
  EXPECT_EQ(*platform::crypto::decryptText(*written, kPassphrase), "<R/>");

  const auto missing = publisher_pack::packFile(dir / "absent.xml", dir / "out.xml", kPassphrase);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "cannot read " + (dir / "absent.xml").string());
  // The failed read must not leave an output file behind, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(dir / "out.xml"));
  std::filesystem::remove_all(dir);
}

}  // namespace
