#include "platform/crypto/Pbkdf2.hpp"
#include "platform/crypto/PortableCrypto.hpp"

namespace platform::crypto {

// The plain implementation on every build, checked against OpenSSL in the tests: linking OpenSSL for
// this alone cost the desktop game 3 MiB of resident memory from the start.
std::vector<std::uint8_t> pbkdf2HmacSha1(std::string_view passphrase, std::span<const std::uint8_t> salt,
                                         int iterations, std::size_t length) {
  return portable::pbkdf2HmacSha1(passphrase, salt, iterations, length);
}

}  // namespace platform::crypto
