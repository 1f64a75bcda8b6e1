// Base64 text from stored settings and publisher files: decoding never crashes, and what decodes
// encodes back to the same text (only the canonical form is accepted).
#include <cstdlib>
#include <string_view>

#include "platform/crypto/Base64.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto bytes = platform::crypto::base64Decode(text)) {
    if (platform::crypto::base64Encode(*bytes) != text) std::abort();
  }
  return 0;
}
