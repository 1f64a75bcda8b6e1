/*
 * Turns the body's speed into a force along the wing's up axis, using the nearest rigid body found
 * once in awake.
 */
#include "extras/Wing.hpp"

#include <glm/geometric.hpp>

#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/GameObject.hpp"

namespace extras {

void Wing::awake() {
  for (platform::Transform* t = &transform(); t; t = t->parent()) {
    if (platform::Ref<platform::Rigidbody> found = t->gameObject().getRef<platform::Rigidbody>()) {
      body_ = found;
      return;
    }
  }
}

void Wing::update() {
  platform::Rigidbody* rigidbody = body_.get();
  if (!rigidbody) return;
  const glm::vec3 velocity = rigidbody->velocity();
  const float speedSquared = glm::dot(velocity, velocity);
  // Speed counts squared: a coefficient of 0.5 gives 200 N at 20 m/s and 800 N at 40.
  rigidbody->addForceAtPosition(liftCoefficient * speedSquared * transform().up(), transform().position());
}

}  // namespace extras
