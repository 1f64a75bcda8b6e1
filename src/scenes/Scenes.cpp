#include "scenes/Scenes.hpp"

#include "scenes/DemoScene.hpp"
#include "scenes/GameScene.hpp"

namespace scenes {

void registerScenes(platform::World& world) {
  registerGameScenes(world);
  registerDemoScene(world);
}

}  // namespace scenes
