/*
 * Keeps a body's settings in def_ and hands them to the physics engine while the component is
 * attached. Attaching repairs bad settings and then gets slot_ from the engine; detaching gives it
 * back. Setters check their input and store it before calling the engine, which is passed only the
 * slot; with no slot the stored value waits for the next attach. Velocities and forces go straight
 * to the slot's Bullet body instead and are not kept in def_, so they are dropped while there is
 * no slot or the body is kinematic.
 */
#include "platform/physics/Rigidbody.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/Log.hpp"
#include "platform/physics/PhysicsInternal.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"

namespace platform {

using physics_detail::toBullet;
using physics_detail::toGlm;

namespace {

bool finite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool unitRange(float v) {
  return std::isfinite(v) && v >= 0.0f && v <= 1.0f;
}

}  // namespace

Rigidbody::Rigidbody(const Definition& definition) : def_(definition) {}
Rigidbody::~Rigidbody() = default;

// Only writes the error line; the caller has to return or restore a value itself.
void Rigidbody::refuse(const char* problem) const {
  log::error("Rigidbody on " + gameObject().name() + ": " + problem);
}

void Rigidbody::onAttached() {
  // A definition is checked here, where the object's name is known; bad values keep their defaults.
  const Definition defaults;
  if (!(std::isfinite(def_.mass) && def_.mass > 0.0f)) {
    refuse("mass must be positive and finite");
    def_.mass = defaults.mass;
  }
  // The two dampings are reset together: linear 0.3 with angular 2 ends as 0 and 0.05.
  if (!unitRange(def_.linearDamping) || !unitRange(def_.angularDamping)) {
    refuse("damping must be between 0 and 1");
    def_.linearDamping = defaults.linearDamping;
    def_.angularDamping = defaults.angularDamping;
  }
  if (!finite(def_.centerOfMass)) {
    refuse("center of mass must be finite");
    def_.centerOfMass = defaults.centerOfMass;
  }
  physics_ = &PhysicsWorld::of(world());
  // Comes last, so the engine is given the component with its settings already repaired.
  slot_ = physics_->engine().addBody(*this);
}

void Rigidbody::onDetached() {
  if (slot_) physics_->engine().removeBody(slot_);
  // Cleared so that later calls store settings or do nothing instead of reaching a removed slot.
  slot_ = nullptr;
}

void Rigidbody::setMass(float kg) {
  if (!(std::isfinite(kg) && kg > 0.0f)) {
    refuse("mass must be positive and finite");
    return;
  }
  def_.mass = kg;
  if (slot_) physics_->engine().applyBodySettings(*slot_);
}

void Rigidbody::setKinematic(bool kinematic) {
  // Setting the same value again must not reach applyMotionType, because a change of motion type
  // stops the body.
  if (kinematic == def_.isKinematic) return;
  def_.isKinematic = kinematic;
  if (slot_) physics_->engine().applyMotionType(*slot_);
}

void Rigidbody::setUseGravity(bool use) {
  if (use == def_.useGravity) return;
  def_.useGravity = use;
  if (slot_) physics_->engine().applyBodySettings(*slot_);
}

void Rigidbody::setDamping(float linear, float angular) {
  // Both values are checked before either is stored, so one bad value leaves both as they were.
  if (!unitRange(linear) || !unitRange(angular)) {
    refuse("damping must be between 0 and 1");
    return;
  }
  def_.linearDamping = linear;
  def_.angularDamping = angular;
  if (slot_) physics_->engine().applyBodySettings(*slot_);
}

void Rigidbody::setCenterOfMass(const glm::vec3& local) {
  if (!finite(local)) {
    refuse("center of mass must be finite");
    return;
  }
  def_.centerOfMass = local;
  // The body's origin in Bullet is its centre of mass, so moving it also shifts the colliders'
  // frames in the body; this is more than a change of settings.
  if (slot_) physics_->engine().bodyChanged(*slot_);
}

void Rigidbody::setFreezeRotation(bool freeze) {
  if (freeze == def_.freezeRotation) return;
  def_.freezeRotation = freeze;
  if (slot_) physics_->engine().applyBodySettings(*slot_);
}

glm::vec3 Rigidbody::velocity() const {
  if (!slot_ || def_.isKinematic) return glm::vec3(0.0f);
  return toGlm(slot_->body->getLinearVelocity());
}

void Rigidbody::setVelocity(const glm::vec3& v) {
  if (!finite(v)) {
    refuse("velocity must be finite");
    return;
  }
  // Checked after the value, so a non-finite velocity is reported even for a kinematic body, while
  // a finite one is ignored silently.
  if (!slot_ || def_.isKinematic) return;
  slot_->body->setLinearVelocity(toBullet(v));
}

glm::vec3 Rigidbody::angularVelocity() const {
  if (!slot_ || def_.isKinematic) return glm::vec3(0.0f);
  return toGlm(slot_->body->getAngularVelocity());
}

void Rigidbody::setAngularVelocity(const glm::vec3& w) {
  if (!finite(w)) {
    refuse("angular velocity must be finite");
    return;
  }
  if (!slot_ || def_.isKinematic) return;
  slot_->body->setAngularVelocity(toBullet(w));
}

glm::vec3 Rigidbody::worldCenterOfMass() const {
  // In the world the body's own pose answers, so an object moved since the last step still gives
  // the old centre until the body is placed.
  if (slot_ && slot_->inWorld) return toGlm(slot_->body->getCenterOfMassPosition());
  const Transform& t = transform();
  // With the object at (10, 0, 0), unrotated, scale 2 and local centre (0, 1, 0), this gives (10,
  // 2, 0). writeBackPoses subtracts the same offset to get from body to object.
  return t.position() + t.rotation() * (def_.centerOfMass * t.lossyScale());
}

void Rigidbody::addForce(const glm::vec3& force, ForceMode mode) {
  if (!finite(force)) {
    refuse("force must be finite");
    return;
  }
  if (!slot_ || def_.isKinematic) return;
  btRigidBody& body = *slot_->body;
  switch (mode) {
    case ForceMode::Force:
      body.applyCentralForce(toBullet(force));
      break;
    case ForceMode::Acceleration:
      // Bullet divides by the mass again, so 3 m/s² on a 2 kg body is applied as 6 N and the mass
      // cancels out.
      body.applyCentralForce(toBullet(force * def_.mass));
      break;
    case ForceMode::Impulse:
      body.applyCentralImpulse(toBullet(force));
      break;
    case ForceMode::VelocityChange:
      body.applyCentralImpulse(toBullet(force * def_.mass));
      break;
  }
}

void Rigidbody::addForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode) {
  if (!finite(force) || !finite(worldPoint)) {
    refuse("force must be finite");
    return;
  }
  if (!slot_ || def_.isKinematic) return;
  btRigidBody& body = *slot_->body;
  // Bullet wants the offset from the centre of mass along world axes, not a world point: centre
  // (0, 1, 0) and point (1, 1, 0) give (1, 0, 0).
  const btVector3 arm = toBullet(worldPoint - worldCenterOfMass());
  switch (mode) {
    case ForceMode::Force:
      body.applyForce(toBullet(force), arm);
      break;
    case ForceMode::Acceleration:
      body.applyForce(toBullet(force * def_.mass), arm);
      break;
    case ForceMode::Impulse:
      body.applyImpulse(toBullet(force), arm);
      break;
    case ForceMode::VelocityChange:
      body.applyImpulse(toBullet(force * def_.mass), arm);
      break;
  }
}

void Rigidbody::addTorque(const glm::vec3& torque, ForceMode mode) {
  if (!finite(torque)) {
    refuse("torque must be finite");
    return;
  }
  if (!slot_ || def_.isKinematic) return;
  btRigidBody& body = *slot_->body;
  // Bullet's torque calls apply this factor themselves; the modes that write the velocity directly
  // must do it here, or they would turn the body about axes on which it is locked.
  const btVector3 factor = body.getAngularFactor();
  switch (mode) {
    case ForceMode::Force:
      body.applyTorque(toBullet(torque));
      break;
    case ForceMode::Impulse:
      body.applyTorqueImpulse(toBullet(torque));
      break;
    // Changes the velocity at once instead of adding to the step's torque: 10 rad/s² with a fixed
    // step of 0.02 s adds 0.2 rad/s.
    case ForceMode::Acceleration:
      // Over one step, whatever the inertia.
      body.setAngularVelocity(body.getAngularVelocity() + toBullet(torque) * factor * time().fixedDeltaTime);
      break;
    case ForceMode::VelocityChange:
      body.setAngularVelocity(body.getAngularVelocity() + toBullet(torque) * factor);
      break;
  }
}

bool Rigidbody::inSimulation() const {
  // A slot alone is not enough: a body without a collider has one but stays out of the world.
  return slot_ && slot_->inWorld;
}

void Rigidbody::describe(nlohmann::json& out) const {
  // Read through velocity(), which gives zero without a slot, so a detached body can be described
  // too.
  const glm::vec3 v = velocity();
  out["kinematic"] = def_.isKinematic;
  out["mass"] = def_.mass;
  out["velocity"] = {v.x, v.y, v.z};
  out["inSimulation"] = inSimulation();
}

}  // namespace platform
