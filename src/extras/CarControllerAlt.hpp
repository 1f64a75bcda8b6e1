#pragma once
// The alternate vehicle model's controller and drivetrain, as far as the rest of the game uses them:
// `canControl` says whether the player's input drives the car (the engine switch turns it on and off),
// and `throttle` is the drivetrain's current throttle, 0..1, which sets the engine sound's loudness.
#include "platform/scene/Component.hpp"

namespace extras {

class Drivetrain : public platform::Behaviour {
 public:
  float throttle = 0.0f;  // 0 closed .. 1 wide open
};

class CarControllerAlt : public platform::Behaviour {
 public:
  bool canControl = false;  // the player's input drives the car
};

}  // namespace extras
