#pragma once
// Small helpers the scenes are built with (main thread, while a scene is built). The UI pieces (rects,
// cards, labels, buttons) and the look they are drawn in are the kit's: uikit/Kit.hpp, uikit/Theme.hpp.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace scenes::building {

// The rotation that looks from `from` toward `to` with world up kept up.
glm::quat lookRotation(const glm::vec3& from, const glm::vec3& to);

}  // namespace scenes::building
