// The engine behind PhysicsWorld: the Bullet world and its dispatcher, registration of colliders and
// bodies, the layer matrix, actions, and the order of a step (the passes live in Structure.cpp,
// Poses.cpp, Reports.cpp and RayCast.cpp).
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btConvexPenetrationDepthSolver.h>

#include <algorithm>
#include <chrono>
#include <cmath>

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

// Children of compound shapes meet only when their own layers collide.
bool childPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
  const auto* a = static_cast<const ColliderSlot*>(s0->getUserPointer());
  const auto* b = static_cast<const ColliderSlot*>(s1->getUserPointer());
  if (!a || !b) return true;
  return a->engine->layersCollide(a->layer, b->layer);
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
  // Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms, about 4 MiB written
  // at start; a lot has at most a few hundred touching pairs, and a full pool falls back to the heap.
  btDefaultCollisionConstructionInfo poolSizes;
  poolSizes.m_defaultMaxPersistentManifoldPoolSize = 256;
  poolSizes.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  config_ = std::make_unique<btDefaultCollisionConfiguration>(poolSizes);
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

void Engine::sync() {
  takeChanges();
  // Placing what moved can find a collider whose scale changed, which needs one more structure pass.
  for (int pass = 0; pass < 2; ++pass) {
    if (topologyDirty_ || structurePending_) applyStructure();
    if (!placeMoved()) break;
  }
  placeRidingTriggers();
}

// ---------------------------------------------------------------- stepping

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

}  // namespace platform::physics_detail
