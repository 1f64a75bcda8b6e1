#pragma once
// Additions to the game scene's panels and flow, built while the scene is built:
//   "egCrashed" child 2 "MainMenu": a way to the menu from the crash panel, shown whenever the panel's
//     retry button (child 1) is shown;
//   "IntroSkip" on the canvas with its hint "SkipIntroHint" (game/IntroSkip.hpp).
// Main thread, while the scene is built.
#include <functional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/scene/Handle.hpp"

namespace platform {
class GameObject;
class World;
}  // namespace platform
namespace game {
class Engine;
}

namespace scenes {

// A panel's button: a rounded rect centred at `position` (reference units from the panel's centre) with
// dark text on `color`.
platform::GameObject& panelButton(platform::World& world, platform::GameObject& parent,
                                  const std::string& name, glm::vec2 position, glm::vec2 size,
                                  const std::string& text, const glm::vec4& color,
                                  std::function<void()> onClick);

void buildRetryHelpers(platform::World& world, platform::GameObject& canvas, platform::GameObject& crashed,
                       const platform::Ref<game::Engine>& engine);

}  // namespace scenes
