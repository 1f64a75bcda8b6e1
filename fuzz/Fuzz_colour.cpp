// The stored car colour ("cpp"): any text decodes to an array or is refused with a log line.
#include <string_view>

#include "platform/core/Log.hpp"
#include "platform/vehicle/ArrayStorage.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (platform::log::setStderr(false), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)platform::vehicle::decodeFloatArray(text, "cpp");
  return 0;
}
