#include "scenes/Scenes.hpp"

#include "scenes/DemoScene.hpp"
#include "scenes/GameScene.hpp"
#include "scenes/MenuScene.hpp"

namespace scenes {

void registerScenes(platform::World& world) {
  registerMenuScene(world);
  registerGameScenes(world);
  registerDemoScene(world);
}

}  // namespace scenes
