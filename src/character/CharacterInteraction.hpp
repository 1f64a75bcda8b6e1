#pragma once
// The character's interaction state machine, on the character's body: which interactive object (the
// driver's door of the car) is near, walking to it, entering, sitting, getting out.
//
// States (flags not named keep their value):
//   Free         canGiveCommandStart, !isInteracting, calculateClosest, !isGoingToInteraction
//   Walking      after the start command outside the start trigger: isGoingToInteraction,
//                isInteracting, !canGiveCommandStart, !canGiveCommandInterrupt, !calculateClosest;
//                the character walks by itself to the start trigger
//   Entering     the start trigger reached while walking, or the start command inside it: as Walking,
//                plus one preparation flag; the body kinematic and a trigger, the rig root attached to
//                the start trigger, the model gliding to the door pose, then animating into the seat
//   Seated       after the enter clip's StartInteraction event: !isGoingToInteraction, no preparation
//                flag, canGiveCommandInterrupt, isInteracting
//   Getting out  after InterruptInteraction on an interruptable object: flags as Seated; the exit clip
//                and "DoorOut" play, and the exit clip's RetrieveControlToCharacter event frees it
// The preparation flags make StartPrepareToInteraction run once per walk, whichever of the trigger
// report and the start command comes first.
//
// Each frame (update): the closest available object while calculateClosest; the glide to the start
// trigger when one was asked for. Trigger reports arrive after each physics step (onTriggerStay for
// every step of an overlap, onTriggerExit when it ends). Main thread only. References are weak; a
// destroyed object reads as missing and is dropped from the lists.
#include <vector>

#include "platform/physics/Collider.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Handle.hpp"
#include "platform/scene/Routine.hpp"

namespace character {

class Character;
class InteractiveObject;

class CharacterInteraction : public platform::Behaviour {
 public:
  platform::Ref<Character> character;  // set by the body at creation
  float characterLerpTime = 0.5f;      // seconds of the model's glide to the start trigger
  platform::Ref<InteractiveObject> closestInteractiveObject;                  // read by the level controller
  platform::Ref<InteractiveObject> currentInteractiveObject;                  // walked to or used
  std::vector<platform::Ref<InteractiveObject>> availableInteractiveObjects;  // zones the body is in
  bool isSmallTriggerReached = false;
  bool isGoingToInteraction = false;
  bool lerpCharacterLocationSetFromButton = false;
  bool lerpCharacterLocationSetFromTrigger = false;
  bool canGiveCommandStart = true;
  bool canGiveCommandInterrupt = false;
  bool isInteracting = false;
  bool calculateClosest = true;
  bool startLerpCharacterLocationTrigger = false;

 private:
  platform::Ref<InteractiveObject> currentInterruptable;  // set when seated on an interruptable object

 public:
  void update() override;
  void onTriggerStay(platform::Collider& other) override;
  void onTriggerExit(platform::Collider& other) override;
  // The flags and the names of the closest and current objects' objects ("" for none).
  void describe(nlohmann::json& out) const override;

  // The start command (through Character::StartGoToInteraction).
  void StartGoToInteraction(InteractiveObject& interactiveObject);
  // Places the character at the door and starts entering.
  void StartPrepareToInteraction();
  // Seated (the enter clip's event).
  void StartInteraction();
  // Start getting out (through Character::InterruptInteraction).
  void InterruptInteraction();
  // Abandon the walk or the entering (through Character::InterruptInteraction).
  void InterruptGoToInteraction();
  // Getting out is complete (the exit clip's event).
  void RetrieveControlToCharacter();
  void CalculateClosestInteractiveObject();
  // Glides `object` to `target`'s pose over `duration` seconds, one step per frame, the first in the
  // frame it starts: i grows by dt x (1 / duration) and the pose moves from where it is toward the target by
  // i; the step that brings i to 1 puts it exactly on the target, and the routine ends at the next frame. A
  // duration of 0 or less puts it there in one step. Ends early when either object goes away.
  platform::Routine LerpCharacterLocation(platform::Ref<platform::GameObject> object,
                                          platform::Ref<platform::GameObject> target, float duration);

  // The object the character may get out of (set when seated on an interruptable object), or nullptr.
  InteractiveObject* interruptableObject() const;

 private:
  // Steps 2 to 4 of handing control back: physics on, rig root detached, body at the model's pose.
  void restoreControl();
};

}  // namespace character
