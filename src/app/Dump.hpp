#pragma once
// The --dump document: the scene (objects, scripts, component details), the game state and every
// stored key with its type and value.
#include <nlohmann/json.hpp>

namespace platform {
class World;
}

namespace app {

nlohmann::json dumpState(const platform::World& world);

}  // namespace app
