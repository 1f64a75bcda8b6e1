/*
 * Turns pointer movement into two orbit angles and, once a frame, places the camera from them
 * around a centre object that awake creates. lateUpdate takes the input, builds the wanted
 * position, shortens it with a ray against scenery and writes the pose; only then does it cast a
 * second ray, from that pose, to place the aim point. The turn rate and camera offset are updated
 * at the end and so feed the next step. A separate per-frame routine moves the three framing
 * offsets toward the NEW targets while lateUpdate reads them.
 */
#include "cameras/CameraController.hpp"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/input/Input.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/render/Camera.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/scene/World.hpp"

namespace cameras {

namespace {

// Interpolation with the amount held to [0, 1], so a long frame lands on the target instead of
// overshooting it.
template <class T>
T lerpClamped(const T& from, const T& to, float amount) {
  return from + (to - from) * std::clamp(amount, 0.0f, 1.0f);
}

}  // namespace

void CameraController::awake() {
  platform::GameObject& center = world().createObject("Orbit Center");
  // Stored before the glide starts, because its first step already looks the centre up.
  orbitCenter = center.ref();
  ChangeOrbitCenter(currentOrbitCenter.get());
  transform().setRotation(center.transform().rotation());
  cam = gameObject().ref();
  maxCamDist = 3.0f;
  cameraComponent = gameObject().getRef<platform::Camera>();
}

void CameraController::ChangeOrbitCenter(const CameraOrbitCenterInfo* newOrbitCenter) {
  if (!newOrbitCenter) return;
  NEWcloseOffset = newOrbitCenter->closeOffset;
  NEWzoomOffset = newOrbitCenter->zoomOffset;
  NEWnormalOffset = newOrbitCenter->normalOffset;
  startRoutine(LerpOrbitCenter(kGlideSeconds));
}

// Each step starts from the value already reached, not from the original one, so the glide runs
// ahead of a straight line. With steps of a tenth, the first covers 10% and the second 20% of the
// remaining 90%, 28% in all; the step where i reaches 1 closes whatever is left.
platform::Routine CameraController::LerpOrbitCenter(float time) {
  float i = 0.0f;
  do {
    // A glide of no length lands at once rather than dividing by zero.
    i = time > 0.0f ? i + this->time().deltaTime / time : 1.0f;
    if (platform::GameObject* center = orbitCenter.get())
      center->transform().setLocalPosition(
          lerpClamped(center->transform().localPosition(), glm::vec3(0.0f), i));
    closeOffset = lerpClamped(closeOffset, NEWcloseOffset, i);
    zoomOffset = lerpClamped(zoomOffset, NEWzoomOffset, i);
    normalOffset = lerpClamped(normalOffset, NEWnormalOffset, i);
    co_await platform::nextFrame();
  } while (i < 1.0f);
}

void CameraController::GetInput() {
  const platform::Input& input = platform::Input::of(world());
  const float dt = time().deltaTime;
  glm::vec2 axes{input.getAxis("Mouse X"), input.getAxis("Mouse Y")};
  // A finger turns the view as the pointer does, its movement at the axes' scale (0.1 per pixel). A real
  // touch also moves the pointer, so it counts once.
  if (axes == glm::vec2(0.0f) && input.touchCount() > 0)
    if (const platform::Touch first = input.touch(0); first.phase == platform::TouchPhase::Moved)
      axes = first.deltaPosition * 0.1f;
  // Movement is capped at one axis unit before scaling, so a sudden jerk turns at most 270 x 0.02
  // = 5.4 degrees in a 0.02 s frame at sensitiveness 1.
  angleH += std::clamp(axes.x, -1.0f, 1.0f) * horizontalAimingSpeed * sensitiveness * dt;
  angleV += std::clamp(axes.y, -1.0f, 1.0f) * verticalAimingSpeed * sensitiveness * dt;
  angleV = std::clamp(angleV, minVerticalAngle, maxVerticalAngle);
}

void CameraController::lateUpdate() {
  const float dt = time().deltaTime;
  platform::GameObject* center = orbitCenter.get();
  platform::GameObject* camObject = cam.get();
  // Returning before GetInput means pointer movement during a pause does not turn the view.
  if (dt == 0.0f || time().timeScale == 0.0f || !center || !camObject) return;

  GetInput();

  platform::Transform& camPose = camObject->transform();
  platform::GameObject* target = cameraTarget.get();
  // Taken before the camera moves: if the aim ray hits nothing, the aim point keeps this distance,
  // raised to at least 5.
  const float distanceToTargetBefore =
      target ? glm::distance(camPose.position(), target->transform().position()) : 0.0f;

  const glm::quat orbit = platform::quatFromEuler({-angleV, angleH, 0.0f});
  const glm::quat yawOnly = platform::quatFromEuler({0.0f, angleH, 0.0f});
  const glm::vec3 centerPosition = center->transform().position();
  const glm::vec3 desired = centerPosition + orbit * camOffset;
  // Only yaw turns the pivot offset, so looking up or down does not shift the pivot.
  const glm::vec3 pivot = centerPosition + yawOnly * closeOffset;

  const float dist = glm::distance(pivot, desired);
  // Offsets that put the camera on the pivot leave no direction; look back along the orbit instead.
  const glm::vec3 dir = dist > 1e-6f ? (desired - pivot) / dist : orbit * glm::vec3(0.0f, 0.0f, -1.0f);

  // The easing comes before the ray so that a hit has the last word. With a wall 1.5 from the
  // pivot, the distance is set back to 1.2 each frame, whatever the easing has just added.
  maxCamDist = lerpClamped(maxCamDist, dist, dt * kReturnRate);
  platform::PhysicsWorld& physics = platform::PhysicsWorld::of(world());
  if (auto hit = physics.raycast(pivot, dir, maxCamDist + kWallMargin, mask))
    maxCamDist = hit->distance - kWallMargin;

  camPose.setPositionAndRotation(pivot + dir * maxCamDist, orbit);

  const glm::vec3 camPosition = camPose.position();
  const glm::vec3 camFacing = camPose.forward();
  float aimDistance = std::max(kMinAimDistance, distanceToTargetBefore);
  if (auto hit = physics.raycast(camPosition, camFacing, std::numeric_limits<float>::infinity(), mask))
    aimDistance = hit->distance + kAimHitMargin;
  if (target) target->transform().setPosition(camPosition + camFacing * aimDistance);

  // At zoomSmooth 8 a 0.02 s frame covers 0.16 of the remaining gap.
  const float ease = dt * zoomSmooth;
  if (platform::Camera* camera = cameraComponent.get()) {
    // A narrower view turns more slowly, so the aim moves across the screen at the same pace.
    sensitiveness = camera->fieldOfView / kReferenceFieldOfView * mouseSensitivity;
    // Changed after sensitiveness is worked out, so the turn rate follows the view one step later.
    // At 20 degrees and mouseSensitivity 1 it settles at 20 / 60, a third of the normal rate.
    camera->fieldOfView =
        lerpClamped(camera->fieldOfView, isZoom ? zoomFieldOfView : normalFieldOfView, ease);
  }
  camOffset = lerpClamped(camOffset, isZoom ? zoomOffset : normalOffset, ease);
}

glm::vec3 CameraController::facing() const {
  return transform().forward();
}

float CameraController::heading() const {
  return platform::headingOf(transform().rotation());
}

void CameraController::describe(nlohmann::json& out) const {
  out["angleH"] = angleH;
  out["angleV"] = angleV;
  out["isZoom"] = isZoom;
  out["maxCamDist"] = maxCamDist;
  out["camOffset"] = {camOffset.x, camOffset.y, camOffset.z};
  out["sensitiveness"] = sensitiveness;
}

}  // namespace cameras
