/*
 * Vector and rotation helpers in which a direction too short to use leads to a zero, an empty
 * result or no change, and not to NaN.
 */
#include "character/Facing.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

namespace character {

glm::vec3 direction(const glm::vec3& v) {
  const float length = glm::length(v);
  return length > 1e-5f ? v / length : glm::vec3(0.0f);
}

float unsignedAngle(const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 da = direction(a);
  const glm::vec3 db = direction(b);
  if (da == glm::vec3(0.0f) || db == glm::vec3(0.0f)) return 0.0f;
  // Rounding can push the dot product of two unit vectors slightly past 1, where acos gives NaN;
  // the clamp prevents that.
  return glm::degrees(std::acos(std::clamp(glm::dot(da, db), -1.0f, 1.0f)));
}

std::optional<glm::quat> facingRotation(const glm::vec3& facing) {
  const glm::vec3 z = direction(facing);
  // Up cross forward gives the right-hand axis: (0, 0, 1) yields (1, 0, 0). It vanishes when
  // facing is vertical.
  const glm::vec3 x = direction(glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), z));
  if (z == glm::vec3(0.0f) || x == glm::vec3(0.0f)) return std::nullopt;
  const glm::vec3 y = glm::cross(z, x);
  return glm::quat_cast(glm::mat3(x, y, z));
}

void face(platform::Transform& t, const glm::vec3& facing) {
  if (const auto rotation = facingRotation(facing)) t.setRotation(*rotation);
}

void rotateAround(platform::Transform& t, const glm::vec3& point, const glm::vec3& axis, float degrees) {
  const glm::vec3 unit = direction(axis);
  if (unit == glm::vec3(0.0f) || degrees == 0.0f) return;
  const glm::quat turn = glm::angleAxis(glm::radians(degrees), unit);
  t.setPosition(point + turn * (t.position() - point));
  // Multiplying from the left applies the turn in world axes, matching the position above.
  t.setRotation(turn * t.rotation());
}

}  // namespace character
