#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btConvexPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <span>
#include <tuple>

#include "platform/core/Log.hpp"
#include "platform/physics/PhysicsInternal.hpp"
#include "platform/scene/GameObject.hpp"

namespace platform::physics_detail {

glm::vec3 toGlm(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
btVector3 toBullet(const glm::vec3& v) {
  return {v.x, v.y, v.z};
}
glm::quat toGlm(const btQuaternion& q) {
  return glm::quat(q.w(), q.x(), q.y(), q.z());
}
btQuaternion toBullet(const glm::quat& q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}

namespace {

// A solid pair counts as touching within this gap (Bullet keeps contact points a little before and
// after the shapes meet); a trigger pair only while the shapes overlap.
constexpr float kContactSlop = 0.005f;
// Box shapes keep Bullet's collision margin inside their extents; small boxes get a smaller one.
constexpr float kBoxMargin = 0.04f;
constexpr float kHullMargin = 0.01f;

bool finite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool finite(const btMatrix3x3& m) {
  for (int r = 0; r < 3; ++r)
    if (!std::isfinite(m[r].x()) || !std::isfinite(m[r].y()) || !std::isfinite(m[r].z())) return false;
  return true;
}
bool finite(const glm::quat& q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// Children of compound shapes meet only when their own layers collide.
bool childPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
  const auto* a = static_cast<const ColliderSlot*>(s0->getUserPointer());
  const auto* b = static_cast<const ColliderSlot*>(s1->getUserPointer());
  if (!a || !b) return true;
  return a->engine->layersCollide(a->layer, b->layer);
}

const ProxyInfo* proxyOf(const btCollisionObject* object) {
  return object ? static_cast<const ProxyInfo*>(object->getUserPointer()) : nullptr;
}

std::string where(const Component& c) {
  return c.kindName() + " on " + c.gameObject().name();
}

// A trigger pair asks only whether its shapes overlap. Once GJK finds the two cores interpenetrating
// they do; how deep and along which direction (the expanding-polytope search, by far the dearest part of
// a convex pair: a seated driver's capsule inside the car's boxes took two thirds of every step) is never
// read. This solver answers "overlapping by a millimetre", between the two shapes' origins.
class OverlapOnlyDepth final : public btConvexPenetrationDepthSolver {
 public:
  bool calcPenDepth(btSimplexSolverInterface&, const btConvexShape*, const btConvexShape*,
                    const btTransform& a, const btTransform& b, btVector3& v, btVector3& onA, btVector3& onB,
                    btIDebugDraw*) override {
    constexpr btScalar kDepth = 0.001f;
    btVector3 dir = b.getOrigin() - a.getOrigin();
    dir = dir.length2() > SIMD_EPSILON ? dir.normalized() : btVector3(0, 1, 0);
    onB = (a.getOrigin() + b.getOrigin()) * 0.5f;
    onA = onB + dir * kDepth;
    v = dir;
    return true;
  }
};

}  // namespace

// Pairs with a trigger in them that would go to the general convex algorithm get the same algorithm
// with the overlap-only depth; every other pair is dispatched as Bullet's configuration says.
class TriggerAwareDispatcher final : public btCollisionDispatcher {
 public:
  explicit TriggerAwareDispatcher(btDefaultCollisionConfiguration* config)
      : btCollisionDispatcher(config),
        convex_(config->getCollisionAlgorithmCreateFunc(CONVEX_HULL_SHAPE_PROXYTYPE,
                                                        CONVEX_HULL_SHAPE_PROXYTYPE)),
        triggerConvex_(&overlapOnly_) {}

  btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                      btPersistentManifold* shared, ebtDispatcherQueryType type) override {
    if (type == BT_CONTACT_POINT_ALGORITHMS &&
        (!a->getCollisionObject()->hasContactResponse() || !b->getCollisionObject()->hasContactResponse()) &&
        m_doubleDispatchContactPoints[a->getCollisionShape()->getShapeType()]
                                     [b->getCollisionShape()->getShapeType()] == convex_) {
      btCollisionAlgorithmConstructionInfo info;
      info.m_dispatcher1 = this;
      info.m_manifold = shared;
      return triggerConvex_.CreateCollisionAlgorithm(info, a, b);
    }
    return btCollisionDispatcher::findAlgorithm(a, b, shared, type);
  }

 private:
  btCollisionAlgorithmCreateFunc* convex_;
  OverlapOnlyDepth overlapOnly_;
  btConvexConvexAlgorithm::CreateFunc triggerConvex_;
};

// ---------------------------------------------------------------- pair filter

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  const ProxyInfo* pa = proxyOf(static_cast<const btCollisionObject*>(a->m_clientObject));
  const ProxyInfo* pb = proxyOf(static_cast<const btCollisionObject*>(b->m_clientObject));
  if (!pa || !pb) return false;
  if (pa->body && pa->body == pb->body) return false;
  if ((pa->collidesWith & pb->layerBits) == 0) return false;  // the matrix is symmetric
  if (pa->trigger || pb->trigger) return pa->kind != OwnerKind::Static || pb->kind != OwnerKind::Static;
  if (pa->kind == OwnerKind::Dynamic || pb->kind == OwnerKind::Dynamic) return true;
  return engine_.kinematicContacts() && (pa->kind != OwnerKind::Static || pb->kind != OwnerKind::Static);
}

// ---------------------------------------------------------------- engine

Engine::Engine() {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<TriggerAwareDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                     config_.get());
  world_->setGravity(btVector3(0.0f, -9.81f, 0.0f));
  // Static objects sleep and are re-bounded only when they move (see syncStatics).
  world_->setForceUpdateAllAabbs(false);
  filter_ = std::make_unique<PairFilter>(*this);
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  // Actions (the vehicle) act before the step, so that their impulses and gravity meet in the same
  // solve and a car at rest reads a speed of zero.
  world_->setInternalTickCallback(&Engine::runActions, this, true);
  matrix_.fill(kAllLayers);
  // Bullet's hook for compound children is process-wide; ours is stateless (it reads the shapes' slots).
  gCompoundChildShapePairCallback = &childPairAllowed;
  gCompoundCompoundChildShapePairCallback = &childPairAllowed;
}

Engine::~Engine() {
  // Everything leaves the Bullet world before the objects and then the world are freed.
  for (auto& b : bodies_) unplugBody(*b);
  for (auto& c : colliders_) unplugObject(*c);
  reports_.clear();
  colliders_.clear();
  bodies_.clear();
  world_.reset();
  filter_.reset();
  solver_.reset();
  broadphase_.reset();
  dispatcher_.reset();
  config_.reset();
}

ColliderSlot* Engine::addCollider(Collider& collider) {
  auto slot = std::make_unique<ColliderSlot>();
  slot->collider = &collider;
  slot->gameObject = &collider.gameObject();
  slot->transform = &collider.transform();
  slot->engine = this;
  slot->serial = nextSerial_++;
  if (!scene_) scene_ = &collider.gameObject().world();
  collider.gameObject().trackChanges();
  colliders_.push_back(std::move(slot));
  topologyDirty_ = true;
  return colliders_.back().get();
}

void Engine::removeCollider(ColliderSlot* slot) {
  if (BodySlot* owner = slot->owner) {
    // Its shape leaves the compound now; the body is rebuilt without it at the next pass.
    unplugBody(*owner);
    std::erase(owner->solids, slot);
    std::erase(owner->triggers, slot);
    owner->dirty = true;
  }
  unplugObject(*slot);
  purgePairsOf(slot->serial);
  if (slot->poseDirty) std::erase(moved_, slot);
  slot->gameObject->untrackChanges();
  for (Report& r : reports_)
    if (r.a == slot || r.b == slot) r.cancelled = true;
  std::erase_if(colliders_, [&](const auto& c) { return c.get() == slot; });
  topologyDirty_ = true;
}

BodySlot* Engine::addBody(Rigidbody& rigidbody) {
  auto slot = std::make_unique<BodySlot>();
  slot->rigidbody = &rigidbody;
  slot->gameObject = &rigidbody.gameObject();
  slot->transform = &rigidbody.transform();
  slot->serial = nextSerial_++;
  if (!scene_) scene_ = &rigidbody.gameObject().world();
  rigidbody.gameObject().trackChanges();
  slot->compound = std::make_unique<btCompoundShape>(true, 0);
  btRigidBody::btRigidBodyConstructionInfo info(rigidbody.mass(), nullptr, slot->compound.get(),
                                                btVector3(0, 0, 0));
  slot->body = std::make_unique<btRigidBody>(info);
  slot->proxy.body = slot.get();
  slot->body->setUserPointer(&slot->proxy);
  // Bodies never sleep: trigger stays go on for a body at rest, and runs repeat exactly.
  slot->body->forceActivationState(DISABLE_DEACTIVATION);
  bodies_.push_back(std::move(slot));
  topologyDirty_ = true;
  return bodies_.back().get();
}

void Engine::removeBody(BodySlot* slot) {
  unplugBody(*slot);
  slot->actions.clear();
  slot->gameObject->untrackChanges();
  for (auto& c : colliders_) {
    if (c->owner != slot) continue;
    unplugObject(*c);
    c->setOwner(nullptr);
    c->dirty = true;
  }
  std::erase_if(bodies_, [&](const auto& b) { return b.get() == slot; });
  topologyDirty_ = true;
}

void Engine::colliderChanged(ColliderSlot& slot, bool shape) {
  slot.dirty = true;
  structurePending_ = true;
  if (shape) slot.shapeDirty = true;
  topologyDirty_ = true;
}

void Engine::colliderMoved(ColliderSlot& slot) {
  markMoved(slot);
}

void Engine::markMoved(ColliderSlot& c) {
  if (c.poseDirty) return;
  c.poseDirty = true;
  moved_.push_back(&c);
}

void Engine::bodyChanged(BodySlot& slot) {
  slot.dirty = true;
  structurePending_ = true;
  topologyDirty_ = true;
}

std::uint32_t Engine::collidesWithBits(std::uint32_t layerBits) const {
  std::uint32_t bits = 0;
  for (int l = 0; l < kLayerCount; ++l)
    if (layerBits & (1u << l)) bits |= matrix_[static_cast<std::size_t>(l)];
  return bits;
}

void Engine::setLayerCollision(int a, int b, bool collide) {
  auto set = [&](int row, int column) {
    auto& bits = matrix_[static_cast<std::size_t>(row)];
    bits = collide ? (bits | (1u << column)) : (bits & ~(1u << column));
  };
  set(a, b);
  set(b, a);
  // Existing pairs were admitted under the old matrix: everything is plugged in again.
  for (auto& c : colliders_) c->dirty = true;
  for (auto& body : bodies_) body->dirty = true;
  topologyDirty_ = true;
}

void Engine::setKinematicContacts(bool on) {
  if (on == kinematicContacts_) return;
  kinematicContacts_ = on;
  for (auto& c : colliders_) c->dirty = true;
  for (auto& body : bodies_) body->dirty = true;
  topologyDirty_ = true;
}

void Engine::setGravity(const btVector3& g) {
  world_->setGravity(g);
  for (auto& b : bodies_)
    if (b->rigidbody->useGravity() && !b->rigidbody->isKinematic()) b->body->setGravity(g);
}

void Engine::attachAction(BodySlot& body, btActionInterface* action) {
  body.actions.push_back(action);
}

void Engine::detachAction(btActionInterface* action) {
  for (auto& b : bodies_) std::erase(b->actions, action);
}

void Engine::runActions(btDynamicsWorld* world, btScalar dt) {
  auto* engine = static_cast<Engine*>(world->getWorldUserInfo());
  for (auto& b : engine->bodies_)
    if (b->inWorld)
      for (btActionInterface* a : b->actions) a->updateAction(world, dt);
}

Rigidbody* Engine::ownerOf(const Collider& collider) {
  const ColliderSlot* slot = collider.slot_;
  return slot && slot->owner ? slot->owner->rigidbody : nullptr;
}

ColliderSlot* Engine::colliderOf(const ProxyInfo& info, int childIndex) const {
  if (info.single) return info.single;
  if (!info.body || childIndex < 0 || childIndex >= static_cast<int>(info.body->solids.size()))
    return nullptr;
  return info.body->solids[static_cast<std::size_t>(childIndex)];
}

void Engine::purgePairsOf(std::uint64_t serial) {
  std::erase_if(pairs_, [&](const Pair& p) { return p.key.a == serial || p.key.b == serial; });
  pairsFollowLastRaw_ = false;
}

// ---------------------------------------------------------------- structure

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
    if (want) {
      if (Rigidbody* rb = col.gameObject().getComponentInParent<Rigidbody>();
          rb && rb->slot_ && rb->slot_->present)
        owner = rb->slot_;
    }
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
    if (c.owner) c.owner->dirty = true;
    if (owner) owner->dirty = true;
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

void Engine::sync() {
  takeChanges();
  // Placing what moved can find a collider whose scale changed, which needs one more structure pass.
  for (int pass = 0; pass < 2; ++pass) {
    if (topologyDirty_ || structurePending_) applyStructure();
    if (!placeMoved()) break;
  }
  placeRidingTriggers();
}

void Engine::applyStructure() {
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
  c.shape.reset();
  c.mesh.reset();
  c.shapeDirty = false;
  const Collider& col = *c.collider;
  const glm::vec3 lossy = col.transform().lossyScale();
  const glm::vec3 scale = glm::abs(lossy);
  c.shapeScale = lossy;
  switch (col.shapeKind()) {
    case Collider::ShapeKind::Box: {
      const glm::vec3 half = static_cast<const BoxCollider&>(col).size() * scale * 0.5f;
      auto box = std::make_unique<btBoxShape>(toBullet(half));
      box->setMargin(std::min(kBoxMargin, 0.2f * std::min({half.x, half.y, half.z})));
      c.shape = std::move(box);
      break;
    }
    case Collider::ShapeKind::Sphere: {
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
      for (std::size_t i = 0; i + 2 < idx.size(); i += 3)
        c.mesh->addTriangle(toBullet(v[idx[i]] * scale), toBullet(v[idx[i + 1]] * scale),
                            toBullet(v[idx[i + 2]] * scale), false);
      c.shape = std::make_unique<btBvhTriangleMeshShape>(c.mesh.get(), true);
      break;
    }
  }
  c.shape->setUserPointer(&c);
}

btTransform Engine::bodyFrameOf(const BodySlot& body) const {
  const Transform::Pose pose = body.transform->worldPose();
  const glm::vec3 origin = pose.position + pose.rotation * (body.rigidbody->centerOfMass() * pose.scale);
  return btTransform(toBullet(pose.rotation), toBullet(origin));
}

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
    body.setGravity(world_->getGravity());
  } else {
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
  body.forceActivationState(DISABLE_DEACTIVATION);
  b.proxy.kind = kinematic ? OwnerKind::Kinematic : OwnerKind::Dynamic;
  for (ColliderSlot* t : b.triggers) t->proxy.kind = b.proxy.kind;
}

void Engine::addBodyToWorld(BodySlot& b) {
  if (b.inWorld) return;
  world_->addRigidBody(b.body.get(), -1, -1);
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
  for (int i = b.compound->getNumChildShapes() - 1; i >= 0; --i) b.compound->removeChildShapeByIndex(i);
  for (ColliderSlot* s : b.solids) s->childIndex = -1;
}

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
  for (ColliderSlot* t : b.triggers) {
    t->local = colliderFrameInBody(*t, b);
    t->childIndex = -1;
  }
  b.proxy.trigger = false;
  b.proxy.single = nullptr;
  b.proxy.layerBits = layers;
  b.proxy.collidesWith = collidesWithBits(layers);
  configureBody(b);
  b.body->setWorldTransform(frame);
  b.body->setInterpolationWorldTransform(frame);
  addBodyToWorld(b);
}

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
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    obj.setWorldTransform(c.owner->body->getWorldTransform() * c.local);
    obj.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    const Transform& t = c.collider->transform();
    const glm::vec3 centre = t.transformPoint(c.collider->center());
    const glm::quat q = t.rotation();
    if (!finite(centre) || !finite(q)) {
      log::error(where(*c.collider) + ": its object's pose is not finite; it is left out");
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

void Engine::unplugObject(ColliderSlot& c) {
  if (!c.objectInWorld) return;
  world_->removeCollisionObject(c.object.get());
  c.objectInWorld = false;
}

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
  body.setInterpolationWorldTransform(body.getWorldTransform());
  addBodyToWorld(b);
}

// ---------------------------------------------------------------- poses

void Engine::takeChanges() {
  if (!scene_) return;
  scene_->takeChanges(changes_);
  for (const World::ObjectChange& change : changes_) {
    if (change.what & GameObject::kStructureChanged) topologyDirty_ = true;
    if (change.what & GameObject::kPoseChanged) {
      const Transform& moved = change.object->transform();
      followMove(moved, moved);
    }
  }
}

namespace {

// Whether `moved` lies on the chain from a collider's transform up to (not including) its body's:
// then the collider's frame in its body changed.
bool between(const Transform& moved, const Transform& collider, const Transform& body) {
  for (const Transform* t = &collider; t && t != &body; t = t->parent())
    if (t == &moved) return true;
  return false;
}

}  // namespace

void Engine::followMove(const Transform& moved, const Transform& at) {
  const GameObject& object = at.gameObject();
  if (object.trackedHere() > 0) {
    for (const auto& component : object.components()) {
      if (auto* collider = dynamic_cast<Collider*>(component.get())) {
        ColliderSlot* c = collider->slot_;
        // A body's collider moves with its body; only a move between the two changes its frame there.
        if (c && (!c->owner || between(moved, *c->transform, *c->owner->transform))) markMoved(*c);
      } else if (auto* rigidbody = dynamic_cast<Rigidbody*>(component.get())) {
        BodySlot* b = rigidbody->slot_;
        if (b && !(b->writtenBack && &moved == b->transform)) b->poseDirty = true;
      }
    }
  }
  for (const Transform* child : at.children())
    if (child->gameObject().trackedBelow() > 0) followMove(moved, *child);
}

void Engine::placeBody(BodySlot& b) {
  const btTransform frame = bodyFrameOf(b);
  // What Bullet is handed is checked as it is, the basis itself.
  if (finite(toGlm(frame.getOrigin())) && finite(frame.getBasis())) {
    b.body->setWorldTransform(frame);
    b.body->setInterpolationWorldTransform(frame);
    b.warnedBadPose = false;
  } else if (!b.warnedBadPose) {
    log::error(where(*b.rigidbody) + ": its object's pose is not finite; the body keeps its last pose");
    b.warnedBadPose = true;
  }
}

bool Engine::placeMoved() {
  for (auto& bp : bodies_) {
    BodySlot& b = *bp;
    if (!b.poseDirty) continue;
    b.poseDirty = false;
    if (b.inWorld) placeBody(b);
  }
  bool rebuild = false;
  for (ColliderSlot* c : moved_) {
    c->poseDirty = false;
    // One not in the world yet is placed when it is plugged in.
    if (!c->present || (c->owner ? !c->owner->inWorld : !c->objectInWorld)) continue;
    if (c->transform->lossyScale() != c->shapeScale) {
      c->shapeDirty = true;
      structurePending_ = rebuild = true;
      continue;
    }
    if (!c->owner) {
      placeStatic(*c);
      continue;
    }
    c->local = colliderFrameInBody(*c, *c->owner);
    if (!c->trigger && c->childIndex >= 0)
      c->owner->compound->updateChildTransform(c->childIndex, c->local, true);
  }
  moved_.clear();
  return rebuild;
}

void Engine::placeRidingTriggers() {
  for (auto& b : bodies_) {
    if (!b->inWorld) continue;
    for (ColliderSlot* t : b->triggers)
      if (t->objectInWorld)
        t->object->setWorldTransform(composeFrames(b->body->getWorldTransform(), t->local));
  }
}

void Engine::placeStatic(ColliderSlot& c) {
  const Transform& t = *c.transform;
  const glm::vec3 centre = t.transformPoint(c.collider->center());
  const glm::quat q = t.rotation();
  if (!finite(centre) || !finite(q)) {
    log::error(where(*c.collider) + ": its object's pose is not finite; the collider keeps its last pose");
    return;
  }
  c.object->setWorldTransform(btTransform(toBullet(q), toBullet(centre)));
  world_->updateSingleAabb(c.object.get());
}

void Engine::writeBackPoses() {
  for (auto& bp : bodies_) {
    BodySlot& b = *bp;
    if (!b.inWorld || b.proxy.kind != OwnerKind::Dynamic) continue;
    const btTransform& w = b.body->getWorldTransform();
    const glm::quat q = glm::normalize(toGlm(w.getRotation()));
    Transform& t = *b.transform;
    const glm::vec3 position = toGlm(w.getOrigin()) - q * (b.rigidbody->centerOfMass() * t.lossyScale());
    if (!finite(position) || !finite(q)) continue;
    b.writtenBack = true;
    t.setPositionAndRotation(position, q);
  }
}

// ---------------------------------------------------------------- stepping and reports

void Engine::step(float dt) {
  // No sub-steps: exactly one step of dt, the frame loop's fixed step.
  if (timeSteps_) {
    const auto started = std::chrono::steady_clock::now();
    world_->stepSimulation(dt, 0);
    solverSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  } else {
    world_->stepSimulation(dt, 0);
  }
  ++steps_;
  writeBackPoses();
  // The write-back's own changes: what rides below a body that moved (a body of its own) follows it;
  // the bodies themselves are where Bullet put them.
  takeChanges();
  for (auto& b : bodies_) b->writtenBack = false;
  gatherReports();
}

void Engine::report(Report::Type type, const Pair& pair, std::uint32_t firstContact,
                    std::uint32_t contactCount) {
  reports_.push_back({type, false, firstContact, contactCount, pair.a, pair.b});
}

void Engine::gatherReports() {
  // This step's findings are written over the last step's, noting whether any entry differs.
  std::size_t found = 0;
  bool same = pairsFollowLastRaw_;
  const auto find = [&](const PairKey& key, ColliderSlot* a, ColliderSlot* b, const btManifoldPoint* point,
                        bool flip) {
    const auto order = static_cast<std::uint32_t>(found);
    if (found == raw_.size()) {
      raw_.push_back({key, a, b, point, order, flip});
      same = false;
    } else {
      // The same pair at the same place has the same colliders and order; only a point can be new.
      RawContact& entry = raw_[found];
      if (entry.key == key) {
        entry.point = point;
        entry.flip = flip;
      } else {
        entry = {key, a, b, point, order, flip};
        same = false;
      }
    }
    ++found;
  };
  const int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const ProxyInfo* p0 = proxyOf(m->getBody0());
    const ProxyInfo* p1 = proxyOf(m->getBody1());
    if (!p0 || !p1) continue;
    const bool trigger = p0->trigger || p1->trigger;
    const bool onePair = p0->single && p1->single;
    const float limit = trigger ? 0.0f : kContactSlop;
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      if (pt.getDistance() > limit) continue;
      // A body's compound names its child shapes in each point.
      ColliderSlot* c0 = colliderOf(*p0, pt.m_index0);
      ColliderSlot* c1 = colliderOf(*p1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      const bool flip = !(c0->serial < c1->serial);
      ColliderSlot* a = flip ? c1 : c0;
      ColliderSlot* b = flip ? c0 : c1;
      const PairKey key{a->serial, b->serial, trigger};
      if (trigger) {
        // An overlap needs no points: one entry per pair of colliders is enough. Between two one-collider
        // objects every point belongs to the same pair, so it is settled by its first overlapping point.
        if (found == 0 || raw_[found - 1].key != key) find(key, a, b, nullptr, flip);
        if (onePair) break;
        continue;
      }
      // The point itself is worked out only if the pair is new (an enter is the one report that has points).
      find(key, a, b, &pt, flip);
    }
  }
  if (found != raw_.size()) {
    raw_.resize(found);
    same = false;
  }
  // Most steps find the same pairs as the last, in the same order: then every pair is known, none ended,
  // and the touching pairs stay as they are; only the trigger stays are reported.
  if (same) {
    for (const Pair& p : pairs_)
      if (p.key.trigger) report(Report::Type::TriggerStay, p);
    return;
  }
  reportChangedPairs();
}

void Engine::reportChangedPairs() {
  pairsFollowLastRaw_ = true;
  // Points keep Bullet's order within a pair (std::stable_sort would allocate in every step); raw_ keeps
  // Bullet's order for the next step's comparison.
  const auto byPairThenOrder = [](const RawContact& x, const RawContact& y) {
    return std::tie(x.key.a, x.key.b, x.key.trigger, x.order) <
           std::tie(y.key.a, y.key.b, y.key.trigger, y.order);
  };
  sorted_.assign(raw_.begin(), raw_.end());
  if (!std::ranges::is_sorted(sorted_, byPairThenOrder)) std::ranges::sort(sorted_, byPairThenOrder);

  nextPairs_.clear();
  std::size_t old = 0;
  auto exitOld = [&](const Pair& p) {
    report(p.key.trigger ? Report::Type::TriggerExit : Report::Type::CollisionExit, p);
  };
  for (std::size_t i = 0; i < sorted_.size();) {
    std::size_t end = i + 1;
    while (end < sorted_.size() && sorted_[end].key == sorted_[i].key) ++end;
    const Pair current{sorted_[i].key, sorted_[i].a, sorted_[i].b};
    while (old < pairs_.size() && pairs_[old].key < current.key) exitOld(pairs_[old++]);
    const bool known = old < pairs_.size() && pairs_[old].key == current.key;
    if (known) ++old;
    if (current.key.trigger) {
      if (!known) report(Report::Type::TriggerEnter, current);
      report(Report::Type::TriggerStay, current);
    } else if (!known) {
      const auto first = static_cast<std::uint32_t>(reportContacts_.size());
      for (std::size_t k = i; k < end; ++k) {
        const btManifoldPoint& pt = *sorted_[k].point;
        ContactPoint cp;
        cp.point = toGlm((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
        // From the second collider toward the first.
        cp.normal = toGlm(sorted_[k].flip ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB);
        cp.separation = pt.getDistance();
        reportContacts_.push_back(cp);
      }
      report(Report::Type::CollisionEnter, current, first, static_cast<std::uint32_t>(end - i));
    }
    nextPairs_.push_back(current);
    i = end;
  }
  while (old < pairs_.size()) exitOld(pairs_[old++]);
  std::swap(pairs_, nextPairs_);
}

namespace {

// Whether a report to this side can reach any script: its object or its body's lists one that takes
// reports. Read when the side's turn comes, so a script added by an earlier report of the step counts.
bool anyReportScripts(const ColliderSlot& side) {
  if (!side.gameObject->reportScripts().empty()) return true;
  return side.bodyObject && !side.bodyObject->reportScripts().empty();
}

template <class F>
void toObjects(const ColliderSlot& self, const char* moment, Behaviour::Moment only, F&& call) {
  GameObject& own = *self.gameObject;
  GameObject* body = self.bodyObject;
  if (!own.reportScripts().empty()) World::sendToScripts(own, moment, call, only);
  if (body && !body->isDestroyed() && !body->reportScripts().empty())
    World::sendToScripts(*body, moment, call, only);
}

// The stay to the scripts of one object, out of the line of the step's walk (it holds the guard that
// catches a script's exception).
void sendStay(GameObject& object, Collider& other) {
  World::sendToScripts(
      object, "onTriggerStay", [&](Behaviour& s) { s.onTriggerStay(other); }, Behaviour::kTriggerStay);
}

// Stays come in every step for every overlap, so they have a way of their own, with nothing else to decide:
// each object's list is read once before its turn, and nothing is touched for a side nobody hears.
inline void deliverStay(const ColliderSlot& selfSlot, const ColliderSlot& otherSlot) {
  GameObject& own = *selfSlot.gameObject;
  GameObject* body = selfSlot.bodyObject;
  const bool toOwn = !own.reportScripts().empty();
  if (!toOwn && (!body || body->reportScripts().empty())) return;
  Collider& other = *otherSlot.collider;
  if (selfSlot.collider->isDestroyed() || other.isDestroyed()) return;
  if (toOwn) sendStay(own, other);
  // The body's list is looked at after the own scripts ran: one of them may have added a script to it.
  if (body && !body->isDestroyed() && !body->reportScripts().empty()) sendStay(*body, other);
}

void deliverSide(Report::Type type, const ColliderSlot& selfSlot, const ColliderSlot& otherSlot,
                 std::span<const ContactPoint> contacts, bool flip) {
  Collider& self = *selfSlot.collider;
  Collider& other = *otherSlot.collider;
  if (self.isDestroyed() || other.isDestroyed()) return;
  switch (type) {
    case Report::Type::TriggerEnter:
      toObjects(selfSlot, "onTriggerEnter", Behaviour::kTriggerEnter,
                [&](Behaviour& s) { s.onTriggerEnter(other); });
      return;
    case Report::Type::TriggerStay:  // delivered by deliverReports itself
      return;
    case Report::Type::TriggerExit:
      toObjects(selfSlot, "onTriggerExit", Behaviour::kTriggerExit,
                [&](Behaviour& s) { s.onTriggerExit(other); });
      return;
    case Report::Type::CollisionEnter:
    case Report::Type::CollisionExit: {
      Collision collision;
      collision.collider = &other;
      collision.gameObject = &other.gameObject();
      collision.rigidbody = Engine::ownerOf(other);
      collision.contacts.reserve(contacts.size());
      for (ContactPoint cp : contacts) {
        if (flip) cp.normal = -cp.normal;
        cp.thisCollider = &self;
        cp.otherCollider = &other;
        collision.contacts.push_back(cp);
      }
      if (type == Report::Type::CollisionEnter)
        toObjects(selfSlot, "onCollisionEnter", Behaviour::kCollisionEnter,
                  [&](Behaviour& s) { s.onCollisionEnter(collision); });
      else
        toObjects(selfSlot, "onCollisionExit", Behaviour::kCollisionExit,
                  [&](Behaviour& s) { s.onCollisionExit(collision); });
      return;
    }
  }
}

}  // namespace

void Engine::deliverReports() {
  // Scripts may add or remove colliders meanwhile: nothing is added to the list while it is walked, and a
  // collider that leaves cancels its remaining reports.
  for (std::size_t i = 0; i < reports_.size(); ++i) {
    const Report& r = reports_[i];
    if (r.cancelled) continue;
    // A side with no script to take it is passed by without building anything for it.
    if (r.type == Report::Type::TriggerStay) {
      // Both sides through one call, which is then built into this loop.
      for (int side = 0; side < 2 && !(side == 1 && r.cancelled); ++side)
        deliverStay(side == 0 ? *r.a : *r.b, side == 0 ? *r.b : *r.a);
      continue;
    }
    const std::span<const ContactPoint> contacts(reportContacts_.data() + r.firstContact, r.contactCount);
    if (anyReportScripts(*r.a)) deliverSide(r.type, *r.a, *r.b, contacts, false);
    if (!r.cancelled && anyReportScripts(*r.b)) deliverSide(r.type, *r.b, *r.a, contacts, true);
  }
  reports_.clear();
  reportContacts_.clear();
}

// ---------------------------------------------------------------- ray casts

namespace {

// Walks the objects whose bounds the ray crosses and keeps the closest hit. Boxes get an exact slab
// test (Bullet's convex ray test misses very large boxes such as a level's ground); other shapes go to
// Bullet's own test for one object.
class RayWalk : public btBroadphaseRayCallback {
 public:
  RayWalk(const Engine& engine, const btVector3& from, const btVector3& to, std::uint32_t mask, bool triggers,
          const BodySlot* ignore)
      : engine_(engine), from_(from), to_(to), mask_(mask), triggers_(triggers), ignore_(ignore) {
    btVector3 dir = to - from;
    length_ = dir.length();
    dir /= length_;
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
    }
    m_lambda_max = length_;
  }

  bool process(const btBroadphaseProxy* proxy) override {
    const auto* candidate = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const ProxyInfo* p = proxyOf(candidate);
    if (!p || (p->trigger && !triggers_) || (ignore_ && p->body == ignore_) || (p->layerBits & mask_) == 0)
      return true;
    if (p->single) {
      test(candidate, p->single, candidate->getCollisionShape(), candidate->getWorldTransform());
    } else if (p->body) {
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
  float fraction = 1.0f;
  btVector3 normal{0, 0, 0};

 private:
  void accept(const btCollisionObject* o, ColliderSlot* slot, float f, const btVector3& n) {
    hit = slot;
    object = o;
    fraction = f;
    normal = n;
    m_lambda_max = f * length_;
  }

  void test(const btCollisionObject* o, ColliderSlot* slot, const btCollisionShape* shape,
            const btTransform& xf) {
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      const btTransform inv = xf.inverse();
      const btVector3 origin = inv * from_;
      const btVector3 d = inv.getBasis() * (to_ - from_);
      float tNear = -BT_LARGE_FLOAT, tFar = BT_LARGE_FLOAT, side = 0.0f;
      int axis = -1;
      for (int a = 0; a < 3; ++a) {
        if (std::abs(d[a]) < 1e-12f) {
          if (origin[a] < -half[a] || origin[a] > half[a]) return;
          continue;
        }
        float t1 = (-half[a] - origin[a]) / d[a], t2 = (half[a] - origin[a]) / d[a], s = -1.0f;
        if (t1 > t2) {
          std::swap(t1, t2);
          s = 1.0f;
        }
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
    cb.m_closestHitFraction = fraction;
    btTransform rayFrom = btTransform::getIdentity(), rayTo = btTransform::getIdentity();
    rayFrom.setOrigin(from_);
    rayTo.setOrigin(to_);
    btCollisionWorld::rayTestSingle(rayFrom, rayTo, const_cast<btCollisionObject*>(o), shape, xf, cb);
    if (cb.hasHit() && cb.m_closestHitFraction < fraction) {
      btVector3 n = cb.m_hitNormalWorld;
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
