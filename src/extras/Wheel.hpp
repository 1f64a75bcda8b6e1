#pragma once
// A wheel of the alternate vehicle model, on the wheel's own object under the car body. It carries the
// tyre values that the car's scripts share: `grip` scales the tyre's friction (1 = its full grip, 0 =
// none) and `steering` is the wheel's current steer angle in degrees (positive turns toward the car's
// right). The drivetrain and the controller write `steering`; the traction aid writes `grip`.
#include "platform/scene/Component.hpp"

namespace extras {

class Wheel : public platform::Behaviour {
 public:
  float grip = 1.0f;      // friction factor, >= 0
  float steering = 0.0f;  // degrees, positive right
};

}  // namespace extras
