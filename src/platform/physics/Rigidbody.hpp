#pragma once
// A rigid body: the colliders on its object and on its children (down to children that have a
// Rigidbody of their own) move together as one body. Dynamic bodies move under gravity, forces and
// contacts, and their object follows the body after each physics step; kinematic bodies follow their
// object and push dynamic bodies without being pushed. Setting the transform of a dynamic body's object
// teleports the body there at the next step (its velocity is kept).
//
// Units: metres, kilograms, seconds, newtons; angular velocity in radians per second about world axes.
// A body with no collider writes one error line and stays out of the physics world until it gets one.
// Non-finite or non-positive values write one error line and change nothing. Main thread only.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/Component.hpp"

namespace platform {

class PhysicsWorld;
namespace physics_detail {
struct BodySlot;
class Engine;
class BridgeAccess;
}  // namespace physics_detail

enum class ForceMode {
  Force,           // newtons, over the next physics step
  Acceleration,    // metres per second squared, over the next step, whatever the mass
  Impulse,         // newton-seconds, at once
  VelocityChange,  // metres per second, at once, whatever the mass
};

class Rigidbody : public Component {
 public:
  struct Definition {
    float mass = 1.0f;  // kg, > 0
    bool isKinematic = false;
    bool useGravity = true;
    float linearDamping = 0.0f;    // fraction of linear velocity lost per second, 0..1
    float angularDamping = 0.05f;  // fraction of angular velocity lost per second, 0..1
    glm::vec3 centerOfMass{0.0f};  // in the object's local space, metres
    bool freezeRotation = false;   // contacts and torques never turn the body
  };
  Rigidbody() = default;
  explicit Rigidbody(const Definition& definition);
  ~Rigidbody() override;

  float mass() const { return def_.mass; }
  void setMass(float kg);
  bool isKinematic() const { return def_.isKinematic; }
  // Takes effect at once: a body made kinematic stops where it is (velocities become zero); a body made
  // dynamic starts from rest.
  void setKinematic(bool kinematic);
  bool useGravity() const { return def_.useGravity; }
  void setUseGravity(bool use);
  float linearDamping() const { return def_.linearDamping; }
  float angularDamping() const { return def_.angularDamping; }
  void setDamping(float linear, float angular);
  const glm::vec3& centerOfMass() const { return def_.centerOfMass; }
  void setCenterOfMass(const glm::vec3& local);
  bool freezeRotation() const { return def_.freezeRotation; }
  void setFreezeRotation(bool freeze);

  // Zero for kinematic bodies.
  glm::vec3 velocity() const;
  void setVelocity(const glm::vec3& metresPerSecond);
  glm::vec3 angularVelocity() const;
  void setAngularVelocity(const glm::vec3& radiansPerSecond);
  // The centre of mass in world space.
  glm::vec3 worldCenterOfMass() const;

  // Forces on kinematic bodies are ignored. Force and Acceleration apply over the next physics step only.
  void addForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint,
                          ForceMode mode = ForceMode::Force);
  void addTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

  // In the physics world now (it has a collider and an active object).
  bool inSimulation() const;

  void describe(nlohmann::json& out) const override;

 protected:
  void onAttached() override;
  void onDetached() override;

 private:
  friend class physics_detail::Engine;
  friend class physics_detail::BridgeAccess;
  void refuse(const char* problem) const;
  PhysicsWorld* physics_ = nullptr;
  physics_detail::BodySlot* slot_ = nullptr;
  Definition def_;
};

}  // namespace platform
