#pragma once
// Registers every scene of the game with the world by build index and name.
namespace platform {
class World;
}

namespace scenes {

void registerScenes(platform::World& world);

}  // namespace scenes
