#include "platform/crypto/Base64.hpp"
#include "platform/crypto/PortableCrypto.hpp"

namespace platform::crypto {

// The plain implementation on every build, checked against OpenSSL in the tests: linking OpenSSL for
// this alone cost the desktop game 3 MiB of resident memory from the start.
std::string base64Encode(std::span<const std::uint8_t> bytes) {
  return portable::base64Encode(bytes);
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
  return portable::base64Decode(text);
}

}  // namespace platform::crypto
