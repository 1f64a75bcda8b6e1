/*
 * Turns the walking character's movement state into animator parameters and a facing, once per
 * frame. Creation links the body, the model's movement script and the interaction by references;
 * after that CharacterInteraction steers this object by writing canControl and followPhysics and
 * by placing the move target, and update acts on them. Start and stop commands also enter here,
 * and the interaction's flags decide which of them go on.
 */
#include "character/Character.hpp"

#include <iterator>

#include <nlohmann/json.hpp>

#include "character/AnimatorMovement.hpp"
#include "character/CharacterInteraction.hpp"
#include "character/Facing.hpp"
#include "character/InputManager.hpp"
#include "character/InteractiveObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/World.hpp"

namespace character {

void Character::awake() {
  auto missing = [&](const char* what) {
    platform::log::error("Character on " + gameObject().name() + ": no " + what);
  };

  // 1-2. The model's movement script, and the body it moves.
  if (platform::Animator* a = animator.get()) animatorMovement = a->gameObject().getRef<AnimatorMovement>();
  if (AnimatorMovement* m = animatorMovement.get()) {
    m->physicsRigidbody = gameObject().getRef<platform::Rigidbody>();
    m->physicsTransform = gameObject().ref();
    if (!m->physicsRigidbody) missing("Rigidbody on the body");
  } else {
    missing(animator ? "AnimatorMovement on the animator's object" : "animator");
  }
  // The interaction, linked both ways.
  interaction = gameObject().getRef<CharacterInteraction>();
  if (CharacterInteraction* i = interaction.get())
    i->character = platform::refOf(*this);
  else
    missing("CharacterInteraction on the body");
  // 3-4.
  input = gameObject().getRef<InputManager>();
  if (!input) missing("InputManager on the body");
  if (AnimatorMovement* m = animatorMovement.get()) m->character = platform::refOf(*this);
  // 5.
  cameraTarget = world().createObject("Camera Target").ref();
  moveTarget = world().createObject("Move Target").ref();
  // 6.
  if (platform::Transform* parent = transform().parent()) originalParent = parent->gameObject().ref();
  if (!targetTransform) missing("aim object (targetTransform)");
}

void Character::update() {
  // The walk's input comes first because both calls below read what it writes: the drives and
  // isMove go to the animator, horizontalForward to the turn. Once entering has cleared
  // followPhysics this is skipped, so the zeros left by StopCharacter stay.
  if (!canControl && followPhysics) GetInputNoControl();
  SetAnimatorVariables();
  if (AnimatorMovement* m = animatorMovement.get()) m->SetPositionRotation();
}

void Character::describe(nlohmann::json& out) const {
  out["canControl"] = canControl;
  out["followPhysics"] = followPhysics;
  out["isMove"] = isMove;
  out["steering"] = steering;
  out["horizontalForward"] = {horizontalForward.x, horizontalForward.y, horizontalForward.z};
}

// The animator's floats do not drop at once: the zeroed drives still reach it through the
// moveDampTime damping. Steering is left as it is.
void Character::StopCharacter() {
  isMove = false;
  vertical = 0.0f;
  horizontal = 0.0f;
  horizontalForward = glm::vec3(0.0f);
}

// horizontalForward is the plain offset, not a unit vector: from (2, 0, 1) to a target at (5, 0,
// 5) it is (3, 0, 4). SetPositionRotation levels it and normalises it for the lean. With no move
// target the last direction stays in use.
void Character::GetInputNoControl() {
  vertical = 1.0f;
  horizontal = 0.0f;
  isMove = true;
  if (platform::GameObject* target = moveTarget.get())
    horizontalForward = target->transform().position() - transform().position();
}

void Character::SetAnimatorVariables() {
  platform::Animator* a = animator.get();
  if (!a) return;
  if (parameters_.controllerSerial != a->controllerSerial()) {
    // The values must follow the declaration order of AnimatorParameters, serial first.
    parameters_ = {a->controllerSerial(), a->parameterIndex("Vertical"), a->parameterIndex("Horizontal"),
                   a->parameterIndex("Steering"), a->parameterIndex("IsMove")};
  }
  const float dt = time().deltaTime;
  // One loop over the three damped values keeps a single copy of the animator's inline spring check:
  // this runs every frame right after the physics step, when little of our code is still cached.
  const struct {
    int index;
    float value;
  } drives[] = {{parameters_.vertical, vertical},
                {parameters_.horizontal, horizontal},
                {parameters_.steering, steering}};
  for (std::size_t i = 0; i < std::size(drives); ++i) {
    if (drives[i].index >= 0)
      a->setFloatAt(drives[i].index, drives[i].value, moveDampTime, dt);
    else
      setDriveByName(*a, i, drives[i].value, dt);
  }
  if (parameters_.isMove >= 0)
    a->setBoolAt(parameters_.isMove, isMove);
  else
    a->setBool("IsMove", isMove);
}

void Character::setDriveByName(platform::Animator& a, std::size_t drive, float value, float dt) const {
  // A name the controller lacks goes by name, which says so once.
  static constexpr const char* kNames[] = {"Vertical", "Horizontal", "Steering"};
  // The names must keep the order of the caller's drives array, because its loop position is the
  // index: 2 is Steering in both.
  a.setFloat(kNames[drive], value, moveDampTime, dt);
}

void Character::StartGoToInteraction(InteractiveObject* interactiveObject) {
  CharacterInteraction* i = interaction.get();
  if (!interactiveObject || !i || !i->canGiveCommandStart) return;
  i->StartGoToInteraction(*interactiveObject);
}

void Character::InterruptInteraction() {
  CharacterInteraction* i = interaction.get();
  if (!i) return;
  // At most one of the two calls acts. An accepted start command clears canGiveCommandInterrupt,
  // so walking and entering reach only the second; once seated, isGoingToInteraction is false and
  // only the first runs. isInteracting is tested too because an abandoned walk leaves
  // canGiveCommandInterrupt true.
  if (i->canGiveCommandInterrupt && i->isInteracting) i->InterruptInteraction();
  if (i->isGoingToInteraction) i->InterruptGoToInteraction();
}

}  // namespace character
