/*
 * Delivers one clip event to each active script on the object whose operation table names it.
 */
#include "platform/anim/AnimationEvents.hpp"

#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"

namespace platform {

bool sendAnimationEvent(GameObject& object, const AnimationEvent& event) {
  bool received = false;
  const auto components = object.components();  // an operation may add components
  for (const auto& c : components) {
    auto* script = c->asBehaviour();
    // Checked at each script's turn, since an earlier operation may have disabled or destroyed it.
    if (!script || script->isDestroyed() || !script->isActiveAndEnabled()) continue;
    const OperationTable::Call* call = script->operations().findCall(event.operation);
    if (!call) continue;
    // Set before the call: the result says a script knows the operation.
    received = true;
    World::guarded(*script, event.operation.c_str(), [&] { (*call)(*script); });
  }
  return received;
}

}  // namespace platform
