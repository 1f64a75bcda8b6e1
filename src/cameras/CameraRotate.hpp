#pragma once
// The menu's display camera: orbits the display car. A moving first touch, or else a mouse drag with the
// primary button, turns the view by its movement in pixels (10 pixels with xSpeed 200 turn the yaw by
// 40 degrees before easing); a finger
// resting on the screen counts as idle, so the auto-rotation still starts under it. While the colour
// picker of the options panel is not closed (opening, open or closing) the camera stands completely
// still, and it goes on from the same pose and idle count once the picker has closed.
// Everything else, including the fields and their units, is DragOrbitCamera's. Main thread only.
#include "cameras/DragOrbitCamera.hpp"

namespace platform::ui {
class ColorPicker;
}

namespace cameras {

class CameraRotate : public DragOrbitCamera {
 public:
  // The options panel's colour picker (scene); none reads as closed.
  platform::Ref<platform::ui::ColorPicker> colorPicker;

 protected:
  std::optional<glm::vec2> dragMovement() const override;
  bool frozen() const override;
};

}  // namespace cameras
