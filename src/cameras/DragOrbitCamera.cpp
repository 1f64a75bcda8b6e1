/*
 * Keeps yaw and pitch angles and a wanted distance, and each frame eases the camera's real pose
 * toward them around a target. Init seeds this state from the current pose; lateUpdate then
 * changes it through one branch (zoom keys, drag or idling) before the shared tail applies the
 * wheel, limits and eases the distance and sets the position. That position is worked out from the
 * rotation turnToward has just set, so turning must come first.
 */
#include "cameras/DragOrbitCamera.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/input/Input.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/scene/World.hpp"

namespace cameras {

namespace {

constexpr glm::vec3 kWorldRight{1.0f, 0.0f, 0.0f};
constexpr glm::vec3 kWorldUp{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 kWorldForward{0.0f, 0.0f, 1.0f};

// Degrees between two directions, 0..180, whatever their lengths.
float unsignedAngle(const glm::vec3& a, const glm::vec3& b) {
  const float lengths = glm::length(a) * glm::length(b);
  // A zero-length direction has no angle, and dividing by its length would give NaN.
  if (lengths < 1e-12f) return 0.0f;
  // Rounding can push the cosine slightly past 1, where acos has no result.
  return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f)));
}

// Normalised linear interpolation along the shorter way round, the amount held to [0, 1].
glm::quat nlerp(const glm::quat& from, glm::quat to, float amount) {
  // A quaternion and its negative are the same rotation; flipping the sign picks the shorter path.
  if (glm::dot(from, to) < 0.0f) to = -to;
  const float t = std::clamp(amount, 0.0f, 1.0f);
  return glm::normalize(from * (1.0f - t) + to * t);
}

float lerpClamped(float from, float to, float amount) {
  return from + (to - from) * std::clamp(amount, 0.0f, 1.0f);
}

}  // namespace

float DragOrbitCamera::ClampAngle(float angle, float min, float max) {
  // At most one turn is taken off at each end: 370 becomes 10, but 800 becomes 440 and is then
  // clamped to max.
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  return std::clamp(angle, min, max);
}

void DragOrbitCamera::start() {
  Init();
  initialised_ = true;
}

void DragOrbitCamera::onEnable() {
  // The first enable comes before the scene's other scripts have started; start() runs Init then.
  if (initialised_) Init();
}

void DragOrbitCamera::Init() {
  platform::Transform& pose = transform();
  if (!targetObject) {
    platform::GameObject& created = world().createObject("Cam Target");
    created.transform().setPosition(pose.position() + pose.forward() * averageDistance);
    targetObject = created.ref();
  }
  currentDistance = desiredDistance = averageDistance;
  position = pose.position();
  rotation = currentRotation = desiredRotation = pose.rotation();
  xDeg = unsignedAngle(kWorldRight, pose.right());
  yDeg = unsignedAngle(kWorldUp, pose.up());
  position =
      targetObject->transform().position() - (rotation * kWorldForward * currentDistance + targetOffset);
}

void DragOrbitCamera::turnToward(float amount) {
  desiredRotation = platform::quatFromEuler({yDeg, xDeg, 0.0f});
  // Read back from the transform, so each call covers a share of what is left: at amount 0.1, a 40
  // degree gap closes by about 4 degrees, then about 3.6.
  currentRotation = transform().rotation();
  rotation = nlerp(currentRotation, desiredRotation, amount);
  transform().setRotation(rotation);
}

void DragOrbitCamera::lateUpdate() {
  if (frozen()) return;
  const platform::Input& input = platform::Input::of(world());
  const float minPitch = static_cast<float>(yMinLimit);
  const float maxPitch = static_cast<float>(yMaxLimit);
  const float zoomFactor = static_cast<float>(zoomSpeed);

  if (input.getMouseButton(2) && input.getKey("left alt") && input.getKey("left ctrl")) {
    // With zoomSpeed 40 the factors come to 0.1, so a "Mouse Y" of 1 at distance 5 brings the
    // wanted distance to 4.5.
    desiredDistance +=
        std::abs(desiredDistance) * (input.getAxis("Mouse Y") * -kFrameStep * zoomFactor * kChordZoomFactor);
  } else if (const std::optional<glm::vec2> drag = dragMovement()) {
    xDeg += drag->x * xSpeed * kFrameStep;
    yDeg -= drag->y * ySpeed * kFrameStep;
    yDeg = ClampAngle(yDeg, minPitch, maxPitch);
    turnToward(zoomDampening * kFrameStep);
    idleTimer = 0.0f;
    idleSmooth = 0.0f;
  } else {
    idleTimer += kFrameStep;
    if (idleTimer > rotateOnOff && rotateOnOff > 0.0f) {
      // The ramp grows with itself, so the auto-rotation starts barely noticeable and then picks up.
      idleSmooth = std::clamp(idleSmooth + (idleSmooth + kFrameStep) * kIdleRampRate, 0.0f, 1.0f);
      // With xSpeed 200 the yaw gains 0.2 degrees a frame at full ramp, but only 0.00002 on the
      // first, when idleSmooth is 0.0001.
      xDeg += idleSmooth * xSpeed * kIdleTurnFactor;
    }
    // Needed without a drag too, as Init can take a pitch outside the limits from the pose.
    yDeg = ClampAngle(yDeg, minPitch, maxPitch);
    turnToward(zoomDampening * kFrameStep * 2.0f);
  }

  // Steps proportional to the distance, so zooming feels the same near and far.
  desiredDistance -= input.getAxis("Mouse ScrollWheel") * kFrameStep * zoomFactor * std::abs(desiredDistance);
  desiredDistance = std::clamp(desiredDistance, minDistance, maxDistance);
  currentDistance = lerpClamped(currentDistance, desiredDistance, zoomDampening * kFrameStep);
  // Without a target the view can still turn, but the camera stays where it is.
  if (platform::GameObject* target = targetObject.get()) {
    // targetOffset is added after the rotation, so it stays in world axes and does not swing round
    // with the view.
    position = target->transform().position() - (rotation * kWorldForward * currentDistance + targetOffset);
    transform().setPosition(position);
  }
}

void DragOrbitCamera::describe(nlohmann::json& out) const {
  out["xDeg"] = xDeg;
  out["yDeg"] = yDeg;
  out["currentDistance"] = currentDistance;
  out["desiredDistance"] = desiredDistance;
  out["idleTimer"] = idleTimer;
  out["idleSmooth"] = idleSmooth;
}

}  // namespace cameras
