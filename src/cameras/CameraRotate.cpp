/*
 * Answers two questions for the base orbit camera from live state: how far the first touch moved,
 * with no value unless its phase is Moved, and whether a present picker is not closed.
 */
#include "cameras/CameraRotate.hpp"

#include "platform/input/Input.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/ColorPicker.hpp"

namespace cameras {

std::optional<glm::vec2> CameraRotate::dragMovement() const {
  const platform::Input& input = platform::Input::of(world());
  if (input.touchCount() == 0) return std::nullopt;
  const platform::Touch first = input.touch(0);
  if (first.phase != platform::TouchPhase::Moved) return std::nullopt;
  return first.deltaPosition;
}

bool CameraRotate::frozen() const {
  const platform::ui::ColorPicker* picker = colorPicker.get();
  return picker && !picker->isClosed();
}

}  // namespace cameras
