#pragma once
// The encrypting side of the publisher's cipher, which only the pack tool (and the tests that make
// publisher files) carry; the game itself only decrypts (platform/crypto/StringCipher.hpp):
//   Base64( salt[32] | iv[32] | Rijndael-256-CBC-PKCS#7(PBKDF2-HMAC-SHA1(passphrase, salt, 1000), iv, text) )
// Pure functions, any thread.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/crypto/Rijndael.hpp"
#include "platform/crypto/StringCipher.hpp"

namespace publisher_pack {

// One block of cipher.blockBytes() bytes each; `in` and `out` may be the same memory.
void encryptBlock(const platform::crypto::Rijndael& cipher, std::span<const std::uint8_t> in,
                  std::span<std::uint8_t> out);

// CBC over whole blocks with PKCS#7 padding (1 to blockBytes() bytes, each holding the count); the IV
// is one block. Always succeeds.
std::vector<std::uint8_t> cbcEncryptPkcs7(const platform::crypto::Rijndael& cipher,
                                          std::span<const std::uint8_t> iv,
                                          std::span<const std::uint8_t> plain);

// The encrypted text of `plainText` with the given salt and IV (draw them with randomSaltAndIv).
std::string encryptText(std::string_view plainText, std::string_view passphrase,
                        std::span<const std::uint8_t, platform::crypto::kCipherSaltBytes> salt,
                        std::span<const std::uint8_t, platform::crypto::kCipherIvBytes> iv);

// 32 + 32 bytes from OpenSSL's secure random generator. False if it fails.
bool randomSaltAndIv(std::span<std::uint8_t, platform::crypto::kCipherSaltBytes> salt,
                     std::span<std::uint8_t, platform::crypto::kCipherIvBytes> iv);

}  // namespace publisher_pack
