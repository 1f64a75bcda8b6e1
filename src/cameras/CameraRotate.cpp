#include "cameras/CameraRotate.hpp"

#include "platform/input/Input.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/ColorPicker.hpp"

namespace cameras {

std::optional<glm::vec2> CameraRotate::dragMovement() const {
  const platform::Input& input = platform::Input::of(world());
  if (input.touchCount() > 0) {
    const platform::Touch first = input.touch(0);
    if (first.phase == platform::TouchPhase::Moved) return first.deltaPosition;
  }
  // A mouse drag with the primary button (one not begun on the UI) turns the view as a finger does:
  // the pointer's movement in pixels (the axes read 0.1 per pixel).
  if (input.getMouseButton(0)) {
    const glm::vec2 pixels{input.getAxis("Mouse X") * 10.0f, input.getAxis("Mouse Y") * 10.0f};
    if (pixels != glm::vec2(0.0f)) return pixels;
  }
  return std::nullopt;
}

bool CameraRotate::frozen() const {
  const platform::ui::ColorPicker* picker = colorPicker.get();
  return picker && !picker->isClosed();
}

}  // namespace cameras
