/*
 * Takes the character to an interactive object, into it and out again, with flags that commands,
 * trigger reports and animation events switch. Trigger reports collect the objects in reach and
 * update picks the closest; a start command then freezes that choice and either sends the body
 * walking or prepares the entering at once. Preparation takes the body away from physics and asks
 * for the model's glide, which update starts. restoreControl is the shared way back, used both
 * after getting out and when a walk is abandoned.
 */
#include "character/CharacterInteraction.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "character/Character.hpp"
#include "character/Facing.hpp"
#include "character/InteractiveObject.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/World.hpp"

namespace character {

namespace {

// The start trigger's object of an interactive object, or nullptr.
platform::GameObject* startTriggerOf(const InteractiveObject& object) {
  platform::Collider* trigger = object.interactionStartCollider.get();
  return trigger ? &trigger->gameObject() : nullptr;
}

// The model: the object of the character's animator.
platform::GameObject* modelOf(const Character& c) {
  platform::Animator* a = c.animator.get();
  return a ? &a->gameObject() : nullptr;
}

// Both switches go together: a kinematic body is not pushed by forces, and a trigger collider does
// not push what it overlaps, so the body can stand inside the car. Handing back sets both to false
// whatever they were before.
void setBodyPhysics(platform::GameObject& body, bool followPhysics) {
  if (auto* rb = body.getComponent<platform::Rigidbody>()) rb->setKinematic(!followPhysics);
  if (auto* collider = body.getComponent<platform::Collider>()) collider->setTrigger(!followPhysics);
}

}  // namespace

InteractiveObject* CharacterInteraction::interruptableObject() const {
  return currentInterruptable.get();
}

void CharacterInteraction::describe(nlohmann::json& out) const {
  auto nameOf = [](const platform::Ref<InteractiveObject>& o) {
    return o ? o->gameObject().name() : std::string();
  };
  out["closest"] = nameOf(closestInteractiveObject);
  out["current"] = nameOf(currentInteractiveObject);
  out["available"] = availableInteractiveObjects.size();
  out["isSmallTriggerReached"] = isSmallTriggerReached;
  out["isGoingToInteraction"] = isGoingToInteraction;
  out["lerpCharacterLocationSetFromButton"] = lerpCharacterLocationSetFromButton;
  out["lerpCharacterLocationSetFromTrigger"] = lerpCharacterLocationSetFromTrigger;
  out["canGiveCommandStart"] = canGiveCommandStart;
  out["canGiveCommandInterrupt"] = canGiveCommandInterrupt;
  out["isInteracting"] = isInteracting;
  out["calculateClosest"] = calculateClosest;
}

void CharacterInteraction::update() {
  if (calculateClosest) CalculateClosestInteractiveObject();
  if (startLerpCharacterLocationTrigger) {
    // Cleared before the checks, so a request whose model or start trigger is missing is dropped
    // instead of being tried again every frame.
    startLerpCharacterLocationTrigger = false;
    Character* c = character.get();
    InteractiveObject* current = currentInteractiveObject.get();
    platform::GameObject* model = c ? modelOf(*c) : nullptr;
    platform::GameObject* target = current ? startTriggerOf(*current) : nullptr;
    if (model && target) startRoutine(LerpCharacterLocation(model->ref(), target->ref(), characterLerpTime));
  }
}

void CharacterInteraction::CalculateClosestInteractiveObject() {
  // Destroyed objects go first, because the scan below dereferences each entry without a check.
  std::erase_if(availableInteractiveObjects, [](const auto& o) { return !o; });
  if (availableInteractiveObjects.empty()) {
    closestInteractiveObject = nullptr;
    currentInteractiveObject = nullptr;
    return;
  }
  const glm::vec3 here = transform().position();
  closestInteractiveObject = availableInteractiveObjects.front();
  float best = glm::distance(here, closestInteractiveObject->transform().position());
  for (std::size_t i = 1; i < availableInteractiveObjects.size(); ++i) {
    const float d = glm::distance(here, availableInteractiveObjects[i]->transform().position());
    // The strict comparison keeps the earlier entry on a tie: distances 4, 2.5, 2.5 choose index
    // 1.
    if (d < best) {
      best = d;
      closestInteractiveObject = availableInteractiveObjects[i];
    }
  }
}

void CharacterInteraction::onTriggerStay(platform::Collider& other) {
  // Reports repeat for every step of an overlap, so the search keeps an object from being listed
  // twice. While interacting the list stays empty, as the start command left it.
  if (!isInteracting) {
    auto found = other.gameObject().getRef<InteractiveObject>();
    if (found && std::ranges::find(availableInteractiveObjects, found) == availableInteractiveObjects.end())
      availableInteractiveObjects.push_back(found);
  }
  InteractiveObject* current = currentInteractiveObject.get();
  if (current && current->interactionStartCollider.get() == &other) {
    if (isGoingToInteraction && !lerpCharacterLocationSetFromTrigger && !lerpCharacterLocationSetFromButton) {
      lerpCharacterLocationSetFromTrigger = true;
      StartPrepareToInteraction();
    }
    // Remembered so that a later start command given inside this trigger prepares at once instead
    // of walking.
    isSmallTriggerReached = true;
  }
}

void CharacterInteraction::onTriggerExit(platform::Collider& other) {
  // Entries whose object is already destroyed do not match here; CalculateClosestInteractiveObject
  // removes them.
  if (InteractiveObject* found = other.gameObject().getComponent<InteractiveObject>())
    std::erase_if(availableInteractiveObjects, [&](const auto& o) { return o.get() == found; });
  InteractiveObject* current = currentInteractiveObject.get();
  if (current && current->interactionStartCollider.get() == &other) isSmallTriggerReached = false;
}

void CharacterInteraction::StartGoToInteraction(InteractiveObject& interactiveObject) {
  Character* c = character.get();
  if (!isSmallTriggerReached) {
    if (c) {
      // With followPhysics still true, clearing canControl is what makes Character::update walk by
      // itself.
      c->canControl = false;
      platform::GameObject* target = c->moveTarget.get();
      platform::GameObject* trigger = startTriggerOf(interactiveObject);
      // The position is copied once, so the walk heads for where the trigger was at the command,
      // even if the car moves on.
      if (target && trigger) target->transform().setPosition(trigger->transform().position());
    }
  } else if (!lerpCharacterLocationSetFromTrigger && !lerpCharacterLocationSetFromButton) {
    // Still with the object held before this command: the body stands in its start trigger.
    StartPrepareToInteraction();
    lerpCharacterLocationSetFromButton = true;
  }
  canGiveCommandStart = false;
  canGiveCommandInterrupt = false;
  currentInteractiveObject = platform::refOf(interactiveObject);
  isGoingToInteraction = true;
  isInteracting = true;
  // The list is emptied just below, and CalculateClosestInteractiveObject clears
  // currentInteractiveObject when it finds the list empty. Stopping the search keeps the object in
  // use for the whole interaction.
  calculateClosest = false;
  interactiveObject.SetCharacterInteraction(*this);
  availableInteractiveObjects.clear();
  closestInteractiveObject = nullptr;
}

void CharacterInteraction::StartPrepareToInteraction() {
  Character* c = character.get();
  if (!c) return;
  // From here SetPositionRotation no longer copies the body's pose to the model. The body can
  // therefore jump to the trigger below while the model stays behind and glides there.
  c->followPhysics = false;
  setBodyPhysics(gameObject(), false);

  if (InteractiveObject* current = currentInteractiveObject.get()) {
    platform::GameObject* trigger = startTriggerOf(*current);
    if (trigger)
      transform().setPositionAndRotation(trigger->transform().position(), trigger->transform().rotation());
    startLerpCharacterLocationTrigger = true;
    if (platform::Animator* a = c->animator.get()) a->setTrigger(current->animatorTriggerStart);
    if (platform::ClipPlayer* door = current->carDriversSeatVariables.frontLeftDoor.get())
      door->play("DoorIn");
    // From now on the character rides with the car.
    if (platform::GameObject* rig = c->originalParent.get(); rig && trigger)
      rig->transform().setParent(&trigger->transform(), true);
  }
  // Ends the walk's drive values. They stay zero because Character::update refills them only while
  // followPhysics is true.
  c->StopCharacter();
}

void CharacterInteraction::StartInteraction() {
  isGoingToInteraction = false;
  // Both preparation flags are cleared so that the next start command can prepare again.
  lerpCharacterLocationSetFromButton = false;
  lerpCharacterLocationSetFromTrigger = false;
  canGiveCommandInterrupt = true;
  if (InteractiveObject* current = currentInteractiveObject.get(); current && current->isInterruptable)
    currentInterruptable = currentInteractiveObject;
}

void CharacterInteraction::InterruptInteraction() {
  InteractiveObject* seat = currentInterruptable.get();
  // Without an interruptable seat there is no exit trigger to fire, so the call does nothing.
  if (isGoingToInteraction || !seat) return;
  if (Character* c = character.get())
    if (platform::Animator* a = c->animator.get())
      a->setTrigger(seat->carDriversSeatVariables.animatorTriggerInterrupt);
  if (platform::ClipPlayer* door = seat->carDriversSeatVariables.frontLeftDoor.get()) door->play("DoorOut");
}

void CharacterInteraction::restoreControl() {
  Character* c = character.get();
  if (!c) return;
  c->canControl = true;
  c->followPhysics = true;
  setBodyPhysics(gameObject(), true);
  // A body created without a parent has no rig root, and nothing is detached.
  if (platform::GameObject* rig = c->originalParent.get()) rig->transform().setParent(nullptr, true);
  if (platform::GameObject* model = modelOf(*c)) {
    const platform::Transform& m = model->transform();
    // The model has moved by its own animation while the body stayed behind. With followPhysics
    // true again the next SetPositionRotation copies the body's pose to the model, so without this
    // the model would jump back to the body.
    transform().setPosition(m.position());
    transform().setRotation(m.rotation());
    // The desired direction starts equal to the facing, so no turn is pending: for a level forward
    // the dot product is 1 and rotateSmoothness becomes (1 + 1.5) / 2.5 = 1.
    c->horizontalForward = m.forward();
    face(transform(), m.forward());
    c->horizontalForward.y = 0.0f;
  }
}

void CharacterInteraction::RetrieveControlToCharacter() {
  if (!currentInteractiveObject) return;
  canGiveCommandStart = true;
  isInteracting = false;
  calculateClosest = true;
  restoreControl();
}

void CharacterInteraction::InterruptGoToInteraction() {
  // Must come before restoreControl, which writes the new horizontalForward that StopCharacter
  // would wipe.
  if (Character* c = character.get()) c->StopCharacter();
  isGoingToInteraction = false;
  lerpCharacterLocationSetFromButton = false;
  lerpCharacterLocationSetFromTrigger = false;
  canGiveCommandInterrupt = true;
  restoreControl();
  isInteracting = false;
  canGiveCommandStart = true;
  calculateClosest = true;
  // If the body still stands in the trigger of the current object, the next onTriggerStay sets
  // this again.
  isSmallTriggerReached = false;
}

platform::Routine CharacterInteraction::LerpCharacterLocation(platform::Ref<platform::GameObject> object,
                                                              platform::Ref<platform::GameObject> target,
                                                              float duration) {
  const float rate = duration > 0.0f ? 1.0f / duration : 0.0f;
  float i = 0.0f;
  while (i < 1.0f) {
    // Looked up again on each step, since either object may be destroyed between frames. The goal
    // is read anew as well, so the glide follows a moving car.
    platform::GameObject* o = object.get();
    platform::GameObject* t = target.get();
    if (!o || !t) co_return;
    i = duration > 0.0f ? i + time().deltaTime * rate : 1.0f;
    platform::Transform& pose = o->transform();
    const platform::Transform& goal = t->transform();
    if (i >= 1.0f) {
      pose.setPosition(goal.position());
      pose.setRotation(goal.rotation());
    } else if (i > 0.0f) {
      // Each step starts from the pose already reached, so the gap shrinks faster than i grows.
      // With duration 0.5 and frames of 0.125 s, i runs 0.25, 0.5, 0.75, 1 and the gap left to a
      // still target is 0.75, 0.375, 0.09375, 0 of the first.
      pose.setPosition(glm::mix(pose.position(), goal.position(), i));
      glm::quat to = goal.rotation();
      const glm::quat from = pose.rotation();
      // A quaternion and its negative are the same rotation; flipping the sign turns a dot product
      // of -0.9 into 0.9.
      if (glm::dot(from, to) < 0.0f) to = -to;  // the short way round
      // A weighted sum of two unit quaternions is shorter than 1 unless they are equal: halfway
      // between rotations 90 degrees apart its length is about 0.92, so it is normalised before
      // use.
      pose.setRotation(glm::normalize(from * (1.0f - i) + to * i));
    }
    co_await platform::nextFrame();
  }
}

}  // namespace character
