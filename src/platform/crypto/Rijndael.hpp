#pragma once
// The Rijndael block cipher as submitted (not only its AES subset): a block of 16 or 32 bytes (128 or
// 256 bits) and a key of 16, 24 or 32 bytes, in any combination. With a 16-byte block it is AES. The
// publisher's documents use the 32-byte block with a 32-byte key, in CBC mode with PKCS#7 padding.
// Immutable after creation: any thread may use one instance. Cost per block: 10 to 14 rounds.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform::crypto {

class Rijndael {
 public:
  static constexpr std::size_t kMaxBlockBytes = 32;

  // nullopt when the block size is not 16 or 32 or the key is not 16, 24 or 32 bytes long.
  static std::optional<Rijndael> create(std::size_t blockBytes, std::span<const std::uint8_t> key);

  std::size_t blockBytes() const { return 4 * columns_; }
  std::size_t rounds() const { return rounds_; }
  // The key of round 0 .. rounds(), blockBytes() bytes.
  std::span<const std::uint8_t> roundKey(std::size_t round) const {
    return std::span<const std::uint8_t>(roundKeys_).subspan(round * blockBytes(), blockBytes());
  }
  // One block of blockBytes() bytes each; `in` and `out` may be the same memory. The game only
  // decrypts: the encrypting direction lives in tools/publisher-pack.
  void decryptBlock(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const;

 private:
  Rijndael() = default;

  std::size_t columns_ = 0;  // Nb: 4 or 8 columns of 4 bytes
  std::size_t rounds_ = 0;   // Nr
  // Round keys, column by column: (rounds_ + 1) * columns_ words of 4 bytes.
  std::array<std::uint8_t, 4 * 8 * 15> roundKeys_{};
};

// CBC over whole blocks with PKCS#7 padding (1 to blockBytes() bytes, each holding the count). The IV is
// one block. Decryption gives nullopt when the cipher text is empty or not a whole number of blocks, or
// the padding of the last block is malformed (wrong key, damaged data).
std::optional<std::vector<std::uint8_t>> cbcDecryptPkcs7(const Rijndael& cipher,
                                                         std::span<const std::uint8_t> iv,
                                                         std::span<const std::uint8_t> cipherBytes);

}  // namespace platform::crypto
