// Our Rijndael with the 256-bit block against libmcrypt's "rijndael-256" (tests only; the game never
// links libmcrypt), in ECB for single blocks and in CBC over whole messages, for every key size.
#include <gtest/gtest.h>
#include <mcrypt.h>

#include <random>

#include "PackCipher.hpp"
#include "platform/crypto/Rijndael.hpp"

using platform::crypto::Rijndael;
using publisher_pack::cbcEncryptPkcs7;

namespace {

// Gets the reference answer from libmcrypt. The buffers come in by value because libmcrypt takes
// writable pointers and overwrites data with the cipher text, which is returned at the same
// length. An empty iv becomes a null pointer, as in the ECB test. The checks are EXPECT, since
// ASSERT cannot be used in a function that returns a value.
std::vector<std::uint8_t> mcryptEncrypt(const char* mode, std::vector<std::uint8_t> key,
                                        std::vector<std::uint8_t> iv, std::vector<std::uint8_t> data) {
  char algorithm[] = "rijndael-256";
  std::string modeName(mode);
  MCRYPT td = mcrypt_module_open(algorithm, nullptr, modeName.data(), nullptr);
  EXPECT_NE(td, nullptr);
  EXPECT_EQ(mcrypt_enc_get_block_size(td), 32);
  EXPECT_EQ(
      mcrypt_generic_init(td, key.data(), static_cast<int>(key.size()), iv.empty() ? nullptr : iv.data()), 0);
  EXPECT_EQ(mcrypt_generic(td, data.data(), static_cast<int>(data.size())), 0);
  mcrypt_generic_deinit(td);
  mcrypt_module_close(td);
  return data;
}

std::vector<std::uint8_t> randomBytes(std::mt19937& rng, std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  return bytes;
}

TEST(RijndaelAgainstMcrypt, SingleBlocksForEveryKeySize) {
  // The fixed seed gives the same keys and blocks on each run, so a failure can be reproduced.
  std::mt19937 rng(21);
  for (const std::size_t keyBytes : {16u, 24u, 32u}) {
    for (int trial = 0; trial < 50; ++trial) {
      const auto key = randomBytes(rng, keyBytes);
      const auto plain = randomBytes(rng, 32);
      const auto cipher = Rijndael::create(32, key);
      ASSERT_TRUE(cipher);
      std::vector<std::uint8_t> ours(32), back(32);
      publisher_pack::encryptBlock(*cipher, plain, ours);
      // ECB over exactly one block needs no padding, so 32 bytes in give 32 bytes out and the
      // results compare directly.
      EXPECT_EQ(ours, mcryptEncrypt("ecb", key, {}, plain)) << keyBytes;
      cipher->decryptBlock(ours, back);
      EXPECT_EQ(back, plain);
    }
  }
}

TEST(RijndaelAgainstMcrypt, CbcMessages) {
  std::mt19937 rng(22);
  for (const std::size_t size : {0u, 1u, 31u, 32u, 33u, 500u}) {
    const auto key = randomBytes(rng, 32), iv = randomBytes(rng, 32), plain = randomBytes(rng, size);
    const auto ours = cbcEncryptPkcs7(*Rijndael::create(32, key), iv, plain);
    // libmcrypt does not pad: it gets the PKCS#7-padded text.
    std::vector<std::uint8_t> padded = plain;
    // A size that is already a multiple of 32 still gains a whole block: 0 and 32 get 32 bytes of
    // value 32, 31 gets one byte of 1, and 33 gets 31 bytes of 31.
    padded.insert(padded.end(), 32 - size % 32, static_cast<std::uint8_t>(32 - size % 32));
    EXPECT_EQ(ours, mcryptEncrypt("cbc", key, iv, padded)) << size;
  }
}

}  // namespace
