// Level layouts: any JSON document instantiates a tree of objects or is refused with one line.
#include <string_view>

#include "platform/core/Log.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/World.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (platform::log::setStderr(false), true);
  (void)quiet;
  // The text as the game reads a layout file: bounded, parsed and checked, then built.
  const auto doc =
      platform::Resources::parseDocument(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
  if (!doc) return 0;
  platform::World world;
  platform::Resources::instantiateNode(world, **doc, nullptr, "fuzz");
  world.frame(1.0f / 60.0f);
  return 0;
}
