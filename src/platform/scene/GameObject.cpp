/*
 * Keeps an object's activation, layer, components and change tracking in step with its place in
 * the hierarchy. Activation is worked out from the parents above, cached, and pushed down to the
 * children, telling components and the world where it differs. Changes go to the world's list only
 * if a tracking component sits on the object or below it, which counters kept up the parent chain
 * answer without a search.
 */
#include "platform/scene/GameObject.hpp"

#include "platform/core/Log.hpp"
#include "platform/scene/World.hpp"

namespace platform {

GameObject::GameObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::computeActiveInHierarchy() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (!t->gameObject().activeSelf_) return false;
  return true;
}

// Under an inactive parent, setting true changes activeSelf_ and notes the change, but the
// computed state stays false, so no activation is reported.
void GameObject::setActive(bool active) {
  if (activeSelf_ == active || destroyed_) return;
  activeSelf_ = active;
  noteChange(kStructureChanged);
  applyActiveChange();
}

void GameObject::hierarchyChanged() {
  // Under a new parent the world poses below may have moved, and the objects may be under another body.
  noteChange(kPoseChanged | kStructureChanged);
  applyActiveChange();
}

// A zero pendingChange_ means not listed yet, so the object is pushed once and later bits are
// merged: a pose change (1) followed by a structure change (2) leaves one entry holding 3.
void GameObject::noteChange(unsigned what) {
  if (trackedBelow_ == 0) return;
  if (pendingChange_ == 0) world_->changed_.push_back(this);
  pendingChange_ |= what;
}

void GameObject::addTrackedBelow(int count) {
  for (Transform* t = &transform_; t; t = t->parent()) t->gameObject().trackedBelow_ += count;
}

void GameObject::trackChanges() {
  ++trackedHere_;
  addTrackedBelow(1);
}

void GameObject::untrackChanges() {
  --trackedHere_;
  addTrackedBelow(-1);
}

// The cache is updated before the callbacks, so they read the new state from activeInHierarchy().
// Components hear of it before the world does, and parents before children.
void GameObject::applyActiveChange() {
  const bool now = computeActiveInHierarchy();
  if (now != activeInHierarchyCache_) {
    activeInHierarchyCache_ = now;
    for (const auto& c : components_) c->onActiveInHierarchyChanged(now);
    if (now)
      world_->objectActivated(*this);
    else
      world_->objectDeactivated(*this);
  }
  // A callback above may re-parent; walk a copy of the children.
  const auto children = transform_.children();
  for (Transform* c : children) c->gameObject().applyActiveChange();
}

void GameObject::setLayer(int layer) {
  if (layer < 0 || layer > 31) {
    log::error("GameObject " + name_ + ": layer " + std::to_string(layer) + " is not between 0 and 31");
    return;
  }
  if (layer == layer_) return;
  layer_ = layer;
  // Only the object's own colliders take its layer.
  if (trackedHere_ > 0) noteChange(kStructureChanged);
}

void GameObject::setLayerRecursively(int layer) {
  setLayer(layer);
  for (Transform* c : transform_.children()) c->gameObject().setLayerRecursively(layer);
}

// Owner and transform are set before the world is told, because the component may use both once
// attached. reportScripts_ holds plain pointers; components_ holds the owning ones.
void GameObject::attach(std::shared_ptr<Component> component) {
  component->owner_ = this;
  component->transform_ = &transform_;
  if (Behaviour* script = component->asBehaviour()) reportScripts_.push_back(script);
  components_.push_back(component);
  world_->componentAttached(*component);
}

}  // namespace platform
