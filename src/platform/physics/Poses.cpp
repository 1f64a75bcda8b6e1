// Poses: the scene's changes taken before each step, what moved placed in Bullet, and the poses of
// dynamic bodies written back to their objects after it.
#include "platform/core/Log.hpp"
#include "platform/physics/PhysicsInternal.hpp"
#include "platform/scene/GameObject.hpp"

namespace platform::physics_detail {

void Engine::takeChanges() {
  if (!scene_) return;
  scene_->takeChanges(changes_);
  for (const World::ObjectChange& change : changes_) {
    if (change.what & GameObject::kStructureChanged) topologyDirty_ = true;
    if (change.what & GameObject::kPoseChanged) {
      const Transform& moved = change.object->transform();
      followMove(moved, moved);
    }
  }
}

namespace {

// Whether `moved` lies on the chain from a collider's transform up to (not including) its body's:
// then the collider's frame in its body changed.
bool between(const Transform& moved, const Transform& collider, const Transform& body) {
  for (const Transform* t = &collider; t && t != &body; t = t->parent())
    if (t == &moved) return true;
  return false;
}

}  // namespace

void Engine::followMove(const Transform& moved, const Transform& at) {
  const GameObject& object = at.gameObject();
  if (object.trackedHere() > 0) {
    for (const auto& component : object.components()) {
      if (auto* collider = dynamic_cast<Collider*>(component.get())) {
        ColliderSlot* c = collider->slot_;
        // A body's collider moves with its body; only a move between the two changes its frame there.
        if (c && (!c->owner || between(moved, *c->transform, *c->owner->transform))) markMoved(*c);
      } else if (auto* rigidbody = dynamic_cast<Rigidbody*>(component.get())) {
        BodySlot* b = rigidbody->slot_;
        if (b && !(b->writtenBack && &moved == b->transform)) b->poseDirty = true;
      }
    }
  }
  for (const Transform* child : at.children())
    if (child->gameObject().trackedBelow() > 0) followMove(moved, *child);
}

void Engine::placeBody(BodySlot& b) {
  const btTransform frame = bodyFrameOf(b);
  // What Bullet is handed is checked as it is, the basis itself.
  if (finite(toGlm(frame.getOrigin())) && finite(frame.getBasis())) {
    b.body->setWorldTransform(frame);
    b.body->setInterpolationWorldTransform(frame);
    b.warnedBadPose = false;
  } else if (!b.warnedBadPose) {
    log::error(where(*b.rigidbody) + ": its object's pose is not finite; the body keeps its last pose");
    b.warnedBadPose = true;
  }
}

bool Engine::placeMoved() {
  for (auto& bp : bodies_) {
    BodySlot& b = *bp;
    if (!b.poseDirty) continue;
    b.poseDirty = false;
    if (b.inWorld) placeBody(b);
  }
  bool rebuild = false;
  for (ColliderSlot* c : moved_) {
    c->poseDirty = false;
    // One not in the world yet is placed when it is plugged in.
    if (!c->present || (c->owner ? !c->owner->inWorld : !c->objectInWorld)) continue;
    if (c->transform->lossyScale() != c->shapeScale) {
      c->shapeDirty = true;
      structurePending_ = rebuild = true;
      continue;
    }
    if (!c->owner) {
      placeStatic(*c);
      continue;
    }
    c->local = colliderFrameInBody(*c, *c->owner);
    if (!c->trigger && c->childIndex >= 0)
      c->owner->compound->updateChildTransform(c->childIndex, c->local, true);
  }
  moved_.clear();
  return rebuild;
}

void Engine::placeRidingTriggers() {
  for (auto& b : bodies_) {
    if (!b->inWorld) continue;
    for (ColliderSlot* t : b->triggers)
      if (t->objectInWorld) t->object->setWorldTransform(b->body->getWorldTransform() * t->local);
  }
}

void Engine::placeStatic(ColliderSlot& c) {
  const Transform& t = *c.transform;
  const glm::vec3 centre = t.transformPoint(c.collider->center());
  const glm::quat q = t.rotation();
  if (!finite(centre) || !finite(q)) {
    log::error(where(*c.collider) + ": its object's pose is not finite; the collider keeps its last pose");
    return;
  }
  c.object->setWorldTransform(btTransform(toBullet(q), toBullet(centre)));
  world_->updateSingleAabb(c.object.get());
}

void Engine::writeBackPoses() {
  for (auto& bp : bodies_) {
    BodySlot& b = *bp;
    if (!b.inWorld || b.proxy.kind != OwnerKind::Dynamic) continue;
    const btTransform& w = b.body->getWorldTransform();
    const glm::quat q = glm::normalize(toGlm(w.getRotation()));
    Transform& t = *b.transform;
    const glm::vec3 position = toGlm(w.getOrigin()) - q * (b.rigidbody->centerOfMass() * t.lossyScale());
    if (!finite(position) || !finite(q)) continue;
    b.writtenBack = true;
    t.setPositionAndRotation(position, q);
  }
}

}  // namespace platform::physics_detail
