#pragma once
// The car-controller package's array storage: float arrays and colours kept as text in the settings
// store given to each call (the game's is its world's, world.service<Prefs>()).
//
// Stored form: Base64 (standard, padded) of a block of 1 + 4n bytes: byte 0 is the array kind (0 =
// 32-bit floats), then each float as IEEE-754 single precision, little-endian on every machine. A colour
// is the array (red, green, blue, alpha): 17 bytes, always 24 characters ending in "=".
//
// Reading never fails: an absent key gives an empty array; text that is not valid Base64, a block whose
// length minus 1 is not a multiple of 4, or a block whose kind byte is not 0 writes one error line and
// gives an empty array. Main thread, as the store.
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

namespace platform {
class Prefs;
}

namespace platform::vehicle {

// Writes `color` under `key`. True when the settings store committed it to its file.
bool storeColor(Prefs& store, std::string_view key, const glm::vec4& color);
// The colour under `key`: the first four floats of its array, or (0, 0, 0, 0) when the key is absent,
// unreadable or holds fewer than four floats.
glm::vec4 readColor(const Prefs& store, std::string_view key);

bool storeFloatArray(Prefs& store, std::string_view key, std::span<const float> values);
std::vector<float> readFloatArray(const Prefs& store, std::string_view key);

// The stored text of an array, and back. `key` only names the data in the error line.
std::string encodeFloatArray(std::span<const float> values);
std::vector<float> decodeFloatArray(std::string_view text, std::string_view key);

// A float's four bytes as they lie in memory on a machine of byte order `hostOrder`, put into (or,
// applied again, taken back out of) the stored little-endian order.
std::array<std::uint8_t, 4> swapToLittleEndian(std::array<std::uint8_t, 4> hostBytes, std::endian hostOrder);

}  // namespace platform::vehicle
