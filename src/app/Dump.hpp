#pragma once
// The --dump document: the scene (objects, scripts, component details), the game state and every
// stored key with its type and value. The world is first brought up to date for drawing
// (World::prepareDraw), so the dump shows what a window would.
#include <nlohmann/json.hpp>

namespace platform {
class World;
}

namespace app {

nlohmann::json dumpState(platform::World& world);

}  // namespace app
