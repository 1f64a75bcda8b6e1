// The structure pass: which colliders and bodies are in the world, with which owner, shape and layer,
// and plugging them into Bullet.
#include <algorithm>

#include "platform/core/Log.hpp"
#include "platform/physics/PhysicsInternal.hpp"
#include "platform/scene/GameObject.hpp"

namespace platform::physics_detail {

namespace {

// Box shapes keep Bullet's collision margin inside their extents; small boxes get a smaller one.
constexpr float kBoxMargin = 0.04f;
// Bullet adds this margin outside the hull's points, so the solid ends up 0.01 larger on each side
// than its vertices.
constexpr float kHullMargin = 0.01f;

}  // namespace

// Decides membership only and marks what changed. Bodies go first, because a collider accepts an
// owner only if that body's presence is already up to date. Bodies are rebuilt later, in
// applyStructure, from their dirty flags.
void Engine::resolveTopology() {
  topologyDirty_ = false;
  for (auto& bp : bodies_) {
    BodySlot& b = *bp;
    const bool want = !b.rigidbody->isDestroyed() && b.rigidbody->gameObject().activeInHierarchy();
    if (want != b.present) {
      b.present = want;
      b.dirty = true;
    }
  }
  for (auto& cp : colliders_) {
    ColliderSlot& c = *cp;
    Collider& col = *c.collider;
    bool want = !col.isDestroyed() && col.enabled() && col.valid_ && col.gameObject().activeInHierarchy();
    BodySlot* owner = nullptr;
    // A body that is not present is not used as owner, so the collider then counts as ownerless
    // and plugObject makes it static.
    if (want) {
      if (Rigidbody* rb = col.gameObject().getComponentInParent<Rigidbody>();
          rb && rb->slot_ && rb->slot_->present)
        owner = rb->slot_;
    }
    // The flag keeps the error to one line while the refusal lasts. It is cleared once the case no
    // longer holds, so a later refusal is reported again.
    if (want && owner && col.shapeKind() == Collider::ShapeKind::TriangleMesh) {
      if (!c.refusedUnderBody)
        log::error(where(col) + ": a triangle mesh cannot move with a body (make it convex); it is left out");
      c.refusedUnderBody = true;
      want = false;
      owner = nullptr;
    } else {
      c.refusedUnderBody = false;
    }
    const bool trigger = col.isTrigger();
    const int layer = col.gameObject().layer();
    if (!c.dirty && want == c.present && owner == c.owner && trigger == c.trigger && layer == c.layer)
      continue;
    // Both the body losing the collider and the one gaining it must rebuild their compound. This
    // has to happen before setOwner replaces the old owner.
    if (c.owner) c.owner->dirty = true;
    if (owner) owner->dirty = true;
    // Affects only colliders with an object of their own. A solid under a body sits in the
    // compound and leaves it when the dirty owner is unplugged.
    unplugObject(c);
    // A collider leaving the world ends its pairs without exit reports.
    if (c.present && !want) purgePairsOf(c.serial);
    c.present = want;
    c.setOwner(owner);
    c.trigger = trigger;
    c.layer = layer;
    c.dirty = false;
  }
}

// The order matters: take out everything that uses a stale shape, rebuild the shapes, then put
// bodies back, then ownerless colliders. Triggers under a body are not handled by the last loop,
// since addBodyToWorld plugs them.
void Engine::applyStructure() {
  // Cleared first, because plugBody may set it again to ask for another pass.
  structurePending_ = false;
  if (topologyDirty_) resolveTopology();
  for (auto& c : colliders_) {
    if (!c->present || !c->shapeDirty) continue;
    if (c->owner) c->owner->dirty = true;
    unplugObject(*c);
  }
  // Bodies to rebuild leave the world first, so no Bullet object holds a shape that is rebuilt.
  for (auto& b : bodies_)
    if (b->dirty) unplugBody(*b);
  for (auto& c : colliders_)
    if (c->present && c->shapeDirty) buildShape(*c);
  for (auto& b : bodies_)
    if (b->dirty) plugBody(*b);
  for (auto& c : colliders_)
    if (c->present && !c->owner && !c->objectInWorld) plugObject(*c);
}

void Engine::buildShape(ColliderSlot& c) {
  // The shape goes before the mesh because a triangle mesh shape points into the mesh data.
  c.shape.reset();
  c.mesh.reset();
  c.shapeDirty = false;
  const Collider& col = *c.collider;
  const glm::vec3 lossy = col.transform().lossyScale();
  const glm::vec3 scale = glm::abs(lossy);
  // Keeps the signed scale, while the sizes below use absolute values: a box of size 1 at scale -2
  // gets a half extent of 1.
  c.shapeScale = lossy;
  switch (col.shapeKind()) {
    case Collider::ShapeKind::Box: {
      const glm::vec3 half = static_cast<const BoxCollider&>(col).size() * scale * 0.5f;
      auto box = std::make_unique<btBoxShape>(toBullet(half));
      // With a smallest half extent of 0.05 the margin is 0.01; from 0.2 upwards it is the full
      // 0.04.
      box->setMargin(std::min(kBoxMargin, 0.2f * std::min({half.x, half.y, half.z})));
      c.shape = std::move(box);
      break;
    }
    case Collider::ShapeKind::Sphere: {
      // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1, 3, 2)
      // gives 1.5.
      const float r =
          static_cast<const SphereCollider&>(col).radius() * std::max({scale.x, scale.y, scale.z});
      c.shape = std::make_unique<btSphereShape>(r);
      break;
    }
    case Collider::ShapeKind::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(col);
      const int axis = static_cast<int>(cap.direction());
      const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
      const float r = cap.radius() * across;
      // Bullet wants the length between the cap centres, not the full height. At scale 1, height 2
      // and radius 0.5 give 1; height 0.6 would give -0.4 and is clamped to 0, leaving a ball 1
      // high.
      const float cylinder = std::max(0.0f, cap.height() * scale[axis] - 2.0f * r);
      if (axis == 0)
        c.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      else if (axis == 2)
        c.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      else
        c.shape = std::make_unique<btCapsuleShape>(r, cylinder);
      break;
    }
    case Collider::ShapeKind::ConvexHull: {
      auto hull = std::make_unique<btConvexHullShape>();
      // Passing false puts off the bounds update for each point; recalcLocalAabb does it once
      // after the loop.
      for (const glm::vec3& v : static_cast<const MeshCollider&>(col).vertices())
        hull->addPoint(toBullet(v * scale), false);
      hull->recalcLocalAabb();
      hull->optimizeConvexHull();
      hull->setMargin(kHullMargin);
      c.shape = std::move(hull);
      break;
    }
    case Collider::ShapeKind::TriangleMesh: {
      const auto& mc = static_cast<const MeshCollider&>(col);
      c.mesh = std::make_unique<btTriangleMesh>(true, false);
      const auto& v = mc.vertices();
      const auto& idx = mc.indices();
      // Indices left over after the last full triple are ignored: 7 indices make 2 triangles.
      for (std::size_t i = 0; i + 2 < idx.size(); i += 3)
        c.mesh->addTriangle(toBullet(v[idx[i]] * scale), toBullet(v[idx[i + 1]] * scale),
                            toBullet(v[idx[i + 2]] * scale), false);
      // The shape reads its triangles from c.mesh and does not own it, so the slot must keep the
      // mesh for as long as the shape.
      c.shape = std::make_unique<btBvhTriangleMeshShape>(c.mesh.get(), true);
      break;
    }
  }
  c.shape->setUserPointer(&c);
}

// A Bullet body's origin is its centre of mass. An unrotated object at (10, 0, 0) with scale 2 and
// centre of mass (0, 1, 0) gives the origin (10, 2, 0).
btTransform Engine::bodyFrameOf(const BodySlot& body) const {
  const Transform::Pose pose = body.transform->worldPose();
  const glm::vec3 origin = pose.position + pose.rotation * (body.rigidbody->centerOfMass() * pose.scale);
  return btTransform(toBullet(pose.rotation), toBullet(origin));
}

// Expresses the collider relative to the frame of bodyFrameOf, so both must compute the same
// origin. With that origin at (10, 2, 0) and no rotation, a collider centre at (10, 3, 0) becomes
// (0, 1, 0). Scale is left out because buildShape has already put it into the shape.
btTransform Engine::colliderFrameInBody(const ColliderSlot& c, const BodySlot& body) const {
  const Transform::Pose pb = body.transform->worldPose();
  const Transform& ct = *c.transform;
  const glm::quat qb = pb.rotation;
  const glm::vec3 origin = pb.position + qb * (body.rigidbody->centerOfMass() * pb.scale);
  const glm::quat inv = glm::inverse(qb);
  const glm::vec3 centre = ct.transformPoint(c.collider->center());
  return btTransform(toBullet(glm::normalize(inv * ct.rotation())), toBullet(inv * (centre - origin)));
}

void Engine::configureBody(BodySlot& b) {
  const Rigidbody& rb = *b.rigidbody;
  btRigidBody& body = *b.body;
  const bool kinematic = rb.isKinematic();
  int flags = body.getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (kinematic) {
    // A zero mass marks the body static in Bullet; the kinematic flag set after it wins.
    body.setMassProps(0.0f, btVector3(0, 0, 0));
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
  } else {
    btVector3 inertia(0, 0, 0);
    // The compound is empty when the body has only triggers. The fallback is 0.4 * mass * 0.5 *
    // 0.5, so a mass of 2 gives 0.2 on each axis.
    if (b.compound->getNumChildShapes() > 0)
      b.compound->calculateLocalInertia(rb.mass(), inertia);
    else
      inertia.setValue(0.1f * rb.mass(), 0.1f * rb.mass(), 0.1f * rb.mass());  // a ball of 0.5 m
    body.setMassProps(rb.mass(), inertia);
  }
  body.setCollisionFlags(flags);
  body.updateInertiaTensor();
  body.setDamping(rb.linearDamping(), rb.angularDamping());
  body.setAngularFactor(rb.freezeRotation() ? 0.0f : 1.0f);
  if (rb.useGravity() && !kinematic) {
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    // Bullet turns this acceleration into a force using the body's mass, so setMassProps has to
    // come first.
    body.setGravity(world_->getGravity());
  } else {
    // Without this flag Bullet would give a dynamic body the world's gravity again when it is
    // added.
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
  body.forceActivationState(DISABLE_DEACTIVATION);
  b.proxy.kind = kinematic ? OwnerKind::Kinematic : OwnerKind::Dynamic;
  // Trigger objects carry their own copy of the kind, which must follow when settings change
  // without a new plug.
  for (ColliderSlot* t : b.triggers) t->proxy.kind = b.proxy.kind;
}

void Engine::addBodyToWorld(BodySlot& b) {
  if (b.inWorld) return;
  // A group and mask of -1 let every pair through Bullet's own mask test; the layer bits travel in
  // the proxy instead.
  world_->addRigidBody(b.body.get(), -1, -1);
  // Must be set before the triggers are plugged, since plugObject refuses a collider whose owner
  // is not in the world.
  b.inWorld = true;
  for (ColliderSlot* t : b.triggers) plugObject(*t);
}

void Engine::removeBodyFromWorld(BodySlot& b) {
  if (!b.inWorld) return;
  for (ColliderSlot* t : b.triggers) unplugObject(*t);
  world_->removeRigidBody(b.body.get());
  b.inWorld = false;
}

void Engine::unplugBody(BodySlot& b) {
  removeBodyFromWorld(b);
  // The compound holds plain pointers to the shapes, so it must be emptied before buildShape frees
  // any. Going from the end means that no remaining child changes its index.
  for (int i = b.compound->getNumChildShapes() - 1; i >= 0; --i) b.compound->removeChildShapeByIndex(i);
  for (ColliderSlot* s : b.solids) s->childIndex = -1;
}

// Expects unplugBody to have run: the child indices below are right only if the compound starts
// out empty. An absent body ends here with empty lists.
void Engine::plugBody(BodySlot& b) {
  b.dirty = false;
  b.poseDirty = false;  // placed from its object below
  b.solids.clear();
  b.triggers.clear();
  if (!b.present) return;
  Rigidbody& rb = *b.rigidbody;
  for (auto& c : colliders_)
    if (c->present && c->owner == &b && c->shape) (c->trigger ? b.triggers : b.solids).push_back(c.get());
  if (b.solids.empty() && b.triggers.empty()) {
    if (!b.warnedNoCollider) log::error(where(rb) + " has no collider: it stays out of the physics world");
    b.warnedNoCollider = true;
    return;
  }
  b.warnedNoCollider = false;
  const btTransform frame = bodyFrameOf(b);
  if (!finite(toGlm(frame.getOrigin())) || !finite(toGlm(frame.getRotation()))) {
    if (!b.warnedBadPose)
      log::error(where(rb) + ": its object's pose is not finite; it stays out of the physics world");
    b.warnedBadPose = true;
    b.dirty = structurePending_ = true;  // tried again at the next pass
    return;
  }
  b.warnedBadPose = false;
  std::uint32_t layers = 0;
  for (std::size_t i = 0; i < b.solids.size(); ++i) {
    ColliderSlot& c = *b.solids[i];
    c.local = colliderFrameInBody(c, b);
    c.childIndex = static_cast<int>(i);
    b.compound->addChildShape(c.local, c.shape.get());
    layers |= layerBit(c.layer);
  }
  // Triggers stay out of the compound because the no-response flag applies to a whole object and
  // would switch off the solids too. Each gets its own object, placed through this local frame.
  for (ColliderSlot* t : b.triggers) {
    t->local = colliderFrameInBody(*t, b);
    t->childIndex = -1;
  }
  b.proxy.trigger = false;
  b.proxy.single = nullptr;
  b.proxy.layerBits = layers;
  b.proxy.collidesWith = collidesWithBits(layers);
  // Comes after the compound is filled, because the inertia is computed from its children.
  configureBody(b);
  b.body->setWorldTransform(frame);
  b.body->setInterpolationWorldTransform(frame);
  addBodyToWorld(b);
}

// Does nothing for a collider already in the world, or for one whose owner is still out;
// addBodyToWorld calls again for the owner's triggers.
void Engine::plugObject(ColliderSlot& c) {
  if (c.objectInWorld || !c.shape || !c.present) return;
  if (c.owner && !c.owner->inWorld) return;
  if (!c.object) c.object = std::make_unique<btCollisionObject>();
  btCollisionObject& obj = *c.object;
  obj.setCollisionShape(c.shape.get());
  obj.setUserPointer(&c.proxy);
  c.proxy.single = &c;
  c.proxy.trigger = c.trigger;
  c.proxy.layerBits = layerBit(c.layer);
  c.proxy.collidesWith = row(c.layer);
  int flags = c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
  if (c.owner) {
    c.proxy.kind = c.owner->proxy.kind;
    c.proxy.body = c.owner;
    // Kinematic, because the object is placed from its body's pose and not moved by the
    // simulation.
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    obj.setWorldTransform(c.owner->body->getWorldTransform() * c.local);
    obj.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    const Transform& t = c.collider->transform();
    const glm::vec3 centre = t.transformPoint(c.collider->center());
    const glm::quat q = t.rotation();
    if (!finite(centre) || !finite(q)) {
      log::error(where(*c.collider) + ": its object's pose is not finite; it is left out");
      // Makes resolveTopology process this collider again even if nothing else about it has
      // changed.
      c.dirty = true;
      topologyDirty_ = true;
      return;
    }
    c.proxy.kind = OwnerKind::Static;
    c.proxy.body = nullptr;
    flags |= btCollisionObject::CF_STATIC_OBJECT;
    obj.setWorldTransform(btTransform(toBullet(q), toBullet(centre)));
    obj.forceActivationState(ISLAND_SLEEPING);
  }
  obj.setCollisionFlags(flags);
  world_->addCollisionObject(&obj, -1, -1);
  c.objectInWorld = true;
}

// The collision object is kept for the next plugObject, which sets its shape, flags and pose anew.
void Engine::unplugObject(ColliderSlot& c) {
  if (!c.objectInWorld) return;
  world_->removeCollisionObject(c.object.get());
  c.objectInWorld = false;
}

// A body outside the world needs nothing here, since plugBody configures it before adding it.
void Engine::applyBodySettings(BodySlot& b) {
  if (b.inWorld) configureBody(b);
}

void Engine::applyMotionType(BodySlot& b) {
  btRigidBody& body = *b.body;
  if (!b.inWorld) {
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    return;
  }
  // Out and in again, so that the pairs it is part of are judged anew under the new motion type.
  removeBodyFromWorld(b);
  configureBody(b);
  body.setLinearVelocity(btVector3(0, 0, 0));
  body.setAngularVelocity(btVector3(0, 0, 0));
  body.clearForces();
  // Starts interpolation from the current pose, so nothing of the earlier motion is blended in.
  body.setInterpolationWorldTransform(body.getWorldTransform());
  addBodyToWorld(b);
}

}  // namespace platform::physics_detail
