/*
 * Checks the block cipher first, then CBC with PKCS#7 padding on top of it. Single blocks are
 * compared with known answers and with OpenSSL, and each such block is also decrypted again, so
 * both directions are covered. The CBC tests use the 32-byte block: one round-trips a run of
 * message lengths, the other builds cipher texts whose padding is wrong in a chosen way.
 * Encryption comes from the publisher_pack helpers, while decryption is the platform code's own.
 */
#include "PackCipher.hpp"
#include "platform/crypto/Rijndael.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>

#include "CryptoTestUtil.hpp"

using crypto_test::fromHex;
using crypto_test::toHex;
using platform::crypto::cbcDecryptPkcs7;
using platform::crypto::Rijndael;
using publisher_pack::cbcEncryptPkcs7;

namespace {

// Encrypts one block and checks on the way that decrypting restores the plain text, so callers
// compare only the cipher text. Both plain and the output must be exactly blockBytes long.
std::vector<std::uint8_t> encryptOne(std::size_t blockBytes, const std::vector<std::uint8_t>& key,
                                     const std::vector<std::uint8_t>& plain) {
  const auto cipher = Rijndael::create(blockBytes, key);
  EXPECT_TRUE(cipher.has_value());
  std::vector<std::uint8_t> out(blockBytes);
  publisher_pack::encryptBlock(*cipher, plain, out);
  std::vector<std::uint8_t> back(blockBytes);
  cipher->decryptBlock(out, back);
  EXPECT_EQ(back, plain);
  return out;
}

// FIPS-197 appendices (AES is Rijndael with a 128-bit block) and the submission's 256-bit-block value
// for the appendix-B text and key (the Rijndael authors' table of all block and key sizes).
TEST(Rijndael, PublishedVectors) {
  const struct {
    std::size_t block;
    std::string_view key, plain, cipher;
  } vectors[] = {
      {16, "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
       "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {16, "000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
       "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {16, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
       "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
      {16, "2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
       "3925841d02dc09fbdc118597196a0b32"},
      {32, "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe",
       "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8",
       "a49406115dfb30a40418aafa4869b7c6a886ff31602a7dd19c889dc64f7e4e7a"},
  };
  for (const auto& v : vectors)
    EXPECT_EQ(toHex(encryptOne(v.block, fromHex(v.key), fromHex(v.plain))), v.cipher) << v.key;
}

// The 128-bit block against OpenSSL's AES for random keys of every size: the key schedule and the
// rounds are the ones the 256-bit block uses.
TEST(Rijndael, SixteenByteBlockMatchesOpenSslAes) {
  std::mt19937 rng(11);
  for (const std::size_t keyBytes : {16u, 24u, 32u}) {
    // OpenSSL has a separate cipher object for each AES key length, whereas Rijndael::create takes
    // the length from the key itself.
    const EVP_CIPHER* aes = keyBytes == 16   ? EVP_aes_128_ecb()
                            : keyBytes == 24 ? EVP_aes_192_ecb()
                                             : EVP_aes_256_ecb();
    for (int trial = 0; trial < 20; ++trial) {
      std::vector<std::uint8_t> key(keyBytes), plain(16), expected(16);
      for (auto& b : key) b = static_cast<std::uint8_t>(rng());
      for (auto& b : plain) b = static_cast<std::uint8_t>(rng());
      EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
      int len = 0;
      ASSERT_EQ(EVP_EncryptInit_ex(ctx, aes, nullptr, key.data(), nullptr), 1);
      // With padding off, the single 16-byte block is the whole output, so no final call is
      // needed.
      EVP_CIPHER_CTX_set_padding(ctx, 0);
      ASSERT_EQ(EVP_EncryptUpdate(ctx, expected.data(), &len, plain.data(), 16), 1);
      EVP_CIPHER_CTX_free(ctx);
      EXPECT_EQ(encryptOne(16, key, plain), expected) << keyBytes;
    }
  }
}

TEST(Rijndael, RefusesUnsupportedSizes) {
  const std::vector<std::uint8_t> key32(32), key20(20), key0;
  // Block and key sizes are checked separately: 24 is accepted as a key length in the tests above
  // but refused as a block length.
  EXPECT_FALSE(Rijndael::create(24, key32));
  EXPECT_FALSE(Rijndael::create(0, key32));
  EXPECT_FALSE(Rijndael::create(32, key20));
  EXPECT_FALSE(Rijndael::create(32, key0));
}

TEST(RijndaelCbc, RoundTripsEveryLengthAroundBlockBoundaries) {
  std::mt19937 rng(5);
  std::vector<std::uint8_t> key(32), iv(32);
  for (auto& b : key) b = static_cast<std::uint8_t>(rng());
  for (auto& b : iv) b = static_cast<std::uint8_t>(rng());
  const auto cipher = *Rijndael::create(32, key);
  // The range crosses the boundaries at 32, 64 and 96, with lengths just below, on and just above
  // each.
  for (std::size_t size = 0; size <= 97; ++size) {
    std::vector<std::uint8_t> plain(size);
    for (auto& b : plain) b = static_cast<std::uint8_t>(rng());
    const auto encrypted = cbcEncryptPkcs7(cipher, iv, plain);
    // Padding always adds 1 to 32 bytes.
    EXPECT_EQ(encrypted.size(), (size / 32 + 1) * 32) << size;
    // The result is compared while still wrapped, so a refused decryption fails here too.
    EXPECT_EQ(cbcDecryptPkcs7(cipher, iv, encrypted), plain) << size;
  }
}

TEST(RijndaelCbc, MalformedCipherTextIsRefused) {
  const std::vector<std::uint8_t> key(32, 7), iv(32, 9);
  const auto cipher = *Rijndael::create(32, key);
  const std::vector<std::uint8_t> plain(40, 'x');
  const auto good = cbcEncryptPkcs7(cipher, iv, plain);

  // Even an empty message encrypts to one padding block, so zero bytes can never be a valid cipher
  // text.
  EXPECT_FALSE(cbcDecryptPkcs7(cipher, iv, std::vector<std::uint8_t>{}));
  // The 40-byte text pads to 64 bytes; cutting one leaves 63, which is not a whole number of
  // blocks.
  EXPECT_FALSE(cbcDecryptPkcs7(cipher, iv, std::span(good).first(good.size() - 1)));

  // Forged last blocks: decrypting a chosen block under a chosen previous block gives a chosen
  // padding, so each malformed padding is tested exactly.
  auto withLastPlainBlock = [&](std::vector<std::uint8_t> lastPlain) {
    std::vector<std::uint8_t> forged(32);
    const std::vector<std::uint8_t> cipherBlock(32, 0x55);
    cipher.decryptBlock(cipherBlock, forged);
    for (std::size_t i = 0; i < 32; ++i) forged[i] ^= lastPlain[i];  // the previous block
    std::vector<std::uint8_t> bytes = forged;
    bytes.insert(bytes.end(), cipherBlock.begin(), cipherBlock.end());
    return cbcDecryptPkcs7(cipher, iv, bytes);
  };
  std::vector<std::uint8_t> last(32, 'a');
  last[31] = 0;  // zero padding
  EXPECT_FALSE(withLastPlainBlock(last));
  last[31] = 33;  // longer than a block
  EXPECT_FALSE(withLastPlainBlock(last));
  // The final byte claims three padding bytes, but the third from the end holds 2, so a check of
  // the last byte alone would miss it.
  last[31] = 3;
  last[30] = 3;
  last[29] = 2;  // inconsistent bytes
  EXPECT_FALSE(withLastPlainBlock(last));
  last[29] = 3;
  const auto ok = withLastPlainBlock(last);
  ASSERT_TRUE(ok);
  // Two blocks less three padding bytes leave 61: the 32 bytes of noise and 29 letters.
  EXPECT_EQ(ok->size(), 32u + 29u);
}

}  // namespace
