/*
 * Works out the camera's pose once per frame in lateUpdate from the target's position and heading.
 * The setters only check and keep numbers, so a change shows from the next lateUpdate with a
 * target. Yaw and pitch reached so far are carried from frame to frame in currentYaw_ and
 * currentPitch_, which both modes write, so a mode change goes on from the last angles.
 */
#include "platform/vehicle/FollowCamera.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/Log.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Time.hpp"

namespace platform::vehicle {
namespace {

// The shortest turn from `from` to `to`, degrees in (-180, 180].
float angleBetween(float from, float to) {
  // fmod keeps the sign of the difference, so d lies between -360 and 360 and one correction is
  // enough: from 350 to 10 gives -340, then 20.
  float d = std::fmod(to - from, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

// Yaw and pitch (degrees, the Transform's conventions) of a look direction; yaw kept when looking straight
// down or up.
void anglesOf(const glm::vec3& direction, float& yaw, float& pitch) {
  const glm::vec3 d = glm::normalize(direction);
  // Pitch is positive looking down, hence -d.y. The clamp stops a rounding error just past 1 from
  // making asin return NaN.
  pitch = glm::degrees(std::asin(std::clamp(-d.y, -1.0f, 1.0f)));
  if (std::abs(d.x) > 1e-5f || std::abs(d.z) > 1e-5f) yaw = glm::degrees(std::atan2(d.x, d.z));
}

}  // namespace

bool FollowCamera::accept(float value, float lo, float hi, const char* what) const {
  if (std::isfinite(value) && value >= lo && value <= hi) return true;
  log::error("FollowCamera on " + gameObject().name() + ": " + what + " must be between " +
             std::to_string(lo) + " and " + std::to_string(hi));
  return false;
}

void FollowCamera::setTarget(GameObject* target) {
  target_ = target ? target->ref() : Ref<GameObject>();
}

void FollowCamera::setRotationDamping(float perSecond) {
  if (accept(perSecond, 0.0f, 1000.0f, "rotation damping")) rotationDamping_ = perSecond;
}
void FollowCamera::setLowestVerticalOrbitAngle(float degrees) {
  if (accept(degrees, -89.0f, 90.0f, "the lowest vertical orbit angle")) lowestPitch_ = degrees;
}
void FollowCamera::setVerticalOrbitAngle(float degrees) {
  if (accept(degrees, -89.0f, 90.0f, "the vertical orbit angle")) pitch_ = degrees;
}
void FollowCamera::setCameraMode(int mode) {
  if (mode != kThirdPersonFollow && mode != kFixed) {
    log::error("FollowCamera on " + gameObject().name() + ": no camera mode " + std::to_string(mode));
    return;
  }
  mode_ = mode;
}
void FollowCamera::setDistance(float metres) {
  if (accept(metres, 0.1f, 1000.0f, "distance")) distance_ = metres;
}
void FollowCamera::setFocusHeight(float metres) {
  if (accept(metres, -100.0f, 100.0f, "focus height")) focusHeight_ = metres;
}
void FollowCamera::setPitchDamping(float perSecond) {
  if (accept(perSecond, 0.0f, 1000.0f, "pitch damping")) pitchDamping_ = perSecond;
}

void FollowCamera::onEnable() {
  // Only a mark: the pose is read in the first lateUpdate that finds a target, so a camera moved
  // before then starts from its latest place.
  fresh_ = true;
}

void FollowCamera::lateUpdate() {
  GameObject* target = target_.get();
  if (!target) return;
  Transform& self = transform();
  const glm::vec3 focus = target->transform().position() + glm::vec3(0.0f, focusHeight_, 0.0f);
  if (fresh_) {
    // Start from wherever the camera is now.
    currentYaw_ = headingOf(self.rotation());
    currentPitch_ = pitch_;
    // This replaces the pitch in every case but leaves the yaw alone for a vertical view, which is
    // why headingOf fills the yaw first.
    anglesOf(self.forward(), currentYaw_, currentPitch_);
    fresh_ = false;
  }
  const float dt = time().deltaTime;
  if (mode_ == kFixed) {
    const glm::vec3 look = focus - self.position();
    // With the focus point on the camera there is no direction to normalize, so the rotation stays
    // as it was.
    if (glm::length(look) < 1e-4f) return;
    anglesOf(look, currentYaw_, currentPitch_);
    self.setRotation(quatFromEuler({currentPitch_, currentYaw_, 0.0f}));
    return;
  }
  float heading = headingOf(target->transform().rotation());
  if (lookBack_) heading = heading >= 180.0f ? heading - 180.0f : heading + 180.0f;
  // The exponential makes the turn independent of the frame rate: at damping 2, half a second
  // covers 1 - e^-1, about 63% of the remaining angle, in one frame or in thirty. The yaw may grow
  // past 360, which angleBetween allows for.
  currentYaw_ += angleBetween(currentYaw_, heading) * (1.0f - std::exp(-rotationDamping_ * dt));
  // The limit is applied here and not in the setters, so the two angles can be set in either
  // order: 5 with a lowest angle of 10 aims for 10.
  const float wantedPitch = std::clamp(pitch_, lowestPitch_, 90.0f);
  currentPitch_ += (wantedPitch - currentPitch_) * (1.0f - std::exp(-pitchDamping_ * dt));
  // A start pose below the limit is lifted to it in the first frame instead of gliding up.
  currentPitch_ = std::clamp(currentPitch_, lowestPitch_, 90.0f);
  const glm::quat rotation = quatFromEuler({currentPitch_, currentYaw_, 0.0f});
  self.setPositionAndRotation(focus - rotation * glm::vec3(0.0f, 0.0f, distance_), rotation);
}

void FollowCamera::describe(nlohmann::json& out) const {
  out["mode"] = mode_;
  out["verticalOrbitAngle"] = pitch_;
  out["lowestVerticalOrbitAngle"] = lowestPitch_;
  out["rotationDamping"] = rotationDamping_;
  out["target"] = target_ ? target_->name() : "";
  out["lookBack"] = lookBack_;
}

}  // namespace platform::vehicle
