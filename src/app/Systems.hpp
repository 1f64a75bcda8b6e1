#pragma once
// Installs the engine services into the world in frame order: input first (it also applies the
// automation script), the gamepads (read from SDL in windowed runs), physics, animation, render (window and
// ImGui frame), the retained UI after it, audio and the ad SDK. Registers every component kind layouts may
// carry.
#include <optional>

#include "app/Options.hpp"
#include "platform/input/AutomationScript.hpp"

namespace platform {
class World;
class RenderSystem;
}  // namespace platform

namespace app {

struct Services {
  platform::RenderSystem* render = nullptr;
};

Services installSystems(platform::World& world, const Options& options,
                        std::optional<platform::AutomationScript> script);

}  // namespace app
