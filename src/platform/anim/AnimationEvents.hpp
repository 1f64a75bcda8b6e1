#pragma once
// Delivery of animation events, shared by Animator and ClipPlayer.
#include "platform/anim/AnimationClip.hpp"

namespace platform {

class GameObject;

// Calls the event's operation on every active, enabled script of the object whose OperationTable has
// it, guarded like any script moment. False when no script has it.
bool sendAnimationEvent(GameObject& object, const AnimationEvent& event);

}  // namespace platform
