// Level layouts: any JSON document instantiates a tree of objects or is refused with one line.
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/Log.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/World.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (platform::log::setStderr(false), true);
  (void)quiet;
  const auto doc = nlohmann::json::parse(data, data + size, nullptr, false);
  if (doc.is_discarded()) return 0;
  platform::World world;
  platform::Resources::instantiateNode(world, doc, nullptr, "fuzz");
  world.frame(1.0f / 60.0f);
  return 0;
}
