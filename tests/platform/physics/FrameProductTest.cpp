#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/physics/PhysicsInternal.hpp"

using platform::physics_detail::composeFrames;

namespace {

bool sameBits(const btTransform& a, const btTransform& b) {
  for (int r = 0; r < 3; ++r)
    if (std::memcmp(static_cast<const btScalar*>(a.getBasis()[r]),
                    static_cast<const btScalar*>(b.getBasis()[r]), 4 * sizeof(btScalar)) != 0)
      return false;
  return std::memcmp(static_cast<const btScalar*>(a.getOrigin()), static_cast<const btScalar*>(b.getOrigin()),
                     4 * sizeof(btScalar)) == 0;
}

}  // namespace

// A trigger riding a body is placed with the packed product: it must give Bullet's own product to the
// bit (every lane, the unused fourth ones too), for general rotations whose products round, a body
// frame with a scaled or sheared basis, zeros of both signs, and huge and tiny entries.
TEST(FrameProduct, IsBulletsProductToTheBit) {
  const float inf = std::numeric_limits<float>::infinity();
  const btMatrix3x3 sheared(1.5f, 0.25f, -0.0f, 0.0f, -2.0f, 1e-20f, 3e7f, -0.0f, 0.125f);
  const btTransform frames[] = {
      btTransform::getIdentity(),
      btTransform(btQuaternion(btVector3(0.3f, 1.0f, -0.2f).normalized(), 0.7f),
                  btVector3(12.5f, -0.25f, 3.0f)),
      btTransform(btQuaternion(btVector3(-1.0f, 0.1f, 0.4f).normalized(), 2.9f),
                  btVector3(-1e6f, 1e-7f, -0.0f)),
      btTransform(btQuaternion(0.5f, -0.5f, 0.5f, 0.5f), btVector3(0.1f, 0.2f, 0.3f)),
      btTransform(sheared, btVector3(-3.0f, 4.0f, 1e30f)),
      btTransform(btMatrix3x3(-0.0f, 1.0f, 0.0f, -1.0f, -0.0f, 0.0f, 0.0f, 0.0f, -1.0f),
                  btVector3(inf, 0, 0)),
  };
  for (const btTransform& a : frames)
    for (const btTransform& b : frames) EXPECT_TRUE(sameBits(composeFrames(a, b), a * b));
}
