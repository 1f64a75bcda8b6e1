#pragma once
// Additions to the game scene's panels and flow, built while the scene is built:
//   "egCrashed" child 2 "MainMenu": a way to the menu from the crash panel, shown whenever the panel's
//     retry button (child 1) is shown;
//   the result on the completed panel (buildResultPanel);
//   "egCrashed" child 3 "ButtonShowMe" and the banner "ShowMeBanner", with "ShowMe" on the canvas
//     (game/ShowMe.hpp);
//   "IntroSkip" on the canvas with its hint "SkipIntroHint" (game/IntroSkip.hpp).
// Main thread, while the scene is built.
#include "platform/scene/Handle.hpp"

namespace platform {
class GameObject;
class World;
}  // namespace platform
namespace level {
class Engine;
}

namespace scenes {

// The completed panel shows the result (game/LevelResult.hpp) and leaves the parked car in view: no dim,
// the card at the top with the title, three stars ("ResultStar1".."3") and "CompletedSubtitle" giving
// the time and accuracy, the buttons along the bottom. The script "LevelResult" sits on the canvas.
void buildResultPanel(platform::World& world, platform::GameObject& canvas, platform::GameObject& completed,
                      platform::GameObject& car, const platform::Ref<level::Engine>& engine);

void buildRetryHelpers(platform::World& world, platform::GameObject& canvas, platform::GameObject& crashed,
                       const platform::Ref<level::Engine>& engine);

}  // namespace scenes
