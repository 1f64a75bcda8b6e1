/*
 * Gives platform code the Bullet objects behind the physics components. The functions taking a
 * Rigidbody go through BridgeAccess to its slot and physics world, and give null or empty, or do
 * nothing, while those are missing. The ray caster lets a Bullet vehicle use the engine's own ray
 * query and layer rules.
 */
#include "platform/physics/BulletBridge.hpp"

#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>

#include "platform/physics/PhysicsInternal.hpp"
#include "platform/scene/GameObject.hpp"

namespace platform::physics_detail {

// Reaches the private parts of the components for the bridge below.
class BridgeAccess {
 public:
  static BodySlot* slot(Rigidbody& body) { return body.slot_; }
  static PhysicsWorld* physics(Rigidbody& body) { return body.physics_; }
};

}  // namespace platform::physics_detail

namespace platform::physics_bridge {
namespace {

using physics_detail::BodySlot;
using physics_detail::Engine;

// Holds references to the engine and the chassis slot without owning either, so it must not be
// used after the chassis is detached.
class VehicleRaycaster : public btVehicleRaycaster {
 public:
  VehicleRaycaster(Engine& engine, BodySlot& chassis) : engine_(engine), chassis_(chassis) {}

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    // Read for every ray, so a chassis that changes layer is followed by its wheels at once.
    const int layer = chassis_.rigidbody->gameObject().layer();
    auto hit = engine_.rayCast(from, to, engine_.row(layer), false, &chassis_);
    // Null tells the vehicle that the wheel has no ground under it; `result` is left untouched.
    if (!hit) return nullptr;
    result.m_hitPointInWorld = physics_detail::toBullet(hit->hit.point);
    result.m_hitNormalInWorld = physics_detail::toBullet(hit->hit.normal);
    // The hit's position along the ray, from 0 at `from` to 1 at `to`; Bullet derives the
    // suspension length from it.
    result.m_distFraction = hit->fraction;
    // The vehicle only tests this for null; it drives against a fixed ground body of its own.
    return const_cast<btCollisionObject*>(hit->object);
  }

 private:
  Engine& engine_;
  BodySlot& chassis_;
};

}  // namespace

btDiscreteDynamicsWorld& dynamicsWorld(PhysicsWorld& physics) {
  return physics.engine().world();
}

btRigidBody* bulletBody(Rigidbody& body) {
  BodySlot* slot = physics_detail::BridgeAccess::slot(body);
  return slot ? slot->body.get() : nullptr;
}

PhysicsWorld* physicsOf(Rigidbody& body) {
  return physics_detail::BridgeAccess::physics(body);
}

void attachAction(Rigidbody& body, btActionInterface& action) {
  BodySlot* slot = physics_detail::BridgeAccess::slot(body);
  PhysicsWorld* physics = physics_detail::BridgeAccess::physics(body);
  // Without a slot or world the action is silently not attached, so callers should attach only
  // once the body is in place.
  if (slot && physics) physics->engine().attachAction(*slot, &action);
}

void detachAction(PhysicsWorld& physics, btActionInterface& action) {
  physics.engine().detachAction(&action);
}

std::vector<btActionInterface*> actionsOf(Rigidbody& body) {
  BodySlot* slot = physics_detail::BridgeAccess::slot(body);
  // Returns a copy, so a caller may detach actions while walking the list.
  return slot ? slot->actions : std::vector<btActionInterface*>{};
}

std::unique_ptr<btVehicleRaycaster> makeVehicleRaycaster(Rigidbody& chassis) {
  BodySlot* slot = physics_detail::BridgeAccess::slot(chassis);
  PhysicsWorld* physics = physics_detail::BridgeAccess::physics(chassis);
  // Callers must handle null, which is what a chassis not yet attached yields.
  if (!slot || !physics) return nullptr;
  return std::make_unique<VehicleRaycaster>(physics->engine(), *slot);
}

}  // namespace platform::physics_bridge
