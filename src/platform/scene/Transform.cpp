/*
 * Converts between Euler angles and quaternions, and derives world poses from local ones through
 * the tree of transforms. Reads of world values go through kept(), which fills a stale cache from
 * the root downward; writes go through assign(), which drops the caches below before reporting the
 * change. World setters first convert their argument into the parent's space, so only local values
 * are ever stored as the source. Re-parenting detaches, links, then rewrites the local values if
 * the world pose must stay.
 */
#include "platform/scene/Transform.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.hpp"
#include "platform/scene/GameObject.hpp"

namespace platform {
namespace {

// fmod keeps the sign, so -90 becomes 270. A tiny negative such as -1e-6 rounds to exactly 360
// when 360 is added, and the second test folds that to 0 to keep the range half open.
float wrapDegrees(float degrees) {
  float d = std::fmod(degrees, 360.0f);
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
  // The y part of the forward axis, equal to -sin(pitch): a pitch of 30 gives -0.5, and asin(0.5)
  // returns 30.
  const float m12 = m[2][1];
  float x, y, z;
  if (std::abs(m12) < 0.99999f) {
    x = std::asin(std::clamp(-m12, -1.0f, 1.0f));
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Looking straight up or down: yaw and roll share one axis, so all of it goes to yaw.
    x = m12 < 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    // With roll taken as 0, the first column is (cos yaw, 0, -sin yaw), which gives yaw back.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

float headingOf(const glm::quat& rotation) {
  const glm::vec3 f = rotation * glm::vec3(0, 0, 1);
  // A vertical forward axis has no horizontal part for atan2 to measure, so the yaw of the Euler
  // form stands in.
  if (std::abs(f.x) < 1e-9f && std::abs(f.z) < 1e-9f) return eulerFromQuat(rotation).y;
  return wrapDegrees(glm::degrees(std::atan2(f.x, f.z)));
}

glm::mat4 Transform::localMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
  m *= glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

// Recursing into the parent first is what guarantees that a valid pose has valid ancestors, the
// rule changed() relies on to stop early.
const Transform::WorldPose& Transform::kept() const {
  if (world_.valid) return world_;
  if (parent_) {
    const WorldPose& p = parent_->kept();
    world_.toWorld = p.toWorld * localMatrix();
    // Rotation and scale are accumulated beside the matrix, not extracted from it. Under a rotated
    // child of an unevenly scaled parent the matrix can hold shear that these two do not express.
    world_.rotation = glm::normalize(p.rotation * localRotation_);
    world_.scale = p.scale * localScale_;
  } else {
    world_.toWorld = localMatrix();
    world_.rotation = localRotation_;
    world_.scale = localScale_;
  }
  world_.valid = true;
  world_.inverseValid = false;
  return world_;
}

void Transform::poseWritten() {
  owner_->noteChange(GameObject::kPoseChanged);
}

void Transform::changed() {
  // Nothing below a stale pose is kept (a kept pose always has a kept parent), so the walk stops there.
  if (!world_.valid) return;
  world_.valid = false;
  world_.inverseValid = false;
  for (Transform* c : children_) c->changed();
}

const glm::mat4& Transform::localToWorldMatrix() const {
  return kept().toWorld;
}

const glm::mat4& Transform::worldToLocalMatrix() const {
  const WorldPose& w = kept();
  if (!w.inverseValid) {
    world_.toLocal = glm::inverse(w.toWorld);
    world_.inverseValid = true;
  }
  return world_.toLocal;
}

// Needs only the parent's matrix, so this transform's own pose can stay stale.
glm::vec3 Transform::position() const {
  return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

glm::quat Transform::rotation() const {
  return parent_ ? kept().rotation : localRotation_;
}

glm::vec3 Transform::lossyScale() const {
  return parent_ ? kept().scale : localScale_;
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

void Transform::lookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp) {
  const glm::vec3 dir = worldTarget - position();
  if (glm::length(dir) < 1e-6f) return;
  const glm::vec3 f = glm::normalize(dir);
  glm::vec3 r = glm::cross(worldUp, f);
  // The forward axis is parallel to worldUp, so the cross product vanishes; world z takes its
  // place to give a usable right axis.
  if (glm::length(r) < 1e-6f) r = glm::cross(glm::vec3(0, 0, 1), f);
  r = glm::normalize(r);
  const glm::vec3 u = glm::cross(f, r);
  setRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

bool Transform::setParent(Transform* newParent, bool keepWorldPose) {
  if (newParent == parent_) return true;
  // The walk starts at newParent itself, so parenting to itself is refused too, before anything is
  // modified.
  for (Transform* p = newParent; p; p = p->parent_) {
    if (p == this) {
      log::error("Transform: cannot parent " + owner_->name() + " under its own descendant");
      return false;
    }
  }
  // Read before detaching, because these values still depend on the old parent.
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
    // Divides by the parent's scale with its sign kept: world 3 under parent -2 gives 3 / 2 * -1 =
    // -1.5. A zero parent axis yields 0, since sign(0) is 0.
    assign(localScale_,
           worldScale / glm::max(glm::abs(parentScale), glm::vec3(1e-9f)) * glm::sign(parentScale));
  }
  world_.valid = true;  // so that the walk reaches the children's kept poses
  changed();
  owner_->hierarchyChanged();
  return true;
}

void Transform::detachFromParent() {
  if (!parent_) return;
  // Must run while parent_ is still set; it takes back the count that setParent() added to that
  // parent.
  if (owner_->trackedBelow_ != 0) parent_->owner_->addTrackedBelow(-owner_->trackedBelow_);
  std::erase(parent_->children_, this);
  parent_ = nullptr;
  world_.valid = true;
  changed();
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

// A transform counts as a child of itself, since the walk starts here.
bool Transform::isChildOf(const Transform& ancestor) const {
  for (const Transform* p = this; p; p = p->parent_)
    if (p == &ancestor) return true;
  return false;
}

Transform* Transform::findDescendant(std::string_view name) const {
  for (Transform* c : children_) {
    // A destroyed match is passed over, but the search still goes on below it.
    if (c->owner_->name() == name && !c->owner_->isDestroyed()) return c;
    if (Transform* found = c->findDescendant(name)) return found;
  }
  return nullptr;
}

}  // namespace platform
