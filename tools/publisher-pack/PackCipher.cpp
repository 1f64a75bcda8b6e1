/*
 * Builds the encrypted text in layers: encryptText() derives the key, cbcEncryptPkcs7() pads and
 * chains the blocks, and encryptBlock() runs the rounds on each one. The round keys, substitution
 * table and row shift come from the platform's crypto code, while the forward column mix is
 * defined here. The caller draws the salt and IV first and passes them in.
 */
#include "PackCipher.hpp"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cassert>

#include "platform/crypto/Base64.hpp"
#include "platform/crypto/Pbkdf2.hpp"
#include "platform/crypto/RijndaelRounds.hpp"

namespace publisher_pack {
namespace {

using namespace platform::crypto;
using namespace platform::crypto::rounds;

// Multiplies each four-byte column by Rijndael's fixed matrix, with XOR as addition. The column is
// copied first because each output byte needs all four old values.
void mixColumns(Block& s, std::size_t columns) {
  for (std::size_t c = 0; c < columns; ++c) {
    std::uint8_t* col = &s[4 * c];
    const std::uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
    col[0] = static_cast<std::uint8_t>(mul(a0, 2) ^ mul(a1, 3) ^ a2 ^ a3);
    col[1] = static_cast<std::uint8_t>(a0 ^ mul(a1, 2) ^ mul(a2, 3) ^ a3);
    col[2] = static_cast<std::uint8_t>(a0 ^ a1 ^ mul(a2, 2) ^ mul(a3, 3));
    col[3] = static_cast<std::uint8_t>(mul(a0, 3) ^ a1 ^ a2 ^ mul(a3, 2));
  }
}

// The derived key lives only as long as the cipher needs it.
struct Key {
  std::vector<std::uint8_t> bytes;
  // A plain memset before the memory is freed could be optimised away; OPENSSL_cleanse is not.
  ~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

}  // namespace

void encryptBlock(const Rijndael& cipher, std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  const std::size_t bytes = cipher.blockBytes();
  const std::size_t columns = bytes / 4;
  assert(in.size() == bytes && out.size() == bytes);
  Block s{};
  std::copy(in.begin(), in.end(), s.begin());
  addRoundKey(s, cipher.roundKey(0).data(), bytes);
  for (std::size_t round = 1; round <= cipher.rounds(); ++round) {
    for (std::size_t i = 0; i < bytes; ++i) s[i] = kBoxes.forward[s[i]];
    shiftRows(s, columns, false);
    // Rijndael's last round has no column mix, and decryption relies on that.
    if (round != cipher.rounds()) mixColumns(s, columns);
    addRoundKey(s, cipher.roundKey(round).data(), bytes);
  }
  std::copy_n(s.begin(), bytes, out.begin());
}

std::vector<std::uint8_t> cbcEncryptPkcs7(const Rijndael& cipher, std::span<const std::uint8_t> iv,
                                          std::span<const std::uint8_t> plain) {
  const std::size_t n = cipher.blockBytes();
  assert(iv.size() == n);
  // Never zero: with 32-byte blocks, 5 bytes of text get 27 of padding and 64 bytes get a full 32,
  // so the last byte always gives the count to remove.
  const std::size_t padding = n - plain.size() % n;
  std::vector<std::uint8_t> out(plain.begin(), plain.end());
  out.insert(out.end(), padding, static_cast<std::uint8_t>(padding));
  const std::uint8_t* previous = iv.data();
  for (std::size_t at = 0; at < out.size(); at += n) {
    const std::span<std::uint8_t> block(out.data() + at, n);
    for (std::size_t i = 0; i < n; ++i) block[i] ^= previous[i];
    encryptBlock(cipher, block, block);
    // The block was encrypted in place, so this points at the ciphertext the next block is mixed
    // with; out must not grow during the loop.
    previous = block.data();
  }
  return out;
}

std::string encryptText(std::string_view plainText, std::string_view passphrase,
                        std::span<const std::uint8_t, kCipherSaltBytes> salt,
                        std::span<const std::uint8_t, kCipherIvBytes> iv) {
  Key key{pbkdf2HmacSha1(passphrase, salt, kCipherIterations, kCipherKeyBytes)};
  const auto cipher = Rijndael::create(kCipherBlockBytes, key.bytes);
  const std::vector<std::uint8_t> plain(plainText.begin(), plainText.end());
  const std::vector<std::uint8_t> encrypted = cbcEncryptPkcs7(*cipher, iv, plain);
  // Salt and IV go in front unencrypted because decryption needs both. A 5-byte text gives 32 + 32
  // + 32 = 96 bytes, or 128 Base64 characters.
  std::vector<std::uint8_t> out(salt.begin(), salt.end());
  out.insert(out.end(), iv.begin(), iv.end());
  out.insert(out.end(), encrypted.begin(), encrypted.end());
  return base64Encode(out);
}

bool randomSaltAndIv(std::span<std::uint8_t, kCipherSaltBytes> salt,
                     std::span<std::uint8_t, kCipherIvBytes> iv) {
  // RAND_bytes can also return -1, so only an exact 1 counts as success.
  return RAND_bytes(salt.data(), static_cast<int>(salt.size())) == 1 &&
         RAND_bytes(iv.data(), static_cast<int>(iv.size())) == 1;
}

}  // namespace publisher_pack
