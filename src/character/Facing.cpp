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
  return glm::degrees(std::acos(std::clamp(glm::dot(da, db), -1.0f, 1.0f)));
}

std::optional<glm::quat> facingRotation(const glm::vec3& facing) {
  const glm::vec3 z = direction(facing);
  const glm::vec3 x = direction(glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), z));
  if (z == glm::vec3(0.0f) || x == glm::vec3(0.0f)) return std::nullopt;
  const glm::vec3 y = glm::cross(z, x);
  return glm::quat_cast(glm::mat3(x, y, z));
}

std::optional<glm::quat> levelFacingRotation(float x, float z) {
  // facingRotation's steps written out for a facing of (x, +0, z). What goes: a product or quotient of
  // the +0 with a finite non-zero value (a length above the threshold) is +0, and adding +0 to a square
  // (never -0) leaves it as it is. Products of a zero with a component that may be infinite or NaN
  // stay, as their sign or NaN reaches the result.
  const float length = std::sqrt(x * x + z * z);
  if (!(length > 1e-5f)) return std::nullopt;
  const float zx = x / length, zz = z / length;
  // cross(up, z): (zz - 0 * 0, 0 * zx - zz * 0, 0 * 0 - zx).
  const float cx = zz, cy = 0.0f * zx - zz * 0.0f, cz = 0.0f - zx;
  const float sideLength = std::sqrt((cx * cx + cy * cy) + cz * cz);
  if (!(sideLength > 1e-5f)) return std::nullopt;
  const glm::vec3 side(cx / sideLength, cy / sideLength, cz / sideLength);
  if ((zx == 0.0f && zz == 0.0f) || side == glm::vec3(0.0f)) return std::nullopt;
  // cross(z, side) with z.y = +0.
  const glm::vec3 up(0.0f * side.z - side.y * zz, zz * side.x - side.z * zx, zx * side.y - side.x * 0.0f);
  return glm::quat_cast(glm::mat3(side, up, glm::vec3(zx, 0.0f, zz)));
}

void face(platform::Transform& t, const glm::vec3& facing) {
  if (const auto rotation = facingRotation(facing)) t.setRotation(*rotation);
}

void rotateAround(platform::Transform& t, const glm::vec3& point, const glm::vec3& axis, float degrees) {
  const glm::vec3 unit = direction(axis);
  if (unit == glm::vec3(0.0f) || degrees == 0.0f) return;
  const glm::quat turn = glm::angleAxis(glm::radians(degrees), unit);
  t.setPosition(point + turn * (t.position() - point));
  t.setRotation(turn * t.rotation());
}

}  // namespace character
