#pragma once
// A driving aid on a car body with a rigid body: while the driver counter-steers a sliding car (a front
// wheel steered toward the side the car slides to), it lowers the front wheels' grip in proportion to
// the car's yaw rate, so the car catches the slide instead of snapping back.
//
// Every frame: v = the body's velocity without its part along the car's up axis, normalised; the slip
// angle is -asin(dot(cross(car forward, v), car up)) in radians (negative while the car slides to its
// right); the yaw rate is the body's angular velocity about the world's vertical, radians per second.
// Each front wheel gets the normal grip (the first front wheel's grip when created), multiplied by
// 1 - clamp(compensationFactor x |yaw rate|, 0, 1) while slip angle x the wheel's steering < 0.
//
// The rigid body is the one on this script's object; without one the script writes one error line when
// created and does nothing. Main thread only; cost O(front wheels) per frame.
#include <vector>

#include "extras/Wheel.hpp"
#include "platform/scene/Component.hpp"
#include "platform/scene/Handle.hpp"

namespace platform {
class Rigidbody;
}

namespace extras {

class TractionHelper : public platform::Behaviour {
 public:
  std::vector<platform::Ref<extras::Wheel>> front;  // the front wheels (scene)
  float compensationFactor = 0.1f;                  // grip lost per radian per second of yaw rate

  void awake() override;
  void update() override;

  float normalGrip() const { return oldGrip; }
  float slipAngle() const { return angle; }      // radians, last frame
  float yawRate() const { return angularVelo; }  // radians per second, last frame

 private:
  float oldGrip = 0.0f;
  float angle = 0.0f;
  float angularVelo = 0.0f;
  platform::Ref<platform::Rigidbody> body;
};

}  // namespace extras
