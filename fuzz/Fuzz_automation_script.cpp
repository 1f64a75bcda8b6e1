// Automation scripts (--script FILE): any text parses or is refused with its line number.
#include <string_view>

#include "platform/input/AutomationScript.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto script = platform::AutomationScript::parse(text)) (void)script->due(1e9);
  return 0;
}
