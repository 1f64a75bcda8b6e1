#pragma once
// Colliders: the shapes the physics world knows, one per component, on scene objects.
//
// A collider moves with the nearest Rigidbody on its object or above it (its attached body); with no
// Rigidbody above it, it is static. Its pose is its object's world pose; `center` is an offset in the
// object's local space; sizes are in the object's local units and scale with its world scale (lossy
// scale: a rotated, non-uniformly scaled parent is approximated). Its layer is its object's layer.
// A trigger reports overlaps (onTriggerEnter / Stay / Exit) and pushes nothing; a solid collider
// collides and reports contacts (onCollisionEnter / Exit). Reports need a Rigidbody on at least one
// side; two solids also need a dynamic body on one side (see PhysicsWorld.hpp).
//
// Bad values (a zero, negative or non-finite size, a mesh without triangles) write one error line and
// change nothing; a collider built from a bad definition stays out of the physics world until it gets a
// good shape. Changes take effect at the next physics step or ray cast. Main thread only.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/scene/Component.hpp"

namespace platform {

class Rigidbody;
class PhysicsWorld;
namespace physics_detail {
struct ColliderSlot;
class Engine;
}  // namespace physics_detail

// One point of contact between two colliders, as the receiving side sees it.
struct ContactPoint {
  glm::vec3 point{0.0f};               // world position, metres
  glm::vec3 normal{0.0f, 1.0f, 0.0f};  // unit, from the other collider toward this one
  float separation = 0.0f;             // metres; negative while the shapes overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// A collision as one side receives it. Pointers are valid during the report call.
struct Collision {
  Collider* collider = nullptr;        // the other collider
  GameObject* gameObject = nullptr;    // the other collider's object
  Rigidbody* rigidbody = nullptr;      // the other collider's body; nullptr when it is static
  std::vector<ContactPoint> contacts;  // every contact point of the step; empty on exit
};

class Collider : public Component {
 public:
  enum class ShapeKind { Box, Sphere, Capsule, ConvexHull, TriangleMesh };

  ~Collider() override;

  virtual ShapeKind shapeKind() const = 0;

  bool isTrigger() const { return trigger_; }
  void setTrigger(bool trigger);
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  const glm::vec3& center() const { return center_; }
  // Refuses (error line) a non-finite centre.
  void setCenter(const glm::vec3& center);

  // The body this collider moves with, or nullptr when it is static (as of the last physics pass).
  Rigidbody* attachedRigidbody() const;
  // Takes part in the physics world now: a good shape, enabled, on an active object.
  bool inSimulation() const;

  void describe(nlohmann::json& out) const override;

 protected:
  Collider() = default;
  void init(const glm::vec3& center, bool trigger);
  // A subclass changed its shape's values; false (and nothing else) when `ok` is false.
  void shapeChanged(bool ok);
  bool hasValidShape() const { return valid_; }

  void onAttached() override;
  void onDetached() override;

 private:
  friend class physics_detail::Engine;
  PhysicsWorld* physics_ = nullptr;
  physics_detail::ColliderSlot* slot_ = nullptr;
  glm::vec3 center_{0.0f};
  bool trigger_ = false;
  bool enabled_ = true;
  bool valid_ = true;
};

class BoxCollider : public Collider {
 public:
  struct Definition {
    glm::vec3 size{1.0f};  // full edge lengths, local units, each > 0
    glm::vec3 center{0.0f};
    bool isTrigger = false;
  };
  BoxCollider() = default;
  explicit BoxCollider(const Definition& definition);

  ShapeKind shapeKind() const override { return ShapeKind::Box; }
  const glm::vec3& size() const { return size_; }
  void setSize(const glm::vec3& size);
  void describe(nlohmann::json& out) const override;

 private:
  glm::vec3 size_{1.0f};
};

class SphereCollider : public Collider {
 public:
  struct Definition {
    float radius = 0.5f;  // > 0; scaled by the largest axis of the object's scale
    glm::vec3 center{0.0f};
    bool isTrigger = false;
  };
  SphereCollider() = default;
  explicit SphereCollider(const Definition& definition);

  ShapeKind shapeKind() const override { return ShapeKind::Sphere; }
  float radius() const { return radius_; }
  void setRadius(float radius);
  void describe(nlohmann::json& out) const override;

 private:
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  enum class Axis { X = 0, Y = 1, Z = 2 };
  struct Definition {
    float radius = 0.5f;  // > 0
    float height = 2.0f;  // total length including both caps, > 0; at least 2 x radius in effect
    Axis direction = Axis::Y;
    glm::vec3 center{0.0f};
    bool isTrigger = false;
  };
  CapsuleCollider() = default;
  explicit CapsuleCollider(const Definition& definition);

  ShapeKind shapeKind() const override { return ShapeKind::Capsule; }
  float radius() const { return radius_; }
  float height() const { return height_; }
  Axis direction() const { return direction_; }
  void setRadius(float radius);
  void setHeight(float height);
  void setDirection(Axis direction);
  void describe(nlohmann::json& out) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  Axis direction_ = Axis::Y;
};

// A convex hull of the vertices (convex = true; allowed on bodies) or a triangle mesh (convex = false;
// static only: under a Rigidbody it writes one error line and stays out of the world). Vertices are in
// the object's local space.
class MeshCollider : public Collider {
 public:
  struct Definition {
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle; ignored by a convex hull
    bool convex = false;
    bool isTrigger = false;
  };
  MeshCollider() = default;
  explicit MeshCollider(const Definition& definition);

  ShapeKind shapeKind() const override { return convex_ ? ShapeKind::ConvexHull : ShapeKind::TriangleMesh; }
  // Refuses (error line) non-finite vertices, indices out of range or not a multiple of 3, a triangle
  // mesh without triangles, a hull of fewer than 4 points, and a mesh whose bounds have no extent.
  void setMesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices, bool convex);
  const std::vector<glm::vec3>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }
  bool convex() const { return convex_; }
  void describe(nlohmann::json& out) const override;

 private:
  std::vector<glm::vec3> vertices_;
  std::vector<std::uint32_t> indices_;
  bool convex_ = false;
};

}  // namespace platform
