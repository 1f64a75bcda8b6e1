/*
 * Turns the direction between two points into yaw and pitch and builds a rotation from these
 * alone, so the result has no roll.
 */
#include "scenes/SceneBuilding.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scene/Transform.hpp"

namespace scenes::building {

// The points must differ, because normalising a zero vector gives no direction.
glm::quat lookRotation(const glm::vec3& from, const glm::vec3& to) {
  const glm::vec3 f = glm::normalize(to - from);
  const float yaw = glm::degrees(std::atan2(f.x, f.z));
  // Pitch is negated: a target straight below has f.y = -1 and gives +90 degrees. The clamp keeps
  // a rounding error such as 1.0000001 out of asin, which would return NaN.
  const float pitch = glm::degrees(std::asin(std::clamp(-f.y, -1.0f, 1.0f)));
  return platform::quatFromEuler({pitch, yaw, 0.0f});
}

}  // namespace scenes::building
