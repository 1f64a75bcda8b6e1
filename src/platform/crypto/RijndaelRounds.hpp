#pragma once
// The steps the Rijndael cipher is built from, shared by the game's decrypting side (Rijndael.cpp) and
// the encrypting side, which lives only in tools/publisher-pack. Internal to the cipher: nothing else
// includes this. Pure constexpr tables and small functions, any thread.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/crypto/Rijndael.hpp"

namespace platform::crypto::rounds {

inline constexpr std::uint8_t xtime(std::uint8_t b) {
  return static_cast<std::uint8_t>((b << 1) ^ ((b & 0x80) ? 0x1B : 0x00));
}

// Product in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
inline constexpr std::uint8_t mul(std::uint8_t a, std::uint8_t b) {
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

inline constexpr std::uint8_t rotl(std::uint8_t b, int n) {
  return static_cast<std::uint8_t>((b << n) | (b >> (8 - n)));
}

// The S-box from its definition (the multiplicative inverse followed by the affine map), walking the
// field's elements as powers of the generator 3 so that each inverse comes for free.
inline constexpr SBoxes makeSBoxes() {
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

inline constexpr SBoxes kBoxes = makeSBoxes();
static_assert(kBoxes.forward[0x00] == 0x63 && kBoxes.forward[0x53] == 0xED && kBoxes.inverse[0x63] == 0x00);

// Left rotation of row r for a block of Nb columns (the submission's table: 4 and 6 columns use 1 2 3,
// 8 columns use 1 3 4).
inline std::size_t rowShift(std::size_t columns, std::size_t row) {
  if (row == 0) return 0;
  if (columns == 8) return row == 1 ? 1 : row == 2 ? 3 : 4;
  return row;
}

using Block = std::array<std::uint8_t, Rijndael::kMaxBlockBytes>;

inline void addRoundKey(Block& s, const std::uint8_t* key, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) s[i] ^= key[i];
}

inline void shiftRows(Block& s, std::size_t columns, bool inverse) {
  Block copy = s;
  for (std::size_t r = 1; r < 4; ++r) {
    const std::size_t shift = rowShift(columns, r);
    for (std::size_t c = 0; c < columns; ++c) {
      const std::size_t from = inverse ? (c + columns - shift) % columns : (c + shift) % columns;
      s[4 * c + r] = copy[4 * from + r];
    }
  }
}

inline void invMixColumns(Block& s, std::size_t columns) {
  for (std::size_t c = 0; c < columns; ++c) {
    std::uint8_t* col = &s[4 * c];
    const std::uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
    col[0] = static_cast<std::uint8_t>(mul(a0, 14) ^ mul(a1, 11) ^ mul(a2, 13) ^ mul(a3, 9));
    col[1] = static_cast<std::uint8_t>(mul(a0, 9) ^ mul(a1, 14) ^ mul(a2, 11) ^ mul(a3, 13));
    col[2] = static_cast<std::uint8_t>(mul(a0, 13) ^ mul(a1, 9) ^ mul(a2, 14) ^ mul(a3, 11));
    col[3] = static_cast<std::uint8_t>(mul(a0, 11) ^ mul(a1, 13) ^ mul(a2, 9) ^ mul(a3, 14));
  }
}

}  // namespace platform::crypto::rounds
