#include "platform/crypto/Rijndael.hpp"

#include <algorithm>
#include <cassert>

namespace platform::crypto {
namespace {

constexpr std::uint8_t xtime(std::uint8_t b) {
  return static_cast<std::uint8_t>((b << 1) ^ ((b & 0x80) ? 0x1B : 0x00));
}

// Product in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
constexpr std::uint8_t mul(std::uint8_t a, std::uint8_t b) {
  std::uint8_t product = 0;
  while (b != 0) {
    if (b & 1) product ^= a;
    a = xtime(a);
    b = static_cast<std::uint8_t>(b >> 1);
  }
  return product;
}

struct SBoxes {
  std::array<std::uint8_t, 256> forward{};
  std::array<std::uint8_t, 256> inverse{};
};

constexpr std::uint8_t rotl(std::uint8_t b, int n) {
  return static_cast<std::uint8_t>((b << n) | (b >> (8 - n)));
}

// The S-box from its definition (the multiplicative inverse followed by the affine map), walking the
// field's elements as powers of the generator 3 so that each inverse comes for free.
constexpr SBoxes makeSBoxes() {
  SBoxes boxes;
  std::uint8_t p = 1, q = 1;
  do {
    p = static_cast<std::uint8_t>(p ^ xtime(p));  // p * 3
    // q / 3, i.e. q * 0xF6
    q = static_cast<std::uint8_t>(q ^ (q << 1));
    q = static_cast<std::uint8_t>(q ^ (q << 2));
    q = static_cast<std::uint8_t>(q ^ (q << 4));
    if (q & 0x80) q ^= 0x09;
    const auto s = static_cast<std::uint8_t>(q ^ rotl(q, 1) ^ rotl(q, 2) ^ rotl(q, 3) ^ rotl(q, 4) ^ 0x63);
    boxes.forward[p] = s;
    boxes.inverse[s] = p;
  } while (p != 1);
  boxes.forward[0] = 0x63;
  boxes.inverse[0x63] = 0;
  return boxes;
}

constexpr SBoxes kBoxes = makeSBoxes();
static_assert(kBoxes.forward[0x00] == 0x63 && kBoxes.forward[0x53] == 0xED && kBoxes.inverse[0x63] == 0x00);

// Left rotation of row r for a block of Nb columns (the submission's table: 4 and 6 columns use 1 2 3,
// 8 columns use 1 3 4).
std::size_t rowShift(std::size_t columns, std::size_t row) {
  if (row == 0) return 0;
  if (columns == 8) return row == 1 ? 1 : row == 2 ? 3 : 4;
  return row;
}

using Block = std::array<std::uint8_t, Rijndael::kMaxBlockBytes>;

void addRoundKey(Block& s, const std::uint8_t* key, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) s[i] ^= key[i];
}

void shiftRows(Block& s, std::size_t columns, bool inverse) {
  Block copy = s;
  for (std::size_t r = 1; r < 4; ++r) {
    const std::size_t shift = rowShift(columns, r);
    for (std::size_t c = 0; c < columns; ++c) {
      const std::size_t from = inverse ? (c + columns - shift) % columns : (c + shift) % columns;
      s[4 * c + r] = copy[4 * from + r];
    }
  }
}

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

void invMixColumns(Block& s, std::size_t columns) {
  for (std::size_t c = 0; c < columns; ++c) {
    std::uint8_t* col = &s[4 * c];
    const std::uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
    col[0] = static_cast<std::uint8_t>(mul(a0, 14) ^ mul(a1, 11) ^ mul(a2, 13) ^ mul(a3, 9));
    col[1] = static_cast<std::uint8_t>(mul(a0, 9) ^ mul(a1, 14) ^ mul(a2, 11) ^ mul(a3, 13));
    col[2] = static_cast<std::uint8_t>(mul(a0, 13) ^ mul(a1, 9) ^ mul(a2, 14) ^ mul(a3, 11));
    col[3] = static_cast<std::uint8_t>(mul(a0, 11) ^ mul(a1, 13) ^ mul(a2, 9) ^ mul(a3, 14));
  }
}

}  // namespace

std::optional<Rijndael> Rijndael::create(std::size_t blockBytes, std::span<const std::uint8_t> key) {
  if (blockBytes != 16 && blockBytes != 32) return std::nullopt;
  if (key.size() != 16 && key.size() != 24 && key.size() != 32) return std::nullopt;
  Rijndael cipher;
  cipher.columns_ = blockBytes / 4;
  const std::size_t keyWords = key.size() / 4;
  cipher.rounds_ = std::max(keyWords, cipher.columns_) + 6;

  // Key expansion over 4-byte words.
  const std::size_t totalWords = cipher.columns_ * (cipher.rounds_ + 1);
  std::uint8_t* w = cipher.roundKeys_.data();
  std::copy(key.begin(), key.end(), w);
  std::uint8_t rcon = 1;
  for (std::size_t i = keyWords; i < totalWords; ++i) {
    std::array<std::uint8_t, 4> t = {w[4 * (i - 1)], w[4 * (i - 1) + 1], w[4 * (i - 1) + 2],
                                     w[4 * (i - 1) + 3]};
    if (i % keyWords == 0) {
      t = {static_cast<std::uint8_t>(kBoxes.forward[t[1]] ^ rcon), kBoxes.forward[t[2]], kBoxes.forward[t[3]],
           kBoxes.forward[t[0]]};
      rcon = xtime(rcon);
    } else if (keyWords > 6 && i % keyWords == 4) {
      for (auto& b : t) b = kBoxes.forward[b];
    }
    for (std::size_t b = 0; b < 4; ++b)
      w[4 * i + b] = static_cast<std::uint8_t>(w[4 * (i - keyWords) + b] ^ t[b]);
  }
  return cipher;
}

void Rijndael::encryptBlock(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const {
  const std::size_t bytes = blockBytes();
  assert(in.size() == bytes && out.size() == bytes);
  Block s{};
  std::copy(in.begin(), in.end(), s.begin());
  addRoundKey(s, roundKeys_.data(), bytes);
  for (std::size_t round = 1; round <= rounds_; ++round) {
    for (std::size_t i = 0; i < bytes; ++i) s[i] = kBoxes.forward[s[i]];
    shiftRows(s, columns_, false);
    if (round != rounds_) mixColumns(s, columns_);
    addRoundKey(s, roundKeys_.data() + round * bytes, bytes);
  }
  std::copy_n(s.begin(), bytes, out.begin());
}

void Rijndael::decryptBlock(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const {
  const std::size_t bytes = blockBytes();
  assert(in.size() == bytes && out.size() == bytes);
  Block s{};
  std::copy(in.begin(), in.end(), s.begin());
  for (std::size_t round = rounds_; round >= 1; --round) {
    addRoundKey(s, roundKeys_.data() + round * bytes, bytes);
    if (round != rounds_) invMixColumns(s, columns_);
    shiftRows(s, columns_, true);
    for (std::size_t i = 0; i < bytes; ++i) s[i] = kBoxes.inverse[s[i]];
  }
  addRoundKey(s, roundKeys_.data(), bytes);
  std::copy_n(s.begin(), bytes, out.begin());
}

std::vector<std::uint8_t> cbcEncryptPkcs7(const Rijndael& cipher, std::span<const std::uint8_t> iv,
                                          std::span<const std::uint8_t> plain) {
  const std::size_t n = cipher.blockBytes();
  assert(iv.size() == n);
  const std::size_t padding = n - plain.size() % n;
  std::vector<std::uint8_t> out(plain.begin(), plain.end());
  out.insert(out.end(), padding, static_cast<std::uint8_t>(padding));
  const std::uint8_t* previous = iv.data();
  for (std::size_t at = 0; at < out.size(); at += n) {
    const std::span<std::uint8_t> block(out.data() + at, n);
    for (std::size_t i = 0; i < n; ++i) block[i] ^= previous[i];
    cipher.encryptBlock(block, block);
    previous = block.data();
  }
  return out;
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
    previous = cipherBytes.data() + at;
  }
  const std::size_t padding = out.back();
  if (padding == 0 || padding > n) return std::nullopt;
  if (!std::all_of(out.end() - static_cast<std::ptrdiff_t>(padding), out.end(),
                   [padding](std::uint8_t b) { return b == padding; }))
    return std::nullopt;
  out.resize(out.size() - padding);
  return out;
}

}  // namespace platform::crypto
