// Ray casts against the colliders of the world.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsInternal.hpp"

namespace platform::physics_detail {

namespace {

// Walks the objects whose bounds the ray crosses and keeps the closest hit. Boxes get an exact slab
// test (Bullet's convex ray test misses very large boxes such as a level's ground); other shapes go to
// Bullet's own test for one object.
class RayWalk : public btBroadphaseRayCallback {
 public:
  // Divides by the ray's length, so the two ends must differ; rayCast turns away a zero-length ray
  // before it gets here. The direction is normalized, which makes m_lambda_max a distance, while
  // fraction runs from 0 to 1 over the same ray.
  RayWalk(const Engine& engine, const btVector3& from, const btVector3& to, std::uint32_t mask, bool triggers,
          const BodySlot* ignore)
      : engine_(engine), from_(from), to_(to), mask_(mask), triggers_(triggers), ignore_(ignore) {
    btVector3 dir = to - from;
    length_ = dir.length();
    dir /= length_;
    for (int i = 0; i < 3; ++i) {
      // An axis the ray does not move along gets a huge finite inverse instead of a division by
      // zero.
      m_rayDirectionInverse[i] = dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
    }
    m_lambda_max = length_;
  }

  // Bullet calls this for objects in no promised order of distance, so a hit does not end the
  // walk: it returns true even then, and nearer hits replace farther ones.
  bool process(const btBroadphaseProxy* proxy) override {
    const auto* candidate = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const ProxyInfo* p = proxyOf(candidate);
    if (!p || (p->trigger && !triggers_) || (ignore_ && p->body == ignore_) || (p->layerBits & mask_) == 0)
      return true;
    if (p->single) {
      test(candidate, p->single, candidate->getCollisionShape(), candidate->getWorldTransform());
    } else if (p->body) {
      // One body holds many colliders, which may be on different layers, so passing the mask as a
      // whole is not enough: each child's own layer is tested too.
      const btCompoundShape& compound = *p->body->compound;
      for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        ColliderSlot* child = engine_.colliderOf(*p, i);
        if (!child || (layerBit(child->layer) & mask_) == 0) continue;
        test(candidate, child, compound.getChildShape(i),
             candidate->getWorldTransform() * compound.getChildTransform(i));
      }
    }
    return true;
  }

  ColliderSlot* hit = nullptr;
  const btCollisionObject* object = nullptr;
  // Starts at the ray's end. Later hits must be strictly nearer, so of two at the same fraction
  // the first found stays.
  float fraction = 1.0f;
  btVector3 normal{0, 0, 0};

 private:
  void accept(const btCollisionObject* o, ColliderSlot* slot, float f, const btVector3& n) {
    hit = slot;
    object = o;
    fraction = f;
    normal = n;
    // The same bound as a length: a hit at 0.25 of a 20 m ray gives 5.
    m_lambda_max = f * length_;
  }

  void test(const btCollisionObject* o, ColliderSlot* slot, const btCollisionShape* shape,
            const btTransform& xf) {
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      const btTransform inv = xf.inverse();
      const btVector3 origin = inv * from_;
      // Left unnormalized, so the slab distances below are fractions of the whole ray and compare
      // directly with those of other shapes.
      const btVector3 d = inv.getBasis() * (to_ - from_);
      float tNear = -BT_LARGE_FLOAT, tFar = BT_LARGE_FLOAT, side = 0.0f;
      int axis = -1;
      for (int a = 0; a < 3; ++a) {
        // Parallel to this pair of faces: outside them the ray misses, between them the axis sets
        // no limit. Dividing would give useless values.
        if (std::abs(d[a]) < 1e-12f) {
          if (origin[a] < -half[a] || origin[a] > half[a]) return;
          continue;
        }
        // From origin -5 with d 10 and half 1, the faces are crossed at 0.4 and 0.6. The low face
        // comes first, so the normal points down the axis; a swap means the high face was first.
        float t1 = (-half[a] - origin[a]) / d[a], t2 = (half[a] - origin[a]) / d[a], s = -1.0f;
        if (t1 > t2) {
          std::swap(t1, t2);
          s = 1.0f;
        }
        // The ray is inside the box only once it has entered all the slabs, so the last entry
        // gives the hit and its face.
        if (t1 > tNear) {
          tNear = t1;
          axis = a;
          side = s;
        }
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return;
      }
      // A ray that starts inside a box does not hit it.
      if (axis < 0 || tNear < 0.0f || tNear >= fraction) return;
      btVector3 n(0, 0, 0);
      n[axis] = side;
      accept(o, slot, tNear, xf.getBasis() * n);
      return;
    }
    btCollisionWorld::ClosestRayResultCallback cb(from_, to_);
    cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    // Starting from the best hit so far lets Bullet drop farther ones itself.
    cb.m_closestHitFraction = fraction;
    btTransform rayFrom = btTransform::getIdentity(), rayTo = btTransform::getIdentity();
    rayFrom.setOrigin(from_);
    rayTo.setOrigin(to_);
    btCollisionWorld::rayTestSingle(rayFrom, rayTo, const_cast<btCollisionObject*>(o), shape, xf, cb);
    if (cb.hasHit() && cb.m_closestHitFraction < fraction) {
      btVector3 n = cb.m_hitNormalWorld;
      // A zero normal is kept as it is, since normalizing it would divide by zero.
      if (n.length2() > 0) n.normalize();
      accept(o, slot, cb.m_closestHitFraction, n);
    }
  }

  const Engine& engine_;
  btVector3 from_, to_;
  float length_ = 0.0f;
  std::uint32_t mask_;
  bool triggers_;
  const BodySlot* ignore_;
};

}  // namespace

std::optional<RayResult> Engine::rayCast(const btVector3& from, const btVector3& to, std::uint32_t mask,
                                         bool hitTriggers, const BodySlot* ignore) const {
  if ((to - from).length2() <= 0.0f) return std::nullopt;
  RayWalk walk(*this, from, to, mask, hitTriggers, ignore);
  broadphase_->rayTest(from, to, walk);
  if (!walk.hit) return std::nullopt;
  RayResult result;
  result.fraction = walk.fraction;
  result.object = walk.object;
  result.hit.distance = (to - from).length() * walk.fraction;
  result.hit.point = toGlm(from.lerp(to, walk.fraction));
  result.hit.normal = toGlm(walk.normal);
  result.hit.collider = walk.hit->collider;
  return result;
}

}  // namespace platform::physics_detail
