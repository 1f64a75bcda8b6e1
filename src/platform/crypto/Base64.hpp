#pragma once
// Standard Base64 (RFC 4648 section 4: alphabet A-Z a-z 0-9 + /, '=' padding, no line breaks).
// Pure functions, any thread; cost linear in the input.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::crypto {

// Always a multiple of 4 characters; the empty input gives the empty text.
std::string base64Encode(std::span<const std::uint8_t> bytes);

// Accepts only the canonical form base64Encode produces: length a multiple of 4, only alphabet
// characters, at most two '=' and only at the very end, and zero bits in the padding. Anything else
// (whitespace and line breaks included) gives nullopt; writes no log line, the caller names the data.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

}  // namespace platform::crypto
