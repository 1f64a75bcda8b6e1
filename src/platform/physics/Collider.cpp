/*
 * Validates the values of collider shapes and passes accepted changes on to the physics engine.
 * The problem functions return a text, empty when the value is fine; size and mesh setters ask
 * them before storing, so a refused value leaves the old one in place. The link to the engine is
 * slot_, which is held from onAttached to onDetached. Without a slot a setter only stores, and
 * onAttached examines whatever has been stored by then.
 */
#include "platform/physics/Collider.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/Log.hpp"
#include "platform/physics/PhysicsInternal.hpp"
#include "platform/scene/GameObject.hpp"

namespace platform {
namespace {

bool finite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// The comparison alone already rejects NaN; isfinite is there for infinity.
bool positive(float v) {
  return std::isfinite(v) && v > 0.0f;
}

nlohmann::json vec(const glm::vec3& v) {
  return {v.x, v.y, v.z};
}

std::string boxProblem(const glm::vec3& size) {
  return positive(size.x) && positive(size.y) && positive(size.z) ? "" : "size must be positive and finite";
}
std::string radiusProblem(float radius) {
  return positive(radius) ? "" : "radius must be positive and finite";
}
std::string heightProblem(float height) {
  return positive(height) ? "" : "height must be positive and finite";
}

// Returns the first problem found, and the order matters: the empty test protects front() below,
// and the bounds are taken only from finite vertices. A hull's indices are not looked at.
std::string meshProblem(const std::vector<glm::vec3>& vertices, const std::vector<std::uint32_t>& indices,
                        bool convex) {
  if (vertices.empty()) return "mesh has no vertices";
  for (const glm::vec3& v : vertices)
    if (!finite(v)) return "mesh vertices must be finite";
  if (convex) {
    if (vertices.size() < 4) return "a convex mesh needs at least 4 vertices";
  } else {
    // With 4 vertices the valid indices are 0 to 3, and 7 indices fail because one is left over.
    if (indices.empty() || indices.size() % 3 != 0)
      return "mesh indices must come in threes, at least one triangle";
    for (std::uint32_t i : indices)
      if (i >= vertices.size()) return "mesh index out of range";
  }
  glm::vec3 lo = vertices.front(), hi = vertices.front();
  for (const glm::vec3& v : vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  // A flat mesh passes: bounds of 2 x 0 x 2 have a diagonal of about 2.83. A mesh whose vertices
  // all coincide has a diagonal of 0 and fails.
  if (!(glm::length(hi - lo) > 0.0f)) return "mesh has no extent";
  return "";
}

void refuse(const Collider& collider, const std::string& problem) {
  log::error(collider.kindName() + " on " + collider.gameObject().name() + ": " + problem);
}

// The casts rely on shapeKind() naming the real class, with both mesh kinds coming from
// MeshCollider. A kind without a case here would fall through to the empty text and count as good.
std::string shapeProblemOf(const Collider& c) {
  switch (c.shapeKind()) {
    case Collider::ShapeKind::Box:
      return boxProblem(static_cast<const BoxCollider&>(c).size());
    case Collider::ShapeKind::Sphere:
      return radiusProblem(static_cast<const SphereCollider&>(c).radius());
    case Collider::ShapeKind::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      if (auto p = radiusProblem(cap.radius()); !p.empty()) return p;
      return heightProblem(cap.height());
    }
    case Collider::ShapeKind::ConvexHull:
    case Collider::ShapeKind::TriangleMesh: {
      const auto& m = static_cast<const MeshCollider&>(c);
      return meshProblem(m.vertices(), m.indices(), m.convex());
    }
  }
  return "";
}

}  // namespace

// ---------------------------------------------------------------- Collider

Collider::~Collider() = default;

// Meant for constructors: it stores without checking or telling the engine. onAttached looks at
// the centre later.
void Collider::init(const glm::vec3& center, bool trigger) {
  center_ = center;
  trigger_ = trigger;
}

void Collider::setTrigger(bool trigger) {
  if (trigger == trigger_) return;
  trigger_ = trigger;
  // False says the shape's own values are unchanged, so the engine marks the collider for a new
  // structure pass without setting shapeDirty.
  if (slot_) physics_->engine().colliderChanged(*slot_, false);
}

void Collider::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (slot_) physics_->engine().colliderChanged(*slot_, false);
}

void Collider::setCenter(const glm::vec3& center) {
  if (!finite(center)) {
    log::error(kindName() + " on " + gameObject().name() + ": center must be finite");
    return;
  }
  center_ = center;
  // A new centre only queues the collider for placing, without marking the structure for
  // rebuilding. While it is already queued, further calls add nothing.
  if (slot_) physics_->engine().colliderMoved(*slot_);
}

// Asks the scene hierarchy at the time of the call, not the owner recorded in the slot.
Rigidbody* Collider::attachedRigidbody() const {
  if (isDestroyed()) return nullptr;
  return gameObject().getComponentInParent<Rigidbody>();
}

// With an owning body the answer is that body's inWorld flag, otherwise the flag of the collider's
// own object.
bool Collider::inSimulation() const {
  if (!slot_ || !slot_->present) return false;
  return slot_->owner ? slot_->owner->inWorld : slot_->objectInWorld;
}

// The way back in for a collider held out by a bad size or an empty mesh: valid_ turns true, and
// passing true makes the engine set shapeDirty as well.
void Collider::shapeChanged(bool ok) {
  if (!ok) return;
  valid_ = true;
  if (slot_) physics_->engine().colliderChanged(*slot_, true);
}

void Collider::onAttached() {
  physics_ = &PhysicsWorld::of(world());
  // A definition is checked here, where the object's name is known; a bad one keeps the collider out.
  const auto* mesh = dynamic_cast<const MeshCollider*>(this);
  if (mesh && mesh->vertices().empty()) {
    // An empty mesh is caught before shapeProblemOf, which would report it as an error.
    valid_ = false;  // no mesh given yet: it waits for setMesh
  } else if (const std::string problem = shapeProblemOf(*this); !problem.empty()) {
    refuse(*this, problem);
    valid_ = false;
  } else if (!finite(center_)) {
    refuse(*this, "center must be finite");
    valid_ = false;
  }
  // Runs for an invalid collider too: later setters need the slot to tell the engine about a good
  // shape.
  slot_ = physics_->engine().addCollider(*this);
}

// The engine frees the slot and still uses its game object while doing so, so the object must be
// alive here. Clearing the pointer keeps later setters from reaching freed memory.
void Collider::onDetached() {
  if (slot_) physics_->engine().removeCollider(slot_);
  slot_ = nullptr;
}

// Writes the keys shared by all shapes; each subclass calls this first and then adds its own.
void Collider::describe(nlohmann::json& out) const {
  out["trigger"] = trigger_;
  out["enabled"] = enabled_;
  out["inSimulation"] = inSimulation();
  out["center"] = vec(center_);
}

// ---------------------------------------------------------------- shapes

BoxCollider::BoxCollider(const Definition& d) : size_(d.size) {
  init(d.center, d.isTrigger);
}

void BoxCollider::setSize(const glm::vec3& size) {
  if (const std::string p = boxProblem(size); !p.empty()) return refuse(*this, p);
  size_ = size;
  shapeChanged(true);
}

void BoxCollider::describe(nlohmann::json& out) const {
  Collider::describe(out);
  out["size"] = vec(size_);
}

SphereCollider::SphereCollider(const Definition& d) : radius_(d.radius) {
  init(d.center, d.isTrigger);
}

void SphereCollider::setRadius(float radius) {
  if (const std::string p = radiusProblem(radius); !p.empty()) return refuse(*this, p);
  radius_ = radius;
  shapeChanged(true);
}

void SphereCollider::describe(nlohmann::json& out) const {
  Collider::describe(out);
  out["radius"] = radius_;
}

CapsuleCollider::CapsuleCollider(const Definition& d)
    : radius_(d.radius), height_(d.height), direction_(d.direction) {
  init(d.center, d.isTrigger);
}

// Radius and height are checked separately, never against each other: radius 1 with height 1 is
// accepted, although two caps alone would need 2.
void CapsuleCollider::setRadius(float radius) {
  if (const std::string p = radiusProblem(radius); !p.empty()) return refuse(*this, p);
  radius_ = radius;
  shapeChanged(true);
}

void CapsuleCollider::setHeight(float height) {
  if (const std::string p = heightProblem(height); !p.empty()) return refuse(*this, p);
  height_ = height;
  shapeChanged(true);
}

void CapsuleCollider::setDirection(Axis direction) {
  direction_ = direction;
  shapeChanged(true);
}

void CapsuleCollider::describe(nlohmann::json& out) const {
  Collider::describe(out);
  out["radius"] = radius_;
  out["height"] = height_;
  out["direction"] = static_cast<int>(direction_);
}

MeshCollider::MeshCollider(const Definition& d)
    : vertices_(d.vertices), indices_(d.indices), convex_(d.convex) {
  // The definition has no centre, so a mesh starts with a zero offset.
  init(glm::vec3(0.0f), d.isTrigger);
}

// The check runs before the moves, so a refused mesh leaves the old one whole. Because convex_
// decides shapeKind(), this call can also switch the collider between hull and triangle mesh.
void MeshCollider::setMesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices, bool convex) {
  if (const std::string p = meshProblem(vertices, indices, convex); !p.empty()) return refuse(*this, p);
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  convex_ = convex;
  shapeChanged(true);
}

void MeshCollider::describe(nlohmann::json& out) const {
  Collider::describe(out);
  out["vertices"] = vertices_.size();
  // A hull's indices are unchecked, so the division may round down: 7 indices are reported as 2
  // triangles.
  out["triangles"] = indices_.size() / 3;
  out["convex"] = convex_;
}

}  // namespace platform
