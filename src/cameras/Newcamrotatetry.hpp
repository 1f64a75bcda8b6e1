#pragma once
// The touch-rotate camera: orbits its target while the primary pointer button (a finger on a touch
// screen) is held, using the pointer axes "Mouse X" / "Mouse Y" as the drag; zooms with the scroll
// wheel and the desktop chord; circles the target by itself after 50 idle frames (rotateOnOff = 1).
// Everything else, including the fields and their units, is DragOrbitCamera's. Main thread only.
#include "cameras/DragOrbitCamera.hpp"

namespace cameras {

class Newcamrotatetry : public DragOrbitCamera {
 protected:
  std::optional<glm::vec2> dragMovement() const override;
};

}  // namespace cameras
