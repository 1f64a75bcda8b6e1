#pragma once
// The encrypted-text format of the publisher's files:
//   Base64( salt[32] | iv[32] | Rijndael-256-CBC-PKCS#7(key, iv, utf8 text) )
// with key = PBKDF2-HMAC-SHA1(passphrase, salt, 1000 iterations, 32 bytes) and a 256-bit block.
// The game only decrypts; the encrypting side is tools/publisher-pack's (PackCipher.hpp). Pure functions, any
// thread; the cost is dominated by the 1000 key-derivation rounds (about a millisecond), then linear in the
// text. The passphrase is a secret: it never appears in an error text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/Result.hpp"

namespace platform::crypto {

inline constexpr std::size_t kCipherSaltBytes = 32;
inline constexpr std::size_t kCipherIvBytes = 32;
inline constexpr std::size_t kCipherBlockBytes = 32;
inline constexpr std::size_t kCipherKeyBytes = 32;
inline constexpr int kCipherIterations = 1000;

// The plaintext bytes (UTF-8 as written; not validated). ASCII white space (space, tab, CR, LF) anywhere
// in the Base64 text is skipped, as the platform's standard decoder does (a file wrapped at 76 columns
// reads); anything else that is not canonical Base64 is refused. Errors: not Base64; shorter than salt + IV +
// one block; not a whole number of blocks; padding malformed after decryption (wrong passphrase or damaged
// data).
Result<std::string> decryptText(std::string_view cipherText, std::string_view passphrase);

}  // namespace platform::crypto
