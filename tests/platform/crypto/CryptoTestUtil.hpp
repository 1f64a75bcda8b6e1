/*
 * Converts between hex text and bytes so that tests can write keys and results as readable
 * literals.
 */
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace crypto_test {

// Takes digits in pairs; an odd last digit is ignored, and std::stoi throws when it can convert
// nothing.
inline std::vector<std::uint8_t> fromHex(std::string_view hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return bytes;
}

inline std::string toHex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint8_t b : bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

}  // namespace crypto_test
