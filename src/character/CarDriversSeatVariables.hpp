#pragma once
// The seat record an InteractiveObject holds for the car's driver's seat: plain data, set up with the
// scene, no behaviour.
#include <string>

#include "platform/anim/ClipPlayer.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Handle.hpp"

namespace character {

struct CarDriversSeatVariables {
  // The clip player on the car's front-left door; it has the clips "DoorIn" and "DoorOut".
  platform::Ref<platform::ClipPlayer> frontLeftDoor;
  // The car's vehicle-aids script (kept as its object); not read by the interaction.
  platform::Ref<platform::GameObject> car;
  // The orbit centre of the car's camera (kept as its object); not read by the interaction.
  platform::Ref<platform::GameObject> cameraCenter;
  // The character animator's trigger parameter that starts the exit-car animation.
  std::string animatorTriggerInterrupt;
  // Not read.
  bool isPassenger = false;
};

}  // namespace character
