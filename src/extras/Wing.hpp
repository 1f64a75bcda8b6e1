#pragma once
// An aerodynamic wing on a car body: every frame it pushes the first rigid body at or above its object
// along the wing's own up axis, at the wing's position, with liftCoefficient x |body velocity|^2
// newtons (lift; mounted upside down the same force presses the car onto the road). The force is
// added from the frame update and acts in the next physics step. Without a rigid body above it, or with
// the body at rest, the wing adds nothing. Main thread only; one force per frame.
#include "platform/scene/Component.hpp"
#include "platform/scene/Handle.hpp"

namespace platform {
class Rigidbody;
}

namespace extras {

class Wing : public platform::Behaviour {
 public:
  float liftCoefficient = 0.0f;  // newtons per (metre per second)^2 (scene)

  // Finds the body: this object, then each parent in turn.
  void awake() override;
  void update() override;

  platform::Rigidbody* body() const { return body_.get(); }

 private:
  platform::Ref<platform::Rigidbody> body_;
};

}  // namespace extras
