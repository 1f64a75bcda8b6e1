#pragma once
// The game scene's intro camera: a controller for the Animator on the camera object that moves the
// object (its local pose) from `start` to `end` over `seconds`, easing in and out, and then rests in the
// state named "startcameraended", holding `end`. The level controller watches for that state to hand
// the camera over to the follow camera. The first state is named "startcamera".
// A duration that is not a positive number writes an error line and the move takes one frame's worth.
#include <memory>

#include "platform/anim/AnimationClip.hpp"
#include "platform/anim/AnimatorController.hpp"

namespace platform {

inline constexpr const char* kIntroCameraEndState = "startcameraended";

std::shared_ptr<const AnimatorController> makeIntroCameraController(const LocalPose& start,
                                                                    const LocalPose& end, float seconds);

}  // namespace platform
