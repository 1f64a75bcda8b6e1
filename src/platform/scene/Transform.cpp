#include "platform/scene/Transform.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.hpp"
#include "platform/scene/GameObject.hpp"

namespace platform {
namespace {

float wrapDegrees(float degrees) {
  // fmod gives back a value of magnitude below 360 as it is, which every angle from atan2 or asin is.
  float d = std::abs(degrees) < 360.0f ? degrees : std::fmod(degrees, 360.0f);
  if (d < 0.0f) d += 360.0f;
  if (d >= 360.0f) d -= 360.0f;
  return d;
}

}  // namespace

glm::quat quatFromEuler(const glm::vec3& e) {
  const glm::quat yaw = glm::angleAxis(glm::radians(e.y), glm::vec3(0, 1, 0));
  const glm::quat pitch = glm::angleAxis(glm::radians(e.x), glm::vec3(1, 0, 0));
  const glm::quat roll = glm::angleAxis(glm::radians(e.z), glm::vec3(0, 0, 1));
  return glm::normalize(yaw * pitch * roll);
}

glm::vec3 eulerFromQuat(const glm::quat& q) {
  // M = Ry * Rx * Rz; glm matrices are indexed [column][row].
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  const float m12 = m[2][1];
  float x, y, z;
  if (std::abs(m12) < 0.99999f) {
    x = std::asin(std::clamp(-m12, -1.0f, 1.0f));
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Looking straight up or down: yaw and roll share one axis, so all of it goes to yaw.
    x = m12 < 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

float headingOf(const glm::quat& rotation) {
  const glm::vec3 f = rotation * glm::vec3(0, 0, 1);
  if (std::abs(f.x) < 1e-9f && std::abs(f.z) < 1e-9f) return eulerFromQuat(rotation).y;
  return wrapDegrees(glm::degrees(std::atan2(f.x, f.z)));
}

namespace {

// The rotation-and-scale part of the local matrix translate(p) * mat4_cast(r) * scale(s), written out:
// the rotation's columns scaled (the translation is the local position as it is). The products glm
// would form add and multiply only exact zeros and ones, so the entries are the same (short of the
// sign of a zero).
glm::mat3 rotationScaleBasis(const glm::quat& r, const glm::vec3& s) {
  const glm::mat3 m = glm::mat3_cast(r);
  return {m[0] * s.x, m[1] * s.y, m[2] * s.z};
}

// parent * local for two matrices whose last row is (0, 0, 0, 1), as every matrix built here is: the
// terms glm's 4x4 product would add for that row are zeros, the rest are added in glm's order.
// The local matrix is taken as its kept rotation-and-scale basis and its position: the product reads
// them where they are kept instead of a 4x4 copy assembled from them, and is written in place.
// Each column is worked out in four lanes at once (the fourth is dropped), into a local array: with
// nothing it writes able to overlap what it reads, the compiler uses packed arithmetic, lane by lane
// the same products and sums.
void composeAffine(glm::mat4& out, const glm::mat4& a, const glm::mat3& basis, const glm::vec3& p) {
  const float* m = &a[0][0];
  const float b[4][3] = {{basis[0].x, basis[0].y, basis[0].z},
                         {basis[1].x, basis[1].y, basis[1].z},
                         {basis[2].x, basis[2].y, basis[2].z},
                         {p.x, p.y, p.z}};
  float r[4][4];
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < 4; ++k) r[c][k] = m[k] * b[c][0] + m[4 + k] * b[c][1] + m[8 + k] * b[c][2];
  for (int k = 0; k < 4; ++k) r[3][k] += m[12 + k];
  for (int c = 0; c < 4; ++c) out[c] = glm::vec4(r[c][0], r[c][1], r[c][2], c == 3 ? 1.0f : 0.0f);
}

// glm::vec3(m * glm::vec4(p, 1)) for a matrix whose last row is (0, 0, 0, 1), added in glm's order
// without the fourth lane (the translation times one is the translation).
glm::vec3 applyAffine(const glm::mat4& m, const glm::vec3& p) {
  return (glm::vec3(m[0]) * p.x + glm::vec3(m[1]) * p.y) + (glm::vec3(m[2]) * p.z + glm::vec3(m[3]));
}

// The inverse of a matrix whose last row is (0, 0, 0, 1): the inverse of its 3x3 part and that part
// undoing the translation. A third of the work of a general 4x4 inverse.
glm::mat4 inverseAffine(const glm::mat4& m) {
  const glm::mat3 inv = glm::inverse(glm::mat3(m));
  const glm::vec3 t = -(inv * glm::vec3(m[3]));
  return {glm::vec4(inv[0], 0.0f), glm::vec4(inv[1], 0.0f), glm::vec4(inv[2], 0.0f), glm::vec4(t, 1.0f)};
}

}  // namespace

const glm::mat3& Transform::localBasis() const {
  if (!world_.localBasisValid) {
    world_.localBasis = rotationScaleBasis(localRotation_, localScale_);
    world_.localBasisValid = true;
  }
  return world_.localBasis;
}

glm::mat4 Transform::localMatrix() const {
  const glm::mat3& b = localBasis();
  return {glm::vec4(b[0], 0.0f), glm::vec4(b[1], 0.0f), glm::vec4(b[2], 0.0f),
          glm::vec4(localPosition_, 1.0f)};
}

const glm::mat4& Transform::worldMatrix() const {
  if (!world_.matrixValid) {
    listWithParent();
    if (parent_) {
      composeAffine(world_.toWorld, parent_->worldMatrix(), localBasis(), localPosition_);
    } else {
      world_.toWorld = localMatrix();
    }
    world_.matrixValid = true;
    world_.inverseValid = false;
  }
  return world_.toWorld;
}

const glm::quat& Transform::keepRotation() const {
  listWithParent();
  world_.rotation = parent_ ? glm::normalize(parent_->worldRotation() * localRotation_) : localRotation_;
  world_.rotationValid = true;
  return world_.rotation;
}

const glm::vec3& Transform::worldScale() const {
  if (!world_.scaleValid) {
    listWithParent();
    world_.scale = parent_ ? parent_->worldScale() * localScale_ : localScale_;
    world_.scaleValid = true;
  }
  return world_.scale;
}

void Transform::keepRotationAndScaleOver(const WorldPose& up) const {
  // The same arithmetic as worldRotation() and worldScale(), on the parent's kept parts.
  listWithParent();
  if (!world_.rotationValid) {
    world_.rotation = glm::normalize(up.rotation * localRotation_);
    world_.rotationValid = true;
  }
  if (!world_.scaleValid) {
    world_.scale = up.scale * localScale_;
    world_.scaleValid = true;
  }
}

void Transform::keepMatrixRotationScale() const {
  if (world_.matrixValid && world_.rotationValid && world_.scaleValid) return;
  if (!parent_) {
    // A root's world rotation and scale are its local ones.
    worldMatrix();
    world_.rotation = localRotation_;
    world_.scale = localScale_;
    world_.rotationValid = world_.scaleValid = true;
    return;
  }
  parent_->keepMatrixRotationScale();
  // The same arithmetic as worldMatrix(), worldRotation() and worldScale(), on the parent's kept parts.
  const WorldPose& up = parent_->world_;
  if (!world_.matrixValid) {
    listWithParent();
    composeAffine(world_.toWorld, up.toWorld, localBasis(), localPosition_);
    world_.matrixValid = true;
    world_.inverseValid = false;
  }
  keepRotationAndScaleOver(up);
}

Transform::Pose Transform::worldPose() const {
  if (!parent_) return {localPosition_, localRotation_, localScale_};
  if (!world_.positionValid || !world_.rotationValid || !world_.scaleValid) {
    // The object's own matrix is not needed: its position is its parent's matrix applied to the local
    // one, as position() computes it.
    parent_->keepMatrixRotationScale();
    const WorldPose& up = parent_->world_;
    if (!world_.positionValid) {
      listWithParent();
      world_.position = applyAffine(up.toWorld, localPosition_);
      world_.positionValid = true;
    }
    keepRotationAndScaleOver(up);
  }
  return {world_.position, world_.rotation, world_.scale};
}

void Transform::poseWritten() {
  owner_->noteChange(GameObject::kPoseChanged);
}

void Transform::changed() const {
  // Nothing below a transform that keeps no part is kept (a kept part's parent keeps that part too), so
  // the walk stops there.
  if (!world_.anyKept()) return;
  forgetHere();
  forgetChildren();
}

void Transform::forgetChildren() const {
  // Every child that keeps a part is on the list; once they have all forgotten, none is.
  const Transform* c = world_.firstKept;
  world_.firstKept = nullptr;
  while (c) {
    const Transform* next = c->world_.nextKept;
    c->world_.listed = false;
    c->changed();
    c = next;
  }
}

void Transform::unlistFromParent() {
  if (!world_.listed) return;
  const Transform** link = &parent_->world_.firstKept;
  while (*link != this) link = &(*link)->world_.nextKept;
  *link = world_.nextKept;
  world_.listed = false;
}

void Transform::hierarchyMoved() {
  // The parent changed: this transform's kept parts are stale whatever its old parent kept.
  forgetHere();
  forgetChildren();
}

const glm::mat4& Transform::localToWorldMatrix() const {
  return worldMatrix();
}

const glm::mat4& Transform::worldToLocalMatrix() const {
  const glm::mat4& toWorld = worldMatrix();
  if (!world_.inverseValid) {
    world_.toLocal = inverseAffine(toWorld);
    world_.inverseValid = true;
  }
  return world_.toLocal;
}

const glm::vec3& Transform::worldPosition() const {
  if (!world_.positionValid) {
    listWithParent();
    world_.position = parent_->transformPoint(localPosition_);
    world_.positionValid = true;
  }
  return world_.position;
}

glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
  return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

void Transform::setPosition(const glm::vec3& worldPosition) {
  assign(localPosition_, parent_ ? parent_->inverseTransformPoint(worldPosition) : worldPosition);
}

void Transform::setRotation(const glm::quat& worldRotation) {
  assign(localRotation_, parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * worldRotation)
                                 : glm::normalize(worldRotation));
}

void Transform::setPositionAndRotation(const glm::vec3& p, const glm::quat& r) {
  // Both local values depend on the parent alone, so neither write changes what the other reads.
  const glm::vec3 position = parent_ ? parent_->inverseTransformPoint(p) : p;
  const glm::quat rotation =
      parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * r) : glm::normalize(r);
  // The first write that changes a value forgets what is kept below; the second then finds nothing
  // kept and stops at once.
  assign(localPosition_, position);
  assign(localRotation_, rotation);
}

void Transform::lookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp) {
  const glm::vec3 dir = worldTarget - position();
  if (glm::length(dir) < 1e-6f) return;
  const glm::vec3 f = glm::normalize(dir);
  glm::vec3 r = glm::cross(worldUp, f);
  if (glm::length(r) < 1e-6f) r = glm::cross(glm::vec3(0, 0, 1), f);
  r = glm::normalize(r);
  const glm::vec3 u = glm::cross(f, r);
  setRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

bool Transform::setParent(Transform* newParent, bool keepWorldPose) {
  if (newParent == parent_) return true;
  for (Transform* p = newParent; p; p = p->parent_) {
    if (p == this) {
      log::error("Transform: cannot parent " + owner_->name() + " under its own descendant");
      return false;
    }
  }
  const glm::vec3 worldPos = position();
  const glm::quat worldRot = rotation();
  const glm::vec3 worldScale = lossyScale();
  detachFromParent();
  parent_ = newParent;
  if (parent_) {
    parent_->children_.push_back(this);
    if (owner_->trackedBelow_ != 0) parent_->owner_->addTrackedBelow(owner_->trackedBelow_);
  }
  if (keepWorldPose) {
    setPosition(worldPos);
    setRotation(worldRot);
    const glm::vec3 parentScale = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
    assign(localScale_,
           worldScale / glm::max(glm::abs(parentScale), glm::vec3(1e-9f)) * glm::sign(parentScale));
  }
  hierarchyMoved();
  owner_->hierarchyChanged();
  return true;
}

void Transform::detachFromParent() {
  if (!parent_) return;
  unlistFromParent();
  if (owner_->trackedBelow_ != 0) parent_->owner_->addTrackedBelow(-owner_->trackedBelow_);
  std::erase(parent_->children_, this);
  parent_ = nullptr;
  hierarchyMoved();
}

Transform* Transform::child(int index) const {
  if (index < 0 || index >= childCount()) {
    log::error("Transform: " + owner_->name() + " has no child " + std::to_string(index));
    return nullptr;
  }
  return children_[static_cast<std::size_t>(index)];
}

int Transform::siblingIndex() const {
  if (!parent_) return 0;
  const auto it = std::ranges::find(parent_->children_, this);
  return static_cast<int>(it - parent_->children_.begin());
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::isChildOf(const Transform& ancestor) const {
  for (const Transform* p = this; p; p = p->parent_)
    if (p == &ancestor) return true;
  return false;
}

Transform* Transform::findDescendant(std::string_view name) const {
  for (Transform* c : children_) {
    if (c->owner_->name() == name && !c->owner_->isDestroyed()) return c;
    if (Transform* found = c->findDescendant(name)) return found;
  }
  return nullptr;
}

}  // namespace platform
