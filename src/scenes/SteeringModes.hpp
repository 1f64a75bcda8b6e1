#pragma once
// The game scene's steering by the chosen control type (the stored "Control": 0 tilt, 1 buttons, 2 the
// wheel): built beside the on-screen wheel while the scene is built (main thread).
//
// Adds the steering buttons "SteerLeftButton" and "SteerRightButton" where the wheel stands, and the
// hint "TiltHint" ("TILT THE SCREEN", in the wheel's place, saying how while the hand hints say what),
// and a script on `controls` that, when the scene starts, hands the control type to
// the car-controller package and shows what steers: the wheel (and its "DRAG TO STEER" hints), the two
// buttons ("HOLD TO STEER"), or neither ("TILT TO STEER"). Every frame the held buttons go to the
// package's driving controls (-1 left, 1 right).
#include <glm/vec2.hpp>

#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"

namespace platform::vehicle {
class CarInput;
}

namespace scenes {

void addSteeringModes(platform::World& world, platform::GameObject& controls, platform::GameObject& wheel,
                      glm::vec2 wheelAnchor, glm::vec2 wheelPosition, platform::vehicle::CarInput& input);

}  // namespace scenes
