#pragma once
// The z axis turned by a rotation, for the car's forward axis and the follow camera's arm and heading.
// Header only, no state; any thread.
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace platform::vehicle {

// rotation * glm::vec3(0, 0, length), bit for bit, for any rotation and a finite length, for about half
// the arithmetic. The general product (two cross products) multiplies the two zeros of the vector into
// terms that can only be zeros; a zero added to or taken from a value that is not zero leaves it as it
// is, so without those terms every part that is not zero comes out the same, and a part that is zero
// still gets its sign from the vector's +0 added last, as in the general product. A rotation with a
// part that is not finite (0 x inf is not a zero) takes the general product.
inline glm::vec3 turnedZ(const glm::quat& q, float length) {
  // A sum with a part that is not finite is not finite, and s - s is 0 for a finite s only (a sum of
  // huge parts that overflows takes the general product too, which is always right).
  const float sum = q.x + q.y + q.z + q.w;
  if (!(sum - sum == 0.0f)) [[unlikely]]
    return q * glm::vec3(0.0f, 0.0f, length);
  // The names of the general product: uv = cross(q.xyz, v), uuv = cross(q.xyz, uv), with uv.z a zero.
  const float uvX = q.y * length;
  const float uvY = -(length * q.x);
  const float uuvX = -(uvY * q.z);
  const float uuvY = q.z * uvX;
  const float uuvZ = q.x * uvY - uvX * q.y;
  return {0.0f + (uvX * q.w + uuvX) * 2.0f, 0.0f + (uvY * q.w + uuvY) * 2.0f, length + uuvZ * 2.0f};
}

}  // namespace platform::vehicle
