// The plain SHA-1 / HMAC / PBKDF2 / Base64 of the web build, checked against OpenSSL (what the desktop
// build uses, itself checked against the published vectors) over many lengths, including the block edges.
#include "platform/crypto/PortableCrypto.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <random>

#include "platform/crypto/Base64.hpp"
#include "platform/crypto/CryptoTestUtil.hpp"
#include "platform/crypto/Pbkdf2.hpp"

namespace {

using crypto_test::fromHex;
using crypto_test::toHex;
namespace portable = platform::crypto::portable;

std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

std::vector<std::uint8_t> randomBytes(std::mt19937& random, std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random() & 0xFF);
  return bytes;
}

template <std::size_t N>
std::vector<std::uint8_t> vec(const std::array<std::uint8_t, N>& a) {
  return {a.begin(), a.end()};
}

TEST(PortableCrypto, Sha1AndHmacMatchOpenSslAcrossBlockEdges) {
  std::mt19937 random(7);
  EXPECT_EQ(toHex(vec(portable::sha1(bytesOf("abc")))), "a9993e364706816aba3e25717850c26c9cd0d89d");
  for (std::size_t n = 0; n <= 200; ++n) {
    const auto data = randomBytes(random, n);
    std::array<std::uint8_t, 20> expected{};
    SHA1(data.data(), data.size(), expected.data());
    ASSERT_EQ(toHex(vec(portable::sha1(data))), toHex(vec(expected))) << "length " << n;

    // Keys shorter than, equal to and longer than the 64-byte block (which is hashed first).
    const auto key = randomBytes(random, n % 131);
    unsigned int macLength = 0;
    std::array<std::uint8_t, 20> mac{};
    static const std::uint8_t none = 0;  // OpenSSL refuses a null key pointer, even for no key
    HMAC(EVP_sha1(), key.empty() ? &none : key.data(), static_cast<int>(key.size()), data.data(), data.size(),
         mac.data(), &macLength);
    ASSERT_EQ(toHex(vec(portable::hmacSha1(key, data))), toHex(vec(mac))) << "length " << n;
  }
}

TEST(PortableCrypto, Pbkdf2MatchesOpenSsl) {
  std::mt19937 random(11);
  for (int round = 0; round < 120; ++round) {
    const auto passBytes = randomBytes(random, random() % 100);
    const std::string passphrase(passBytes.begin(), passBytes.end());
    const auto salt = randomBytes(random, random() % 40);
    const int iterations = 1 + static_cast<int>(random() % 40);
    const std::size_t length = 1 + random() % 70;  // several output blocks, cut mid-block
    ASSERT_EQ(toHex(portable::pbkdf2HmacSha1(passphrase, salt, iterations, length)),
              toHex(platform::crypto::pbkdf2HmacSha1(passphrase, salt, iterations, length)))
        << "round " << round;
  }
  // The game's own use: many iterations, a key of two output blocks.
  const auto salt = randomBytes(random, 32);
  EXPECT_EQ(toHex(portable::pbkdf2HmacSha1("a passphrase longer than one SHA-1 block of sixty-four bytes",
                                           salt, 1000, 32)),
            toHex(platform::crypto::pbkdf2HmacSha1(
                "a passphrase longer than one SHA-1 block of sixty-four bytes", salt, 1000, 32)));
}

TEST(PortableCrypto, Base64MatchesTheDesktopCodec) {
  std::mt19937 random(3);
  for (std::size_t n = 0; n <= 300; ++n) {
    const auto data = randomBytes(random, n);
    const std::string text = platform::crypto::base64Encode(data);
    ASSERT_EQ(portable::base64Encode(data), text) << "length " << n;
    ASSERT_EQ(portable::base64Decode(text), data) << "length " << n;
  }
  const std::string_view malformed[] = {
      "Z",     "Zg",    "Zg=",  "Zm9vY",    "Zm9*", "Zm9v\n",
      " Zm9v", "Zm9v ", "Zm 9", "Pz8_",     "Pz8-", std::string_view("Zm\0v", 4),
      "Z===",  "====",  "Zm=v", "Zg==Zg==", "=Zm9", "Zg=A",
      "Zh==",  "Zm9=",
  };
  for (const std::string_view text : malformed) {
    EXPECT_EQ(platform::crypto::base64Decode(text), std::nullopt) << '"' << text << '"';
    EXPECT_EQ(portable::base64Decode(text), std::nullopt) << '"' << text << '"';
  }
}

}  // namespace
