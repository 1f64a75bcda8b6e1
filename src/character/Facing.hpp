#pragma once
// Small helpers of the character's movement (and the vehicle aids): directions and facing.
#include <memory>
#include <optional>

#include <glm/glm.hpp>

#include "platform/scene/Handle.hpp"
#include "platform/scene/Transform.hpp"

namespace character {

// Normalised, or zero for a vector too short to have a direction.
glm::vec3 direction(const glm::vec3& v);
// The unsigned angle between two vectors in degrees; 0 when either has no direction.
float unsignedAngle(const glm::vec3& a, const glm::vec3& b);
// The world rotation that faces along `facing` with world up kept up, or nullopt for a direction that
// cannot be faced (zero or straight up or down).
std::optional<glm::quat> facingRotation(const glm::vec3& facing);
// Turns the object to facingRotation(facing); nothing for a direction it cannot face.
void face(platform::Transform& t, const glm::vec3& facing);
// Turns the object about the axis through `point` along `axis` by `degrees` (position and rotation;
// positive turns follow the right hand about the axis, as a positive yaw does about up).
void rotateAround(platform::Transform& t, const glm::vec3& point, const glm::vec3& axis, float degrees);

}  // namespace character
