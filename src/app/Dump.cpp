/*
 * Builds one JSON document from the scene dump, the static game variables and the stored
 * preferences, the latter two added as further members of the scene's object.
 */
#include "app/Dump.hpp"

#include "game/StaticVariables.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/Dump.hpp"
#include "platform/scene/World.hpp"

namespace app {

nlohmann::json dumpState(platform::World& world) {
  world.prepareDraw();
  nlohmann::json doc = platform::dumpScene(world);
  doc["StaticVariables"] = {{"crashed", game::StaticVariables::crashed},
                            {"currentLevel", game::StaticVariables::currentLevel},
                            {"parked", game::StaticVariables::parked},
                            {"steerPosition", game::StaticVariables::steerPosition}};
  nlohmann::json keys = nlohmann::json::object();
  for (const platform::PrefEntry& e : world.service<platform::Prefs>().entries()) {
    nlohmann::json value;
    // The visitor assigns whichever alternative the variant holds, so a number stays a JSON number
    // and a text a JSON string.
    std::visit([&](const auto& v) { value = v; }, e.value);
    keys[e.key] = {{"type", std::string(platform::prefTypeName(e.type()))}, {"value", value}};
  }
  doc["prefs"] = std::move(keys);
  return doc;
}

}  // namespace app
