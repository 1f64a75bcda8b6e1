#include "cameras/Newcamrotatetry.hpp"

#include "platform/input/Input.hpp"
#include "platform/scene/World.hpp"

namespace cameras {

std::optional<glm::vec2> Newcamrotatetry::dragMovement() const {
  const platform::Input& input = platform::Input::of(world());
  // A held button counts as a drag even when the pointer rests, so holding still stops the idle count.
  if (!input.getMouseButton(0)) return std::nullopt;
  return glm::vec2(input.getAxis("Mouse X"), input.getAxis("Mouse Y"));
}

}  // namespace cameras
