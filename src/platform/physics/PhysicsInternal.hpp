#pragma once
// Private to the physics layer: the Bullet objects behind colliders and bodies, and the engine that
// keeps them in step with the scene. Included by the physics sources and BulletBridge.cpp only; it
// needs Bullet's include path, which only platform/ targets that link Bullet have.
//
// Ownership: the Engine owns every slot and Bullet object; components hold plain pointers to their
// slot, valid from onAttached to onDetached. The PhysicsWorld (and so the Engine) outlives every
// component of its World.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/GameObject.hpp"

namespace platform::physics_detail {

struct ColliderSlot;
struct BodySlot;

enum class OwnerKind : std::uint8_t { Static, Kinematic, Dynamic };

// What the pair filter, ray casts and the report pass know of a Bullet collision object; its user pointer.
struct ProxyInfo {
  OwnerKind kind = OwnerKind::Static;
  bool trigger = false;
  BodySlot* body = nullptr;        // the body it moves with; nullptr when static
  ColliderSlot* single = nullptr;  // the collider of a one-collider object; nullptr for a body's compound
  std::uint32_t layerBits = 0;     // layers of its colliders
  std::uint32_t collidesWith = 0;  // layers that any of them collides with
};

struct ColliderSlot {
  ProxyInfo proxy;           // of its own Bullet object (statics and a body's triggers)
  std::uint64_t serial = 0;  // creation order, for a fixed report order
  Collider* collider = nullptr;
  GameObject* gameObject = nullptr;  // the collider's object (and `transform` below), which never change
  // The owner body's object when it is not the collider's own (its reports go there too), else nullptr;
  // set with `owner`.
  GameObject* bodyObject = nullptr;
  Transform* transform = nullptr;
  // Own Bullet object: static colliders and the triggers of bodies.
  std::unique_ptr<btCollisionObject> object;
  int layer = 0;
  // Its pose (a static's world pose, or its frame in its body) is worked out again before the next
  // step; while set, it is on Engine::moved_.
  bool poseDirty = false;
  bool objectInWorld = false;
  bool trigger = false;
  bool present = false;  // in the world (or waiting for its body to be)
  BodySlot* owner = nullptr;

  btTransform local = btTransform::getIdentity();  // pose in the owner body's frame

  Engine* engine = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> mesh;  // the triangles behind a triangle-mesh shape
  glm::vec3 shapeScale{1.0f};            // the lossy scale the shape was built for
  bool shapeDirty = true;
  bool dirty = true;  // re-resolve and re-plug at the next pass
  bool refusedUnderBody = false;
  int childIndex = -1;  // index in the owner's compound (solid members)

  void setOwner(BodySlot* body);
};

struct BodySlot {
  ProxyInfo proxy;  // proxy.kind tells a dynamic body from a kinematic one while in the world
  std::vector<ColliderSlot*> solids;
  bool present = false;  // component alive on an active object
  bool inWorld = false;
  bool dirty = true;
  // Its object or one above it was moved by other means than its own write-back: Bullet takes the
  // object's pose before the next step.
  bool poseDirty = false;
  // Its pose was just written back to its object (that write is not a move to follow).
  bool writtenBack = false;
  bool warnedNoCollider = false;
  bool warnedBadPose = false;

  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  std::unique_ptr<btRigidBody> body;  // lives as long as the slot, so its address is stable
  Rigidbody* rigidbody = nullptr;

  std::vector<ColliderSlot*> triggers;
  std::uint64_t serial = 0;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<btActionInterface*> actions;  // run before each step while the body is in the world
};

inline void ColliderSlot::setOwner(BodySlot* body) {
  owner = body;
  bodyObject = body && body->gameObject != gameObject ? body->gameObject : nullptr;
}

// Pairs the layer matrix or the body rules keep apart never reach the narrow phase.
class PairFilter : public btOverlapFilterCallback {
 public:
  explicit PairFilter(const Engine& engine) : engine_(engine) {}
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;

 private:
  const Engine& engine_;
};

struct Report {
  enum class Type : std::uint8_t { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit };
  Type type;
  bool cancelled = false;
  // A collision enter's points as side `a` sees them: a run of the engine's contact list of this step.
  std::uint32_t firstContact = 0;
  std::uint32_t contactCount = 0;
  // Valid while not cancelled: a collider leaving the engine (onDetached) cancels its reports.
  ColliderSlot* a;
  ColliderSlot* b;
};

struct RayResult {
  RaycastHit hit;
  float fraction = 1.0f;  // of the way from `from` to `to`
  const btCollisionObject* object = nullptr;
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // ---- registration (component hooks)
  ColliderSlot* addCollider(Collider& collider);
  void removeCollider(ColliderSlot* slot);
  BodySlot* addBody(Rigidbody& rigidbody);
  void removeBody(BodySlot* slot);
  void colliderChanged(ColliderSlot& slot, bool shape);
  // The collider's pose changed by other means than its objects' (its centre).
  void colliderMoved(ColliderSlot& slot);
  void bodyChanged(BodySlot& slot);
  // Mass, damping, gravity, freeze: applied to the Bullet body now.
  void applyBodySettings(BodySlot& slot);
  // The kinematic switch, at once.
  void applyMotionType(BodySlot& slot);

  // ---- stepping
  // Takes the scene's changes (World::takeChanges) and brings Bullet up to date with them: structure
  // first (membership, owners, shapes, layers), then the poses of what moved. Before each step and ray.
  void sync();
  void step(float dt);
  void deliverReports();
  long stepCount() const { return steps_; }
  double solverSeconds() const { return solverSeconds_; }
  void setStepTiming(bool on) { timeSteps_ = on; }

  // ---- queries
  std::optional<RayResult> rayCast(const btVector3& from, const btVector3& to, std::uint32_t mask,
                                   bool hitTriggers, const BodySlot* ignore) const;

  // ---- layers
  bool layersCollide(int a, int b) const { return (matrix_[static_cast<std::size_t>(a)] >> b) & 1u; }
  std::uint32_t row(int layer) const { return matrix_[static_cast<std::size_t>(layer)]; }
  void setLayerCollision(int a, int b, bool collide);
  bool kinematicContacts() const { return kinematicContacts_; }
  void setKinematicContacts(bool on);
  btVector3 gravity() const { return world_->getGravity(); }
  void setGravity(const btVector3& g);

  // ---- actions tied to bodies (the vehicle): run before each step while their body is in the world
  void attachAction(BodySlot& body, btActionInterface* action);
  void detachAction(btActionInterface* action);
  static void runActions(btDynamicsWorld* world, btScalar dt);

  btDiscreteDynamicsWorld& world() { return *world_; }
  ColliderSlot* colliderOf(const ProxyInfo& info, int childIndex) const;
  // The body a collider moves with, as of the last pass.
  static Rigidbody* ownerOf(const Collider& collider);

 private:
  void applyStructure();
  void resolveTopology();
  void unplugBody(BodySlot& body);
  void plugBody(BodySlot& body);
  void unplugObject(ColliderSlot& c);
  void plugObject(ColliderSlot& c);
  void buildShape(ColliderSlot& c);
  void configureBody(BodySlot& body);
  void addBodyToWorld(BodySlot& body);
  void removeBodyFromWorld(BodySlot& body);
  // Takes the scene's list of changes: structure changes mark the topology for a new pass; a pose
  // change marks what follows the moved object (see followMove).
  void takeChanges();
  // `moved` was written: the statics and bodies at or below it, and the body colliders whose frame in
  // their body it changes (it lies between the collider and its body), are placed again.
  void followMove(const Transform& moved, const Transform& at);
  void markMoved(ColliderSlot& c);
  // Places what was marked moved; true when a shape must be built anew first (a scale change).
  bool placeMoved();
  void placeStatic(ColliderSlot& c);
  void placeBody(BodySlot& b);
  // Triggers of bodies ride along with them, placed before every step.
  void placeRidingTriggers();
  void writeBackPoses();
  void gatherReports();
  // The part of gatherReports for a step whose findings differ from the last step's: kept apart so
  // that the code of the common step stays small.
  void reportChangedPairs();
  btTransform bodyFrameOf(const BodySlot& body) const;
  btTransform colliderFrameInBody(const ColliderSlot& c, const BodySlot& body) const;
  void purgePairsOf(std::uint64_t serial);
  std::uint32_t collidesWithBits(std::uint32_t layerBits) const;

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<PairFilter> filter_;

  std::vector<std::unique_ptr<ColliderSlot>> colliders_;  // creation order
  std::vector<std::unique_ptr<BodySlot>> bodies_;
  std::vector<ColliderSlot*> moved_;  // the colliders with poseDirty set
  // The world of the components registered (all share one), whose changes the engine takes; nullptr
  // until the first registers. Outlives the engine's use of it: the world owns the physics system.
  World* scene_ = nullptr;
  std::vector<World::ObjectChange> changes_;  // taken from scene_, kept for its storage
  std::uint64_t nextSerial_ = 1;
  bool topologyDirty_ = true;     // owners and presence must be resolved again
  bool structurePending_ = true;  // some slot is dirty (shape, membership, retry)
  std::array<std::uint32_t, kLayerCount> matrix_{};
  bool kinematicContacts_ = false;
  long steps_ = 0;
  double solverSeconds_ = 0.0;  // wall time inside Bullet's stepSimulation, while timeSteps_
  bool timeSteps_ = false;

  // Pairs touching after the last step, sorted by key; and the raw findings of this step.
  struct PairKey {
    std::uint64_t a, b;  // serials, a < b
    bool trigger;
    auto operator<=>(const PairKey&) const = default;
  };
  struct Pair {
    PairKey key;
    ColliderSlot* a;
    ColliderSlot* b;
  };
  // A touching point of this step (solid pairs), or one entry per overlapping pair (triggers: no point).
  // The point stays Bullet's until the next step; it is read only when the pair's enter is reported.
  struct RawContact {
    PairKey key;
    ColliderSlot* a;
    ColliderSlot* b;
    const btManifoldPoint* point;  // nullptr for a trigger pair
    std::uint32_t order;           // as Bullet gave it
    bool flip;                     // Bullet's body 0 is `b`
  };
  void report(Report::Type type, const Pair& pair, std::uint32_t firstContact = 0,
              std::uint32_t contactCount = 0);

  std::vector<Pair> pairs_;
  std::vector<Pair> nextPairs_;
  std::vector<RawContact> raw_;      // the findings of the last step, in Bullet's order
  std::vector<RawContact> sorted_;   // the same by pair, when they differ from the step before
  bool pairsFollowLastRaw_ = false;  // pairs_ is what raw_ made (a purge of pairs_ drops this)
  std::vector<Report> reports_;
  std::vector<ContactPoint> reportContacts_;  // the points of the collision enters in reports_
};

glm::vec3 toGlm(const btVector3& v);
btVector3 toBullet(const glm::vec3& v);
glm::quat toGlm(const btQuaternion& q);
btQuaternion toBullet(const glm::quat& q);

inline bool finite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool finite(const btMatrix3x3& m) {
  for (int r = 0; r < 3; ++r)
    if (!std::isfinite(m[r].x()) || !std::isfinite(m[r].y()) || !std::isfinite(m[r].z())) return false;
  return true;
}
inline bool finite(const glm::quat& q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// The engine's record of a Bullet collision object, or nullptr for one that is not the engine's.
inline const ProxyInfo* proxyOf(const btCollisionObject* object) {
  return object ? static_cast<const ProxyInfo*>(object->getUserPointer()) : nullptr;
}

// "<kind> on <object>", for error lines.
inline std::string where(const Component& c) {
  return c.kindName() + " on " + c.gameObject().name();
}

}  // namespace platform::physics_detail
