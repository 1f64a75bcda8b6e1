#pragma once
// The driver's animator controller: walking, getting into the car, holding the wheel, getting out.
// It poses the parts of the humanoid model (platform/render/Models.hpp: "hips", "torso", "head",
// "upperArmLeft" > "lowerArmLeft", "upperLegLeft" > "lowerLegLeft", and the right side).
//
// Parameters: "Vertical", "Horizontal", "Steering" (floats), "IsMove" (bool), and the triggers
// kEnterCarTrigger and kExitCarTrigger (the names an InteractiveObject's animatorTriggerStart and its
// seat record's animatorTriggerInterrupt carry).
// States (layer 0):
//   "Idle"         standing, breathing; to "Locomotion" when IsMove
//   "Locomotion"   a 2D blend over (Horizontal, Vertical): standing at (0, 0), the forward walk at
//                  (0, 1) whose root motion carries the driver at kWalkSpeed, a step back at (0, -1) and
//                  side steps at (+-1, 0), legs and arms swinging; back to "Idle" when IsMove is off
//   "EnteringCar"  from any state on kEnterCarTrigger: from the door pose (the start trigger's pose,
//                  facing into the car) the driver waits while the door opens, steps 0.9 m in bent low
//                  under the roof (the head stays inside the cabin), turns
//                  90 degrees left to face the car's front and sits; the StartInteraction event fires
//                  at 2.3 s of 2.4; then "Steering"
//   "Steering"     seated, hands on the wheel; a 1D blend over Steering (-1 full left, +1 full right)
//                  turns the arms; to "ExitingCar" on kExitCarTrigger
//   "ExitingCar"   lets go of the wheel, turns 90 degrees left toward the door, steps 0.9 m out bent
//                  low under the roof and stands up beside the car facing away from it, back on the door
//                  pose; the RetrieveControlToCharacter event fires at 2.1 s of 2.2; then "Idle"
// Keyed root motion starts only after the cross-fade into a state has ended (a fade scales it down).
#include <memory>

#include "platform/anim/AnimatorController.hpp"

namespace character {

inline constexpr const char* kEnterCarTrigger = "EnterCar";
inline constexpr const char* kExitCarTrigger = "ExitCar";
inline constexpr const char* kSteeringState = "Steering";
inline constexpr float kWalkSpeed = 1.4f;  // metres per second of the forward walk
inline constexpr float kSeatStep = 0.9f;   // metres from the door pose into the seat

// One controller shared by every driver (built once).
std::shared_ptr<const platform::AnimatorController> driverController();

}  // namespace character
