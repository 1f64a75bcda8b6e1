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
  // A setter that writes the value already held (bit for bit) keeps the world poses derived below.
  void setLocalPosition(const glm::vec3& p) { assign(localPosition_, p); }
  void setLocalRotation(const glm::quat& r) { assign(localRotation_, glm::normalize(r)); }
  void setLocalScale(const glm::vec3& s) { assign(localScale_, s); }
  glm::vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
  // Counts the writes that changed a local value (position, rotation or scale) bit for bit; a write of
  // the value already held does not count. An unchanged count means unchanged local values, so a
  // watcher of many transforms can tell "not moved" by one integer instead of comparing poses.
  std::uint64_t localVersion() const { return localVersion_; }
  void setLocalEulerAngles(const glm::vec3& e) { assign(localRotation_, quatFromEuler(e)); }

  glm::vec3 position() const { return parent_ ? worldPosition() : localPosition_; }
  glm::quat rotation() const { return parent_ ? worldRotation() : localRotation_; }
  glm::vec3 lossyScale() const { return parent_ ? worldScale() : localScale_; }
  // position(), rotation() and lossyScale() together, bit for bit the values the three calls return,
  // from one walk up the parents instead of three (a reader that needs all three, as the physics layer
  // does for a body every time it moves, pays for about the dearest of them).
  struct Pose {
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
  };
  Pose worldPose() const;
  void setPosition(const glm::vec3& worldPosition);
  void setRotation(const glm::quat& worldRotation);
  glm::vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
  void setEulerAngles(const glm::vec3& e) { setRotation(quatFromEuler(e)); }
  // The same local values as setPosition(p) then setRotation(r), in one call (the physics layer writes
  // a moving body's pose this way after every step).
  void setPositionAndRotation(const glm::vec3& p, const glm::quat& r);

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
  void changed() const;
  template <typename V>
  void assign(V& slot, const V& value) {
    if (sameBits(slot, value)) return;
    slot = value;
    ++localVersion_;
    world_.localBasisValid = false;
    changed();
    poseWritten();
  }
  // Tells the object's world of the write when a collider or body follows this object or one below it.
  void poseWritten();

  // Derived from the local poses up the parents on request, each part on its own (a rotation needs no
  // matrix), with the same arithmetic as without keeping them. A kept part's parent keeps it too (a
  // kept position needs its parent's matrix).
  // The flags and the small parts first: a walk that forgets or reads one part touches one line, not
  // the matrices behind them.
  struct WorldPose {
    bool matrixValid = false;
    bool inverseValid = false;
    bool rotationValid = false;
    bool scaleValid = false;
    bool positionValid = false;
    // The local matrix's rotation-and-scale columns: a function of the local values alone, so kept
    // until one of those is written, whatever the parents do (an object riding on a moving one gets
    // its world matrix rebuilt every step from a local matrix that stays put).
    bool localBasisValid = false;
    // On the parent's list of children that may keep a part (see firstKept).
    bool listed = false;
    // The children that may keep a part, linked through their nextKept: every child that keeps one is
    // on it, so forgetting below walks these and passes over the others without reading them (a car
    // has many parts and one or two of them are asked for their world pose). A child that forgets on
    // its own change stays on until the parent forgets, which empties the list.
    const Transform* firstKept = nullptr;
    const Transform* nextKept = nullptr;
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    glm::vec3 position{0.0f};  // kept for a child only; a root's position is its local one
    glm::mat4 toWorld{1.0f};
    glm::mat4 toLocal{1.0f};  // kept only with toWorld
    glm::mat3 localBasis{1.0f};
    bool anyKept() const { return matrixValid || rotationValid || scaleValid || positionValid; }
  };

  const glm::mat4& worldMatrix() const;
  const glm::vec3& worldPosition() const;
  // A kept rotation is read in place; only working it out takes a call.
  const glm::quat& worldRotation() const { return world_.rotationValid ? world_.rotation : keepRotation(); }
  const glm::quat& keepRotation() const;
  const glm::vec3& worldScale() const;
  // The kept local basis, made first if it is not kept.
  const glm::mat3& localBasis() const;
  // Makes the matrix, rotation and scale kept here (and so up the parents), in one walk.
  void keepMatrixRotationScale() const;
  // Keeps the rotation and scale that are not kept yet, from the parent's kept ones (`up`).
  void keepRotationAndScaleOver(const WorldPose& up) const;
  // Called before a part is kept: puts this transform on its parent's list if it is not on it yet.
  void listWithParent() const {
    if (world_.listed || !parent_) return;
    world_.listed = true;
    world_.nextKept = parent_->world_.firstKept;
    parent_->world_.firstKept = this;
  }
  // Takes this transform off its parent's list, before the parent changes.
  void unlistFromParent();
  void forgetHere() const {
    world_.matrixValid = world_.inverseValid = world_.rotationValid = world_.scaleValid =
        world_.positionValid = false;
  }
  void hierarchyMoved();
  void forgetChildren() const;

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
