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
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/SameBits.hpp"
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

// The local values of a transform and its parents up to (not including) `stop`, to tell cheaply whether
// anything moved (exact comparison) or the chain of parents changed. A level whose transform counts no
// write since (Transform::localVersion) is unchanged without looking at its values; one that counts
// some is compared by value, so a value written and then put back still reads as unchanged.
struct PoseStamp {
  struct Level {
    const Transform* transform;
    std::uint64_t version;
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;

    static Level of(const Transform& t) {
      return {&t, t.localVersion(), t.localPosition(), t.localRotation(), t.localScale()};
    }
    // Bytewise: exact, cheap, and a NaN that stays put reads as unchanged.
    bool sameValues(const Transform& t) const {
      return sameBits(position, t.localPosition()) && sameBits(rotation, t.localRotation()) &&
             sameBits(scale, t.localScale());
    }
  };
  enum class Change { None, Pose, Hierarchy };
  std::vector<Level> levels;

  void capture(const Transform& from, const Transform* stop);
  // Marks the transforms of the levels held watched (Transform::watch).
  void watchLevels() const {
    for (const Level& l : levels) l.transform->watch();
  }
  // Takes the current local values into the levels it holds, after the values were written by the
  // holder itself (a body's write-back): the chain of parents is known unchanged, and only the levels
  // whose count moved are read again.
  void update() {
    for (Level& l : levels)
      if (l.version != l.transform->localVersion()) l = Level::of(*l.transform);
  }
  // Inline: it runs for every collider in every step. Each level whose count moved is compared by value
  // and then holds the current count and values, so after Change::None or Change::Pose the stamp is up
  // to date without a second walk; after Change::Hierarchy it must be captured again.
  Change compare(const Transform& from, const Transform* stop) {
    std::size_t i = 0;
    bool moved = false;
    const Transform* t = &from;
    for (; t && t != stop; t = t->parent(), ++i) {
      if (i >= levels.size() || levels[i].transform != t) return Change::Hierarchy;
      Level& l = levels[i];
      if (l.version == t->localVersion()) continue;
      if (l.sameValues(*t)) {
        l.version = t->localVersion();
      } else {
        l = Level::of(*t);
        moved = true;
      }
    }
    if (i != levels.size() || t != stop) return Change::Hierarchy;
    return moved ? Change::Pose : Change::None;
  }
};

// Aligned to a cache line, with the fields grouped by the pass that reads them: the first line holds
// what the report passes read (its proxy, serial, collider and the objects its reports go to), the
// second what the pose pass reads of a collider at rest, the third its frame in the body.
struct alignas(64) ColliderSlot {
  ProxyInfo proxy;           // of its own Bullet object (statics and a body's triggers)
  std::uint64_t serial = 0;  // creation order, for a fixed report order
  Collider* collider = nullptr;
  GameObject* gameObject = nullptr;  // the collider's object (and `transform` below), which never change
  // The owner body's object when it is not the collider's own (its reports go there too), else nullptr;
  // set with `owner`.
  GameObject* bodyObject = nullptr;

  Transform* transform = nullptr;
  PoseStamp stamp;  // members: up to the owner's object (statics are watched in Engine::statics_)
  // Own Bullet object: static colliders and the triggers of bodies.
  std::unique_ptr<btCollisionObject> object;
  int layer = 0;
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

// The pose check of a static collider, kept in one contiguous list since every step walks it: what a
// check reads of an object at rest (its object's flags, its parent and write count, its chain) fits in
// one cache line; the local values it is compared by when the count moved sit in a second list
// (Engine::staticPoses_, same index), touched only then. Its parents are watched through a chain shared
// by all colliders under the same parent.
struct StaticWatch {
  const GameObject* gameObject;
  const Transform* transform;
  const Transform* parent;
  std::uint64_t version;  // of the transform's local values, as of the last look
  // The world's structure count as of its last structure check (destroyed, layer, parent): while the
  // count stays, those are not read again.
  std::uint64_t structure;
  int layer;
  std::uint32_t chain;  // index in Engine::chains_, or kNoChain for a root object
  std::uint32_t chainVersion;
  std::uint32_t stillPasses;  // pose passes since it last moved
  static constexpr std::uint32_t kNoChain = 0xFFFFFFFFu;
};

struct StaticPose {
  ColliderSlot* slot;
  PoseStamp::Level local;  // its own local values when last placed
};

struct ChainWatch {
  const Transform* top = nullptr;  // the parent the chain starts at, up to the root
  PoseStamp stamp;
  std::uint32_t version = 0;  // counts the moves seen
  long checkedAt = -1;        // pose pass it was last compared in
};

// Aligned to a cache line: the first line holds what every pass reads first (the proxy, the solids the
// report pass finds a compound's colliders in, the flags), the second the rest of what the pose pass
// reads of a body.
struct alignas(64) BodySlot {
  ProxyInfo proxy;  // proxy.kind tells a dynamic body from a kinematic one while in the world
  std::vector<ColliderSlot*> solids;
  bool present = false;  // component alive on an active object
  bool inWorld = false;
  bool dirty = true;
  bool warnedNoCollider = false;
  bool warnedBadPose = false;

  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  std::unique_ptr<btRigidBody> body;  // lives as long as the slot, so its address is stable
  PoseStamp stamp;                    // of the body's object, up to the root
  Rigidbody* rigidbody = nullptr;

  std::vector<ColliderSlot*> triggers;
  // The world's structure count as of the last pose pass that read its object's and colliders'
  // structure (destroyed, layers); reset when its colliders change.
  std::uint64_t structure = ~std::uint64_t{0};
  // Transform::watchedWrites() as of the last pose pass that refreshed its colliders; reset when one
  // of them is moved by other means than its transforms.
  std::uint64_t partsWrites = ~std::uint64_t{0};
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
  void colliderMoved(ColliderSlot& slot);
  void bodyChanged(BodySlot& slot);
  void topologyChanged() { topologyDirty_ = true; }
  // Mass, damping, gravity, freeze: applied to the Bullet body now.
  void applyBodySettings(BodySlot& slot);
  // The kinematic switch, at once.
  void applyMotionType(BodySlot& slot);

  // ---- stepping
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
  bool syncPoses();
  // The world's count of structure changes (destroy, re-parent, layer), 0 before anything registers.
  std::uint64_t structureVersion() const;
  bool syncStatics();
  void rebuildStatics();
  // Places statics_[i], seen moved by syncStatics (out of its loop: rare); true when its shape must be
  // built again first.
  bool staticMoved(std::size_t i);
  void placeStatic(ColliderSlot& c);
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
  std::vector<StaticWatch> statics_;
  std::vector<StaticPose> staticPoses_;  // by the index in statics_
  std::size_t movingStatics_ = 0;        // of statics_, those not yet at rest (checked in every pass)
  std::vector<ChainWatch> chains_;
  // The watched-write and structure counts as syncStatics last saw them, and the pose pass in which
  // either was seen to move (or the list was rebuilt).
  std::uint64_t staticsSeenWrites_ = 0;
  std::uint64_t staticsSeenStructure_ = 0;
  long staticsChangedAt_ = 0;
  // The world of the components registered (all share one), for its structure count; nullptr until the
  // first registers. Outlives the engine's use of it: the world owns the physics system.
  const World* scene_ = nullptr;
  bool staticsDirty_ = true;
  long posePass_ = 0;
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

  // What the report pass worked out about the two objects of the manifold at one index of the
  // dispatcher's list: kept while the same two objects come back at that index, so that a step reads
  // neither object again (nor, between two one-collider objects, their slots). Everything in it follows
  // from the objects' proxies, which change only in a structure pass or when a collider or body leaves:
  // those forget all facts. About one cache line each; the step's walk is their only reader.
  struct ManifoldFacts {
    const btCollisionObject* body0;
    const btCollisionObject* body1;
    const ProxyInfo* p0;  // nullptr when a side is not the engine's, or both are the same collider: passed by
    const ProxyInfo* p1;
    // Between two one-collider objects (onePair): the only pair, its colliders in key order.
    PairKey key;
    ColliderSlot* a;
    ColliderSlot* b;
    bool flip;     // Bullet's body 0 is `b`
    bool trigger;  // either side a trigger: overlaps, no points
    bool onePair;
  };
  // Works out and keeps the facts of the manifold at `index` (out of line: a step rarely needs it).
  const ManifoldFacts& learnManifoldFacts(std::size_t index, const btPersistentManifold& m);
  void forgetManifoldFacts() { manifoldFacts_.clear(); }

  std::vector<Pair> pairs_;
  std::vector<Pair> nextPairs_;
  std::vector<RawContact> raw_;               // the findings of the last step, in Bullet's order
  std::vector<RawContact> sorted_;            // the same by pair, when they differ from the step before
  std::vector<ManifoldFacts> manifoldFacts_;  // by the index in the dispatcher's list of manifolds
  bool pairsFollowLastRaw_ = false;           // pairs_ is what raw_ made (a purge of pairs_ drops this)
  std::vector<Report> reports_;
  std::vector<ContactPoint> reportContacts_;  // the points of the collision enters in reports_
};

// a * b, bit for bit btTransform's own product (the plain scalar code of the Bullet we build
// against), the basis rows worked out four lanes at once: each lane adds the same products in the
// same order. The fourth lanes are zero, as Bullet's constructors leave them. A trigger riding a body
// is placed this way in every step.
inline btTransform composeFrames(const btTransform& a, const btTransform& b) {
  const btMatrix3x3& m = a.getBasis();
  const btMatrix3x3& n = b.getBasis();
  const btScalar* n0 = n[0];
  const btScalar* n1 = n[1];
  const btScalar* n2 = n[2];
  // Into a local array first: with the result unable to overlap what is read, the rows are packed.
  float r[3][4];
  for (int i = 0; i < 3; ++i) {
    const btScalar* mi = m[i];
    for (int k = 0; k < 4; ++k) r[i][k] = mi[0] * n0[k] + mi[1] * n1[k] + mi[2] * n2[k];
  }
  btTransform out;
  for (int i = 0; i < 3; ++i) {
    std::memcpy(static_cast<btScalar*>(out.getBasis()[i]), r[i], sizeof r[i]);
    out.getBasis()[i][3] = 0.0f;
  }
  out.setOrigin(a(b.getOrigin()));
  return out;
}

glm::vec3 toGlm(const btVector3& v);
btVector3 toBullet(const glm::vec3& v);
glm::quat toGlm(const btQuaternion& q);
btQuaternion toBullet(const glm::quat& q);

}  // namespace platform::physics_detail
