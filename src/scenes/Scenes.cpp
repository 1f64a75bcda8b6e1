/*
 * Gathers the registration of the game's scenes in one call; a new scene can be loaded only once
 * its own registration is added here.
 */
#include "scenes/Scenes.hpp"

#include "scenes/DemoScene.hpp"
#include "scenes/GameScene.hpp"
#include "scenes/MenuScene.hpp"
#include "scenes/StartupScene.hpp"
#include "scenes/TestDriveScene.hpp"

namespace scenes {

void registerScenes(platform::World& world) {
  registerStartupScene(world);
  registerMenuScene(world);
  registerGameScenes(world);
  registerDemoScene(world);
  registerTestDriveScene(world);
}

}  // namespace scenes
