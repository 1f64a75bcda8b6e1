#include "scenes/Scenes.hpp"

#include "scenes/DemoScene.hpp"

namespace scenes {

void registerScenes(platform::World& world) { registerDemoScene(world); }

}  // namespace scenes
