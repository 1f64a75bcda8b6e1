#pragma once
// A scene object's pose: local position, rotation and scale relative to its parent, an ordered list of
// children addressed by index, and the world pose derived on request and kept until the pose of the
// object or of a parent changes (a change forgets the kept world poses below it).
// Axes: x right, y up, z forward. Euler angles in degrees apply roll (z), then pitch (x), then yaw (y);
// positive yaw turns +z toward +x, positive pitch turns +z toward -y. Owned by its GameObject.
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/SameBits.hpp"

namespace platform {

class GameObject;

// Rotation from Euler angles in degrees (x = pitch, y = yaw, z = roll) and back, angles in [0, 360).
glm::quat quatFromEuler(const glm::vec3& eulerDegrees);
glm::vec3 eulerFromQuat(const glm::quat& rotation);
// Heading of a rotation: the yaw of its forward axis in [0, 360).
float headingOf(const glm::quat& rotation);

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  const glm::vec3& localPosition() const { return localPosition_; }
  const glm::quat& localRotation() const { return localRotation_; }
  const glm::vec3& localScale() const { return localScale_; }
  // A setter that writes the value already held (bit for bit) changes nothing: the world poses derived
  // below stay kept and nobody is told of a move. One that changes a value tells the object's world
  // when a collider or body follows the object or one below it (GameObject::trackChanges).
  void setLocalPosition(const glm::vec3& p) { assign(localPosition_, p); }
  void setLocalRotation(const glm::quat& r) { assign(localRotation_, glm::normalize(r)); }
  void setLocalScale(const glm::vec3& s) { assign(localScale_, s); }
  glm::vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
  // Counts the writes that changed a local value (position, rotation or scale) bit for bit; a write of
  // the value already held does not count. An unchanged count means unchanged local values.
  std::uint64_t localVersion() const { return localVersion_; }
  void setLocalEulerAngles(const glm::vec3& e) { assign(localRotation_, quatFromEuler(e)); }

  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 lossyScale() const;
  // position(), rotation() and lossyScale() together.
  struct Pose {
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
  };
  Pose worldPose() const { return {position(), rotation(), lossyScale()}; }
  void setPosition(const glm::vec3& worldPosition);
  void setRotation(const glm::quat& worldRotation);
  glm::vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
  void setEulerAngles(const glm::vec3& e) { setRotation(quatFromEuler(e)); }
  // setPosition(p) then setRotation(r) (the physics layer writes a moving body's pose this way).
  void setPositionAndRotation(const glm::vec3& p, const glm::quat& r) {
    setPosition(p);
    setRotation(r);
  }

  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

  glm::mat4 localMatrix() const;
  const glm::mat4& localToWorldMatrix() const;
  const glm::mat4& worldToLocalMatrix() const;
  glm::vec3 transformPoint(const glm::vec3& local) const;
  glm::vec3 inverseTransformPoint(const glm::vec3& world) const;
  glm::vec3 transformDirection(const glm::vec3& local) const { return rotation() * local; }
  glm::vec3 inverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(rotation()) * world;
  }

  void translate(const glm::vec3& worldOffset) { setPosition(position() + worldOffset); }
  // Rotates by Euler angles about the object's own axes.
  void rotateLocal(const glm::vec3& eulerDegrees) {
    setLocalRotation(localRotation_ * quatFromEuler(eulerDegrees));
  }
  // Turns the forward axis toward `worldTarget`, keeping `worldUp` up; nothing when the target is here.
  void lookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = {0, 1, 0});

  Transform* parent() const { return parent_; }
  // Re-parents under `newParent` (nullptr = root). With keepWorldPose the world pose stays where it is,
  // otherwise the local values stay and the world pose moves. Refuses (false) a cycle.
  bool setParent(Transform* newParent, bool keepWorldPose = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  // The child at `index` in order, or nullptr (and an error line) when out of range.
  Transform* child(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  int siblingIndex() const;
  Transform* root();
  bool isChildOf(const Transform& ancestor) const;
  // The first descendant (depth first) whose object has this exact name, or nullptr.
  Transform* findDescendant(std::string_view name) const;

 private:
  friend class GameObject;
  friend class World;
  void detachFromParent();
  // The local pose or the parent changed: the kept world poses of this object and below are stale.
  void changed();
  template <typename V>
  void assign(V& slot, const V& value) {
    if (sameBits(slot, value)) return;
    slot = value;
    ++localVersion_;
    changed();
    poseWritten();
  }
  // Tells the object's world of the write when a collider or body follows this object or one below it.
  void poseWritten();

  // Derived from the local poses up the parents on the first read after a change, kept until the
  // next change of this transform or one above it (a kept pose's parent keeps its own).
  struct WorldPose {
    bool valid = false;
    bool inverseValid = false;
    glm::mat4 toWorld{1.0f};
    glm::mat4 toLocal{1.0f};  // kept only with toWorld
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
  };
  const WorldPose& kept() const;

  GameObject* owner_;
  mutable WorldPose world_;
  std::vector<Transform*> children_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  Transform* parent_ = nullptr;
  std::uint64_t localVersion_ = 0;
};

}  // namespace platform
