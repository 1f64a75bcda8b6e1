#pragma once
// The game scene's screen: the on-screen driving controls (the wheel, the pedals, the steering hints,
// the top bar) and the panels the level controller shows (pause, completed, crashed, the skip offer,
// the loading overlays), built in the kit's look (uikit/Kit.hpp). Main thread, while the scene is built.
//
// Children by index, as the level controller's chains address them: "paused" 0 resume, 1 main menu,
// 2 the title; "egCompleted" 0 the card, 1 next level, 2 main menu; "egCrashed" 0 the card, 1 retry.
#include "platform/scene/Handle.hpp"

namespace platform {
class GameObject;
class World;
namespace ui {
class Label;
class RectTransform;
class Slider;
}  // namespace ui
namespace vehicle {
class CarInput;
}
}  // namespace platform
namespace level {
class Engine;
}

namespace scenes {

// What the scene wires up after the screen is built; owned by the world like every object.
struct GameScreen {
  platform::GameObject* uiControls = nullptr;
  platform::GameObject* paused = nullptr;
  platform::GameObject* egCompleted = nullptr;
  platform::GameObject* egCrashed = nullptr;
  platform::GameObject* skipPanel = nullptr;
  platform::GameObject* loadingads = nullptr;
  platform::GameObject* panelLoading = nullptr;
  platform::ui::Label* textCompleted = nullptr;
  platform::ui::Slider* gas = nullptr;
  platform::ui::Slider* gasIndicator = nullptr;
  platform::ui::RectTransform* gasPicture = nullptr;
  platform::GameObject* lefthand = nullptr;
  platform::GameObject* righthand = nullptr;
  platform::ui::Label* autoTopCamLabel = nullptr;
  platform::GameObject* autoTopCamButton = nullptr;
  platform::vehicle::CarInput* input = nullptr;  // on "uiControls": takes the controls' values
};

// Builds the controls (the wheel on the left when `wheelOnLeft`, the pedals on the other side) under
// "uiControls", then the panels, all under `canvas`; their buttons call `engine`.
GameScreen buildGameScreen(platform::World& world, platform::GameObject& canvas, bool wheelOnLeft,
                           const platform::Ref<level::Engine>& engine);

}  // namespace scenes
