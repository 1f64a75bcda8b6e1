/*
 * Assembles a complete enterable car from code: a kinematic body with its zone, the visible model
 * with a solid box, a start trigger at the door, and a door that plays two clips. The
 * InteractiveObject comes last because it refers to the trigger and the door made before it.
 */
#include "character/TestCar.hpp"

#include "character/DriverAnimator.hpp"
#include "character/Facing.hpp"
#include "character/InteractiveObject.hpp"
#include "platform/anim/ClipPlayer.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/render/Models.hpp"
#include "platform/scene/World.hpp"
#include "platform/vehicle/CarDefinition.hpp"

namespace character {

namespace {

// The centre is in the object's own frame. Callers whose object sits on the ground pass half the
// height as y, such as 1.25 for a box 2.5 high, so that its underside touches the ground.
platform::BoxCollider::Definition box(const glm::vec3& size, const glm::vec3& center, bool trigger) {
  platform::BoxCollider::Definition d;
  d.size = size;
  d.center = center;
  d.isTrigger = trigger;
  return d;
}

}  // namespace

std::shared_ptr<const platform::AnimationClip> doorSwingClip(std::string name, float openDegrees,
                                                             float holdUntil, float length) {
  auto clip = std::make_shared<platform::AnimationClip>();
  clip->name = std::move(name);
  clip->length = length;
  // The keys need 0.4 <= holdUntil <= length to stay in order. "DoorIn" is open at 0.4 s, stays so
  // until 1.4 s and is shut at 2.0 s.
  clip->curves.push_back({"",
                          {},
                          platform::eulerKeys({{0.0f, {0, 0, 0}},
                                               {0.4f, {0, openDegrees, 0}},
                                               {holdUntil, {0, openDegrees, 0}},
                                               {length, {0, 0, 0}}})});
  return clip;
}

TestCar buildTestCar(platform::World& world, const TestCarOptions& options) {
  // Holds back the waking of new components until this function returns, when the references set
  // further down are in place.
  platform::World::AwakeBatch batch(world);
  TestCar out;
  platform::GameObject& car = world.createObject(options.name);
  car.transform().setPosition(options.position);
  car.transform().setRotation(platform::quatFromEuler({0.0f, options.heading, 0.0f}));
  out.car = &car;

  platform::Rigidbody::Definition body;
  body.mass = 1200.0f;
  body.isKinematic = true;
  car.addComponent<platform::Rigidbody>(body);
  // The interaction zone.
  car.addComponent<platform::BoxCollider>(box({7.0f, 2.5f, 8.0f}, {0.0f, 1.25f, 0.0f}, true));

  // The hatchback with the game car's chassis box (from its car file).
  const platform::vehicle::CarDefinition& carFile = platform::vehicle::builtInCar();
  platform::GameObject& model = platform::buildHatchback(world, {}, &car.transform());
  model.addComponent<platform::BoxCollider>(
      box(carFile.controller.bodySize, {0.0f, carFile.boxCentreY(), 0.0f}, false));

  // As a child of the car it moves along with it. Its heading of 90 turns its forward axis to the
  // car's +x, so a step of kSeatStep from x = -1.3 ends at x = -0.4, left of the centre line.
  platform::GameObject& start = world.createObject("DriverDoorStart", &car.transform());
  start.transform().setLocalPosition(kDriverDoorStartPosition);
  start.transform().setLocalEulerAngles({0.0f, kDriverDoorStartHeading, 0.0f});
  auto& startTrigger =
      start.addComponent<platform::BoxCollider>(box({0.5f, 1.8f, 0.5f}, {0.0f, 0.9f, 0.0f}, true));
  out.startTrigger = &start;

  // The model's left door turns on its front hinge; a positive yaw swings it outward.
  platform::GameObject& doorObject = model.transform().findDescendant("doorLeft")->gameObject();
  auto& door = doorObject.addComponent<platform::ClipPlayer>();
  door.addClip(doorSwingClip("DoorIn", 70.0f, 1.4f, 2.0f));
  door.addClip(doorSwingClip("DoorOut", 70.0f, 1.5f, 2.0f));
  out.door = &door;

  auto& interactive = car.addComponent<InteractiveObject>();
  interactive.interactionStartCollider = platform::refOf<platform::Collider>(startTrigger);
  // Both trigger names must be parameters of the driver's controller, so they come from its
  // constants and not from new strings.
  interactive.animatorTriggerStart = kEnterCarTrigger;
  interactive.carDriversSeatVariables.frontLeftDoor = platform::refOf(door);
  interactive.carDriversSeatVariables.animatorTriggerInterrupt = kExitCarTrigger;
  interactive.isInterruptable = options.interruptable;
  out.interactive = &interactive;
  return out;
}

}  // namespace character
