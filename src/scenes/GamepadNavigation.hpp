#pragma once
// Moving through a screen's buttons with a gamepad (platform::Gamepads): the D-pad or the left stick
// steps the focus to the next (down, right) or previous (up, left) button that can be clicked now, in
// the order the screen was built; the focused button is lit; A clicks it, B clicks the open screen's
// back button ("ButtonSettingsDone", "ButtonBack" or "ButtonMainMenu", the first shown). Without a
// connected gamepad nothing is focused. One per scene; looks at the scene's buttons when a gamepad
// step comes, and at its focused button every frame.
#include <glm/vec4.hpp>

#include "platform/scene/Component.hpp"
#include "platform/scene/Handle.hpp"

namespace platform {
class GameObject;
namespace ui {
class Image;
}
}  // namespace platform

namespace scenes {

class GamepadNavigation : public platform::Behaviour {
 public:
  // While this object is shown (the game scene's driving controls) the gamepad drives the car and
  // nothing is focused; the screen's buttons take the gamepad when it is hidden (paused, level over).
  platform::Ref<platform::GameObject> idleWhileShown;

  // The focused button's object, or nullptr.
  platform::GameObject* focused() const { return focused_.get(); }

 protected:
  void update() override;
  void onDisable() override;

 private:
  void focus(platform::GameObject* target);

  platform::Ref<platform::GameObject> focused_;
  glm::vec4 focusedColor_{1.0f};  // the focused button's own colour, put back when the focus leaves
};

}  // namespace scenes
