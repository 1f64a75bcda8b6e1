/*
 * Checks the chain behind encrypted text: PBKDF2 turns passphrase and salt into a 32-byte key,
 * Rijndael with a 32-byte block encrypts in CBC, and Base64 wraps salt, IV and cipher text in that
 * order. The key derivation is tested alone against known answers. One test then assembles the
 * format by hand, others round-trip texts through the publisher_pack encryptor, and a table pins
 * the exact error for each kind of bad input. Salts and IVs are fixed except in the last test,
 * which checks the random generator.
 */
#include "PackCipher.hpp"
#include "platform/crypto/StringCipher.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>

#include "CryptoTestUtil.hpp"
#include "platform/crypto/Base64.hpp"
#include "platform/crypto/Pbkdf2.hpp"
#include "platform/crypto/Rijndael.hpp"

using crypto_test::fromHex;
using crypto_test::toHex;
namespace crypto = platform::crypto;

namespace {

constexpr std::string_view kPassphrase = "Tq9nG5gC4eL7iR2s";  // a test value, not the game's

// Gives 32 consecutive values starting at first, so a shifted or swapped salt or IV changes the
// derived key or the decrypted text.
std::array<std::uint8_t, 32> filled(std::uint8_t first) {
  std::array<std::uint8_t, 32> a{};
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::uint8_t>(first + i);
  return a;
}

// RFC 6070.
TEST(Pbkdf2, Rfc6070Vectors) {
  // The 25-byte case needs more than one 20-byte SHA-1 output, so it also covers joining and
  // cutting blocks. The entries with a NUL carry explicit lengths, because a plain literal would
  // end at the NUL.
  const struct {
    std::string_view password, salt;
    int iterations;
    std::size_t length;
    std::string_view key;
  } vectors[] = {
      {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
      {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
      {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
       "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
      {std::string_view("pass\0word", 9), std::string_view("sa\0lt", 5), 4096, 16,
       "56fa6aa75548099dcc37d7f03425e0c3"},
  };
  for (const auto& v : vectors) {
    const std::vector<std::uint8_t> salt(v.salt.begin(), v.salt.end());
    EXPECT_EQ(toHex(crypto::pbkdf2HmacSha1(v.password, salt, v.iterations, v.length)), v.key) << v.password;
  }
}

// The format built by hand from its parts, so decryptText is checked against the layout of the file
// rather than against encryptText.
TEST(StringCipher, DecryptsTheDocumentedLayout) {
  const auto salt = filled(1), iv = filled(100);
  const std::string plain = "<Root><IDs NativePopupCount=\"0\" DN=\"Pub\" UR=\"\" AUR=\"\"/></Root>";
  const auto key = crypto::pbkdf2HmacSha1(kPassphrase, salt, 1000, 32);
  const auto cipher = *crypto::Rijndael::create(32, key);
  const auto body =
      publisher_pack::cbcEncryptPkcs7(cipher, iv, std::vector<std::uint8_t>(plain.begin(), plain.end()));
  // Salt takes bytes 0 to 31, IV bytes 32 to 63, and cipher blocks follow. The 62-byte text pads
  // to 64, giving 128 bytes in all and 172 Base64 characters.
  std::vector<std::uint8_t> file(salt.begin(), salt.end());
  file.insert(file.end(), iv.begin(), iv.end());
  file.insert(file.end(), body.begin(), body.end());
  const std::string text = crypto::base64Encode(file);

  const auto decrypted = crypto::decryptText(text, kPassphrase);
  ASSERT_TRUE(decrypted) << decrypted.error();
  EXPECT_EQ(*decrypted, plain);
  // With salt and IV given, encryption is deterministic, so the packer must produce exactly the
  // hand-built text, without line breaks.
  EXPECT_EQ(publisher_pack::encryptText(plain, kPassphrase, salt, iv), text);
  // White space anywhere does not matter: a line break at the end of a file or web answer, a file
  // wrapped at 76 columns (LF or CR LF), stray spaces and tabs.
  std::string wrapped, wrappedCrLf;
  // The 172 characters give lines of 76, 76 and 20; substr shortens the last one by itself.
  for (std::size_t at = 0; at < text.size(); at += 76) {
    wrapped += text.substr(at, 76) + "\n";
    wrappedCrLf += text.substr(at, 76) + "\r\n";
  }
  ASSERT_GT(text.size(), 76u) << "the fixture must span lines";
  // The last variant splits the text after 10 characters, inside a four-character Base64 group, so
  // white space must be dropped before the groups are decoded.
  for (const std::string& spaced :
       {" " + text + "\r\n", wrapped, wrappedCrLf, text.substr(0, 10) + " \t " + text.substr(10)}) {
    const auto read = crypto::decryptText(spaced, kPassphrase);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, plain);
  }
}

TEST(StringCipher, RoundTripsUtf8AndEmptyText) {
  const auto salt = filled(7), iv = filled(9);
  // The empty text still yields one full padding block. The second literal is split after \x9f
  // because the letter e that follows is a hex digit and would be read as part of the escape.
  for (const std::string& plain : {std::string(),
                                   std::string("Stra\xc3\x9f"
                                               "e \xe2\x82\xac"),
                                   std::string(1000, 'q')}) {
    const auto back =
        crypto::decryptText(publisher_pack::encryptText(plain, kPassphrase, salt, iv), kPassphrase);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, plain);
  }
}

TEST(StringCipher, BadInputIsRefusedWithoutNamingThePassphrase) {
  const auto salt = filled(3), iv = filled(40);
  // The 15-byte text fits one block, so the file is 32 + 32 + 32 = 96 bytes, the smallest valid
  // size, and encodes to 128 characters.
  const std::string good = publisher_pack::encryptText("hello publisher", kPassphrase, salt, iv);
  const auto bytes = *crypto::base64Decode(good);
  auto encode = [](std::vector<std::uint8_t> b) { return crypto::base64Encode(b); };
  std::vector<std::uint8_t> damaged = bytes;
  // The flipped bit sits in the only cipher block, so the whole decrypted block changes, padding
  // included. The fixed salt and IV make the outcome the same on each run.
  damaged.back() ^= 0x01;
  // These are 95 and 64 bytes: one byte short of the smallest valid file, and a header with no
  // cipher block at all.
  std::vector<std::uint8_t> shortOne(bytes.begin(), bytes.begin() + 64 + 31);
  std::vector<std::uint8_t> headerOnly(bytes.begin(), bytes.begin() + 64);
  // At 97 bytes this passes the minimum size and fails on the block count instead.
  std::vector<std::uint8_t> oddLength = bytes;
  oddLength.push_back(0);

  // A 16-byte IV and block (the common AES form of the same scheme) must not decrypt as ours.
  const auto key = crypto::pbkdf2HmacSha1(kPassphrase, salt, 1000, 32);
  // Salt 32, IV 16 and 40 bytes padded to 48 add up to 96, the length of a valid file. The size
  // checks therefore pass, and the refusal must come from the decryption itself.
  std::vector<std::uint8_t> aesForm(salt.begin(), salt.end());
  aesForm.insert(aesForm.end(), iv.begin(), iv.begin() + 16);
  {
    std::vector<std::uint8_t> out(64);
    int len1 = 0, len2 = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data());
    const std::string plain(40, 'z');
    EVP_EncryptUpdate(ctx, out.data(), &len1, reinterpret_cast<const unsigned char*>(plain.data()), 40);
    EVP_EncryptFinal_ex(ctx, out.data() + len1, &len2);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<std::size_t>(len1 + len2));
    aesForm.insert(aesForm.end(), out.begin(), out.end());
  }

  // The first passphrase differs from the right one only in the case of its last letter. Empty
  // text is valid Base64 for zero bytes, so it is reported as too short. A vertical tab is refused
  // although spaces, tabs and line breaks are skipped.
  const struct {
    std::string text;
    std::string_view passphrase, error;
  } cases[] = {
      {good, "Tq9kP0mS4bA1eA7Q", "encrypted text does not decrypt (wrong passphrase or damaged data)"},
      {encode(damaged), kPassphrase, "encrypted text does not decrypt (wrong passphrase or damaged data)"},
      {encode(aesForm), kPassphrase, "encrypted text does not decrypt (wrong passphrase or damaged data)"},
      {encode(shortOne), kPassphrase, "encrypted text is too short"},
      {encode(headerOnly), kPassphrase, "encrypted text is too short"},
      {encode(oddLength), kPassphrase, "encrypted text is not a whole number of cipher blocks"},
      {"", kPassphrase, "encrypted text is too short"},
      {good.substr(0, good.size() - 1), kPassphrase, "encrypted text is not Base64"},
      {good.substr(0, 40) + "*" + good.substr(40), kPassphrase, "encrypted text is not Base64"},
      {good.substr(0, 40) + "\v" + good.substr(40), kPassphrase, "encrypted text is not Base64"},
  };
  for (const auto& c : cases) {
    const auto r = crypto::decryptText(c.text, c.passphrase);
    ASSERT_FALSE(r) << c.error;
    EXPECT_EQ(r.error(), c.error);
    EXPECT_EQ(r.error().find(std::string(kPassphrase)), std::string::npos);
  }
}

TEST(StringCipher, RandomSaltAndIvDiffer) {
  std::array<std::uint8_t, 32> salt1{}, iv1{}, salt2{}, iv2{};
  ASSERT_TRUE(publisher_pack::randomSaltAndIv(salt1, iv1));
  ASSERT_TRUE(publisher_pack::randomSaltAndIv(salt2, iv2));
  EXPECT_NE(salt1, salt2);
  EXPECT_NE(iv1, iv2);
  // Had the call left the zeroed arrays alone, or copied one value into both, salt and IV would be
  // equal. Chance equality of 32 random bytes is negligible.
  EXPECT_NE(salt1, iv1);
}

}  // namespace
