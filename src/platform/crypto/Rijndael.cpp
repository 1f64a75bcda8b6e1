/*
 * Expands a key into round keys, undoes the cipher one block at a time, and chains blocks in CBC
 * mode before stripping the padding. A cipher object comes only from the checked factory, so its
 * sizes are valid by the time blocks are decrypted. The round steps and substitution tables come
 * from the rounds header.
 */
#include "platform/crypto/Rijndael.hpp"

#include "platform/crypto/RijndaelRounds.hpp"

#include <algorithm>
#include <cassert>

namespace platform::crypto {

using namespace rounds;

std::optional<Rijndael> Rijndael::create(std::size_t blockBytes, std::span<const std::uint8_t> key) {
  if (blockBytes != 16 && blockBytes != 32) return std::nullopt;
  if (key.size() != 16 && key.size() != 24 && key.size() != 32) return std::nullopt;
  Rijndael cipher;
  cipher.columns_ = blockBytes / 4;
  const std::size_t keyWords = key.size() / 4;
  // The larger of key and block decides: a 16-byte key and block give 10 rounds, while a 32-byte
  // block gives 14 with any key. That largest case needs 8 * 15 words, exactly the size of
  // roundKeys_.
  cipher.rounds_ = std::max(keyWords, cipher.columns_) + 6;

  // Key expansion over 4-byte words.
  const std::size_t totalWords = cipher.columns_ * (cipher.rounds_ + 1);
  std::uint8_t* w = cipher.roundKeys_.data();
  std::copy(key.begin(), key.end(), w);
  std::uint8_t rcon = 1;
  for (std::size_t i = keyWords; i < totalWords; ++i) {
    std::array<std::uint8_t, 4> t = {w[4 * (i - 1)], w[4 * (i - 1) + 1], w[4 * (i - 1) + 2],
                                     w[4 * (i - 1) + 3]};
    // At each key-length boundary the previous word is rotated by one byte, substituted and mixed
    // with rcon, which then doubles in the field.
    if (i % keyWords == 0) {
      t = {static_cast<std::uint8_t>(kBoxes.forward[t[1]] ^ rcon), kBoxes.forward[t[2]], kBoxes.forward[t[3]],
           kBoxes.forward[t[0]]};
      rcon = xtime(rcon);
    } else if (keyWords > 6 && i % keyWords == 4) {
      // Only 32-byte keys (8 words) get this extra substitution, halfway between two boundaries.
      for (auto& b : t) b = kBoxes.forward[b];
    }
    for (std::size_t b = 0; b < 4; ++b)
      w[4 * i + b] = static_cast<std::uint8_t>(w[4 * (i - keyWords) + b] ^ t[b]);
  }
  return cipher;
}

void Rijndael::decryptBlock(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const {
  const std::size_t bytes = blockBytes();
  assert(in.size() == bytes && out.size() == bytes);
  // Working on a copy is what lets in and out be the same memory.
  Block s{};
  std::copy(in.begin(), in.end(), s.begin());
  // Undoes encryption from the last round back. That round has no column mixing, hence the
  // exception below, and round key 0 is left for after the loop.
  for (std::size_t round = rounds_; round >= 1; --round) {
    addRoundKey(s, roundKeys_.data() + round * bytes, bytes);
    if (round != rounds_) invMixColumns(s, columns_);
    shiftRows(s, columns_, true);
    for (std::size_t i = 0; i < bytes; ++i) s[i] = kBoxes.inverse[s[i]];
  }
  addRoundKey(s, roundKeys_.data(), bytes);
  std::copy_n(s.begin(), bytes, out.begin());
}

std::optional<std::vector<std::uint8_t>> cbcDecryptPkcs7(const Rijndael& cipher,
                                                         std::span<const std::uint8_t> iv,
                                                         std::span<const std::uint8_t> cipherBytes) {
  const std::size_t n = cipher.blockBytes();
  assert(iv.size() == n);
  if (cipherBytes.empty() || cipherBytes.size() % n != 0) return std::nullopt;
  std::vector<std::uint8_t> out(cipherBytes.size());
  const std::uint8_t* previous = iv.data();
  for (std::size_t at = 0; at < cipherBytes.size(); at += n) {
    const std::span<std::uint8_t> block(out.data() + at, n);
    cipher.decryptBlock(cipherBytes.subspan(at, n), block);
    for (std::size_t i = 0; i < n; ++i) block[i] ^= previous[i];
    // The next block is XORed with this block's cipher text, not its plaintext; the first one used
    // the IV.
    previous = cipherBytes.data() + at;
  }
  const std::size_t padding = out.back();
  // The upper bound also keeps the range below inside out, which holds at least one block.
  if (padding == 0 || padding > n) return std::nullopt;
  if (!std::all_of(out.end() - static_cast<std::ptrdiff_t>(padding), out.end(),
                   [padding](std::uint8_t b) { return b == padding; }))
    return std::nullopt;
  out.resize(out.size() - padding);
  return out;
}

}  // namespace platform::crypto
