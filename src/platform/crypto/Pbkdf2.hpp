#pragma once
// PBKDF2 (RFC 2898 / RFC 8018) with HMAC-SHA1, through OpenSSL. Pure function, any thread; the cost is
// `iterations` HMAC computations per 20 bytes of output.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace platform::crypto {

// `length` bytes of key derived from the passphrase's bytes (taken as they are, so UTF-8 text gives its
// UTF-8 bytes) and the salt. `iterations` must be at least 1 and `length` at least 1.
std::vector<std::uint8_t> pbkdf2HmacSha1(std::string_view passphrase, std::span<const std::uint8_t> salt,
                                         int iterations, std::size_t length);

}  // namespace platform::crypto
