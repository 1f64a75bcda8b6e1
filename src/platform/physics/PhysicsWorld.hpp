#pragma once
// The physics world of a scene World: a WorldSystem stepped by the frame loop in fixed steps of
// Time::fixedDeltaTime (0.02 s) of scaled time, at most Time::maxFixedStepsPerFrame per frame.
//
// Each step: structure changes (colliders and bodies added, removed, enabled, re-parented, resized,
// moved to another layer) are applied; kinematic bodies and static colliders take their objects' poses,
// dynamic bodies whose objects were moved are teleported; the simulation advances one step; dynamic
// bodies write their poses back to their objects; then the step's reports are handed to scripts (never
// from inside the simulation), to the collider's object and, if different, the object of its body:
//   onTriggerEnter(other), then onTriggerStay(other) in every step the pair overlaps (the first one
//   included), and onTriggerExit(other) in the first step it no longer does;
//   onCollisionEnter(collision) with every contact point, onCollisionExit(collision) without any.
// Reports within a step come in a fixed order (by creation of the colliders), so runs repeat exactly.
// A collider that leaves the world (its object deactivated, the collider disabled, its object or the
// collider destroyed) ends its pairs without exit reports. Deactivation and disabling act at the next
// step; a destroyed one gets no reports from then on and leaves the simulation at the latest when the
// frame ends (destruction itself is deferred to then).
// Colliders and bodies follow their objects: a move of the object or of any object above it, a change
// of parent, activation or layer reaches the physics layer at once (the world's list of changes, see
// World::takeChanges) and is followed in the next step (or ray cast), however long things rested
// before. A step costs nothing for what did not change.
//
// Which pairs meet: the layers of the two colliders must collide in the layer matrix (all pairs do by
// default); colliders of the same body never meet; a trigger pair needs a body (dynamic or kinematic)
// on one side; a solid pair needs a dynamic body on one side (kinematic against static or kinematic
// only when kinematic contacts are switched on; they are reported but push nothing).
//
// Installed by the program at start (PhysicsWorld::of installs it on first use otherwise). Main thread.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include <glm/vec3.hpp>

#include "platform/scene/World.hpp"

namespace platform {

class Collider;
namespace physics_detail {
class Engine;
}

inline constexpr int kLayerCount = 32;
inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr std::uint32_t layerBit(int layer) {
  return layer >= 0 && layer < kLayerCount ? 1u << layer : 0u;
}

struct RaycastHit {
  float distance = 0.0f;         // metres from the ray's origin
  glm::vec3 point{0.0f};         // world
  glm::vec3 normal{0.0f};        // unit surface normal at the hit, world
  Collider* collider = nullptr;  // valid until the end of the frame
};

enum class TriggerQuery { Ignore, Hit };

class PhysicsWorld : public WorldSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world's physics system; installed on first use.
  static PhysicsWorld& of(World& world);

  void fixedStep(World& world, float dt) override;

  // Layer matrix, symmetric. Layers outside 0..31 write an error line and change nothing.
  void setLayerCollision(int layerA, int layerB, bool collide);
  bool layersCollide(int layerA, int layerB) const;
  // The layers that `layer` collides with, as a mask.
  std::uint32_t collisionMask(int layer) const;
  // Kinematic against static or kinematic solids: reported (never pushed). Off by default.
  void setKinematicContactsReported(bool reported);

  glm::vec3 gravity() const;
  void setGravity(const glm::vec3& metresPerSecondSquared);

  // The closest hit along the ray within maxDistance (rays are cut at 10 km) on colliders whose layer
  // is in `layerMask`; triggers only when asked. A zero or non-finite direction, a non-finite origin or
  // a NaN distance writes one error line and gives no hit. Brings the world up to date first.
  std::optional<RaycastHit> raycast(const glm::vec3& origin, const glm::vec3& direction,
                                    float maxDistance = std::numeric_limits<float>::infinity(),
                                    std::uint32_t layerMask = kAllLayers,
                                    TriggerQuery triggers = TriggerQuery::Ignore);

  // Physics steps taken so far.
  long stepCount() const;
  // Wall seconds spent inside Bullet's own step (the rest of a fixed step is this layer's: syncing
  // poses, gathering and delivering reports) while step timing is on, for profiles and benchmarks. Off
  // by default: the timing reads the clock twice a step, which a play should not pay for.
  double solverSeconds() const;
  void setStepTiming(bool on);

  // The layer's inner workings, for the physics sources and the Bullet bridge only.
  physics_detail::Engine& engine() { return *engine_; }

 private:
  std::unique_ptr<physics_detail::Engine> engine_;
};

// Registers BoxCollider, SphereCollider, CapsuleCollider, MeshCollider and Rigidbody with the layout
// loader. Properties (all optional):
//   BoxCollider     "size" [x,y,z], "center" [x,y,z], "isTrigger" bool, "enabled" bool
//   SphereCollider  "radius", "center", "isTrigger", "enabled"
//   CapsuleCollider "radius", "height", "direction" 0|1|2 (x|y|z), "center", "isTrigger", "enabled"
//   MeshCollider    "vertices" [[x,y,z],...], "indices" [i,...], "convex" bool, "isTrigger", "enabled"
//   Rigidbody       "mass", "isKinematic", "useGravity", "linearDamping", "angularDamping",
//                   "centerOfMass" [x,y,z], "freezeRotation"
// A collider's layer is its object's layer. Bad values refuse the component with their reason. The
// kinds go to the world's ComponentKinds.
void registerPhysicsKinds(World& world);

}  // namespace platform
