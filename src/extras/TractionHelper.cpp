/*
 * Measures the car's sideways slip and yaw rate each frame and rewrites the grip of the front
 * wheels from them.
 */
#include "extras/TractionHelper.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "character/Facing.hpp"
#include "platform/core/Log.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/GameObject.hpp"

namespace extras {
void TractionHelper::awake() {
  body = gameObject().getRef<platform::Rigidbody>();
  if (!body) platform::log::error("TractionHelper on " + gameObject().name() + " has no Rigidbody");
  // Sampled once and then given to every front wheel, so differing grips are levelled to the first
  // wheel's.
  if (!front.empty() && front.front()) oldGrip = front.front()->grip;
}

void TractionHelper::update() {
  platform::Rigidbody* rigidbody = body.get();
  if (!rigidbody) return;

  const glm::vec3 up = transform().up();
  const glm::vec3 velocity = rigidbody->velocity();
  const glm::vec3 v = character::direction(velocity - glm::dot(velocity, up) * up);
  // Rounding can put the dot a hair outside [-1, 1], where asin has no value.
  angle = -std::asin(std::clamp(glm::dot(glm::cross(transform().forward(), v), up), -1.0f, 1.0f));
  angularVelo = rigidbody->angularVelocity().y;

  // With factor 0.1, a yaw rate of 3 leaves 0.7 of the grip, and 10 or more leaves none.
  const float counterSteerGrip = 1.0f - std::clamp(compensationFactor * std::abs(angularVelo), 0.0f, 1.0f);
  for (const platform::Ref<extras::Wheel>& wheelRef : front) {
    extras::Wheel* wheel = wheelRef.get();
    if (!wheel) continue;
    // Always computed from oldGrip, so reductions do not pile up over frames.
    wheel->grip = angle * wheel->steering < 0.0f ? oldGrip * counterSteerGrip : oldGrip;
  }
}

}  // namespace extras
