#pragma once
// SHA-1 (FIPS 180-4), HMAC-SHA1 (RFC 2104), PBKDF2-HMAC-SHA1 (RFC 8018) and strict Base64 (RFC 4648)
// written out in plain C++, so that no build links OpenSSL. The desktop tests check each against
// OpenSSL. Pure functions, any thread; costs linear in the input (PBKDF2: `iterations` HMACs per 20 bytes).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::crypto::portable {

std::array<std::uint8_t, 20> sha1(std::span<const std::uint8_t> bytes);
std::array<std::uint8_t, 20> hmacSha1(std::span<const std::uint8_t> key,
                                      std::span<const std::uint8_t> message);
// `iterations` at least 1, `length` at least 1 (as pbkdf2HmacSha1 in Pbkdf2.hpp).
std::vector<std::uint8_t> pbkdf2HmacSha1(std::string_view passphrase, std::span<const std::uint8_t> salt,
                                         int iterations, std::size_t length);

// The same contracts as base64Encode / base64Decode in Base64.hpp (canonical form only).
std::string base64Encode(std::span<const std::uint8_t> bytes);
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

// The value of a Base64 alphabet character (A-Z a-z 0-9 + /), or -1.
int base64Sextet(char c);

// Overwrites the bytes so that the compiler cannot drop the writes.
void cleanse(std::span<std::uint8_t> bytes);

}  // namespace platform::crypto::portable
