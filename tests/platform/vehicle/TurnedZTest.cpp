/*
 * Compares two specialised rotation routines with their general counterparts, bit for bit:
 * `turnedZ` with the quaternion product on a vector along z, and the camera's heading with the
 * transform's. Both tests draw on one list of rotations, and the first adds broken and overflowing
 * ones.
 */
#include "platform/vehicle/TurnedZ.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "platform/scene/GameObject.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/vehicle/FollowCamera.hpp"

using platform::vehicle::FollowCamera;
using platform::vehicle::turnedZ;

namespace {

// Stricter than `==` on zeros, since 0.0 and -0.0 differ here, and looser on NaNs, which match
// when their bits do.
bool sameBits(const glm::vec3& a, const glm::vec3& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
bool sameBits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Rotations a car and a camera meet, and the awkward ones: quarter and half turns about each axis
// (parts that are exact zeros of either sign), straight up and down, tiny turns, a negative w, turns a
// little off unit length, and many at random.
std::vector<glm::quat> rotations() {
  // Parts are in the order w, x, y, z, so {0.707, 0.707, 0, 0} is a quarter turn about x.
  std::vector<glm::quat> out = {{1, 0, 0, 0},
                                {0, 1, 0, 0},
                                {0, 0, 1, 0},
                                {0, 0, 0, 1},
                                {-1, 0, 0, 0},
                                {0, -1, 0, 0},
                                {0, 0, -1, 0},
                                {0, 0, 0, -1},
                                {-0.0f, 0, 0, 1},
                                {1, -0.0f, -0.0f, 0},
                                {0.70710678f, 0.70710678f, 0, 0},
                                {0.70710678f, -0.70710678f, 0, 0},
                                {0.70710678f, 0, 0.70710678f, 0},
                                {0.70710678f, 0, 0, 0.70710678f},
                                {0.5f, 0.5f, 0.5f, 0.5f},
                                {0.5f, -0.5f, 0.5f, -0.5f},
                                {1.0f, 1e-20f, 0, 0},
                                {1.0f, 0, -1e-30f, 0},
                                {0.9999999f, 0.0003f, 0, 0.0002f},
                                {1.0000001f, 0, 0, 0}};
  for (const float pitch : {-90.0f, -89.99f, 0.0f, 35.0f, 89.99f, 90.0f})
    for (const float yaw : {0.0f, 45.0f, 179.99f, 180.0f, 271.3f})
      out.push_back(platform::quatFromEuler({pitch, yaw, 0.0f}));
  // The fixed seed gives the same rotations on each run of a build, so a failure can be repeated.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> part(-1.0f, 1.0f);
  for (int i = 0; i < 2000; ++i) {
    const glm::quat q(part(rng), part(rng), part(rng), part(rng));
    // Odd entries are unit length and even ones stay as drawn, with lengths up to 2, so a shortcut
    // that holds only for unit quaternions shows up.
    out.push_back(i % 2 ? glm::normalize(q) : q);
  }
  return out;
}

}  // namespace

TEST(TurnedZ, IsTheGeneralProductToTheBitForEveryRotationAndLength) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  std::vector<glm::quat> all = rotations();
  // Broken rotations take the general product, whose NaNs and infinities then come out the same.
  for (const float bad : {nan, inf, -inf}) {
    all.push_back({bad, 0, 0, 0});
    all.push_back({1, bad, 0, 0});
    all.push_back({1, 0, bad, 0});
    all.push_back({1, 0, 0, bad});
  }
  // Each part is finite, but its square overflows a float, so infinities arise inside the product
  // even though a finiteness check on the parts passes.
  all.push_back({3e38f, 3e38f, 0, 0});
  for (const glm::quat& q : all)
    for (const float length : {1.0f, 7.0f, 0.1f, 1000.0f, 0.0f})
      EXPECT_TRUE(sameBits(turnedZ(q, length), q * glm::vec3(0.0f, 0.0f, length)))
          << "q (" << q.w << ", " << q.x << ", " << q.y << ", " << q.z << "), length " << length;
}

// Uses the list without the broken rotations, so agreement on NaN or infinite parts isn't covered
// here.
TEST(TurnedZ, TheCameraHeadingIsTheTransformHeadingToTheBit) {
  for (const glm::quat& q : rotations())
    EXPECT_TRUE(sameBits(FollowCamera::headingFrom(q), platform::headingOf(q)))
        << "q (" << q.w << ", " << q.x << ", " << q.y << ", " << q.z << ")";
}
