/*
 * Turns float arrays into text and back, with colours layered on top as four-float arrays. Writing
 * packs a kind byte and the floats' raw bytes into one block, then encodes it; reading undoes this
 * and checks the block before touching any float. Callers get an empty result for absent,
 * unreadable and stored-empty arrays alike, so they can't tell these apart.
 */
#include "platform/vehicle/ArrayStorage.hpp"

#include <algorithm>
#include <limits>

#include "platform/core/Log.hpp"
#include "platform/crypto/Base64.hpp"
#include "platform/prefs/Prefs.hpp"

namespace platform::vehicle {
namespace {

constexpr std::uint8_t kFloatArrayKind = 0;

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "stored floats need a plain little- or big-endian machine");
static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559,
              "stored floats are IEEE-754 single");

void rejected(std::string_view key, std::string_view why) {
  log::error("ArrayStorage: the array stored under \"" + std::string(key) +
             "\" is unreadable: " + std::string(why));
}

}  // namespace

// Reversal is its own inverse, so encoding and decoding share this function. With a big-endian
// hostOrder, 1.0f goes from 3F 80 00 00 to 00 00 80 3F; a little-endian one leaves the bytes
// alone.
std::array<std::uint8_t, 4> swapToLittleEndian(std::array<std::uint8_t, 4> hostBytes, std::endian hostOrder) {
  if (hostOrder == std::endian::big) std::ranges::reverse(hostBytes);
  return hostBytes;
}

std::string encodeFloatArray(std::span<const float> values) {
  std::vector<std::uint8_t> block;
  block.reserve(1 + 4 * values.size());
  block.push_back(kFloatArrayKind);
  for (const float value : values) {
    const auto bytes =
        swapToLittleEndian(std::bit_cast<std::array<std::uint8_t, 4>>(value), std::endian::native);
    block.insert(block.end(), bytes.begin(), bytes.end());
  }
  return crypto::base64Encode(block);
}

std::vector<float> decodeFloatArray(std::string_view text, std::string_view key) {
  const auto block = crypto::base64Decode(text);
  if (!block) {
    rejected(key, "not Base64");
    return {};
  }
  // Size 0 is tested first because size() - 1 is unsigned and would wrap. 17 bytes pass with four
  // floats, while 16 fail since 15 % 4 is 3. The kind check and the four-byte copies below rely on
  // this to stay inside the block.
  if (block->empty() || (block->size() - 1) % 4 != 0) {
    rejected(key, "length " + std::to_string(block->size()) + " is not 1 + 4n bytes");
    return {};
  }
  if ((*block)[0] != kFloatArrayKind) {
    rejected(key, "kind " + std::to_string((*block)[0]) + " is not a float array");
    return {};
  }
  std::vector<float> values;
  values.reserve((block->size() - 1) / 4);
  for (std::size_t at = 1; at < block->size(); at += 4) {
    std::array<std::uint8_t, 4> stored;
    std::copy_n(block->begin() + static_cast<std::ptrdiff_t>(at), 4, stored.begin());
    values.push_back(std::bit_cast<float>(swapToLittleEndian(stored, std::endian::native)));
  }
  return values;
}

bool storeFloatArray(Prefs& store, std::string_view key, std::span<const float> values) {
  return store.setString(key, encodeFloatArray(values));
}

std::vector<float> readFloatArray(const Prefs& store, std::string_view key) {
  // An absent key returns here without an error line.
  if (!store.hasKey(key)) return {};
  return decodeFloatArray(store.getString(key), key);
}

bool storeColor(Prefs& store, std::string_view key, const glm::vec4& color) {
  const std::array<float, 4> rgba{color.r, color.g, color.b, color.a};
  return storeFloatArray(store, key, rgba);
}

glm::vec4 readColor(const Prefs& store, std::string_view key) {
  const std::vector<float> rgba = readFloatArray(store, key);
  // Guards the indexing below; floats past the fourth are ignored.
  if (rgba.size() < 4) return glm::vec4(0.0f);
  return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

}  // namespace platform::vehicle
