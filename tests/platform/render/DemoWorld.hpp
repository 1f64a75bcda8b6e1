#pragma once
// A world running the demo scene with the presentation systems in the program's order (render, input,
// UI, audio), stepped with a fixed frame time. Windowed when asked and a display exists.
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/audio/AudioSystem.hpp"
#include "platform/input/Input.hpp"
#include "platform/render/Quality.hpp"
#include "platform/render/RenderKinds.hpp"
#include "platform/render/RenderSystem.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/UiSystem.hpp"
#include "scenes/DemoScene.hpp"

namespace rendertest {

struct DemoWorld {
  platform::World world;
  platform::RenderSystem* render = nullptr;

  explicit DemoWorld(bool windowed, glm::ivec2 size = {1280, 720}, bool vsync = false,
                     platform::QualitySettings quality = {}) {
    // The GUI font ships with the game's assets.
    if (const char* source = std::getenv("PG_SOURCE_DIR"))
      platform::Resources::setAssetsRoot(std::filesystem::path(source) / "assets");
    platform::RenderOptions options;
    options.headless = !windowed;
    options.window.width = size.x;
    options.window.height = size.y;
    options.window.vsync = vsync;
    options.msaaSamples = quality.msaaSamples;
    options.shadowMapSize = quality.shadowMapSize;
    auto renderSystem = std::make_unique<platform::RenderSystem>(options);
    render = renderSystem.get();
    world.addSystem(std::move(renderSystem));
    platform::Input::Options input;
    input.pollSdl = render->windowed();
    input.screenSize = render->window().sizePixels();
    auto inputSystem = std::make_unique<platform::Input>(input);
    inputSystem->setFullscreenToggle([r = render] { r->window().toggleFullscreen(); });
    world.addSystem(std::move(inputSystem));
    world.addSystem(std::make_unique<platform::ui::UiSystem>());
    world.addSystem(std::make_unique<platform::AudioSystem>(platform::AudioOptions{!windowed}));
    scenes::registerDemoScene(world);
    world.loadSceneNow(scenes::kDemoSceneIndex);
  }

  void frames(int count, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < count; ++i) world.frame(dt);
  }
};

}  // namespace rendertest
