#include "platform/vehicle/FollowCamera.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/Log.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Time.hpp"
#include "platform/vehicle/TurnedZ.hpp"

namespace platform::vehicle {
namespace {

// The shortest turn from `from` to `to`, degrees in (-180, 180].
float angleBetween(float from, float to) {
  // Within a turn the remainder is the difference itself (fmod is exact): the division is spared.
  float d = to - from;
  if (!(std::abs(d) < 360.0f)) d = std::fmod(d, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

// Yaw and pitch (degrees, the Transform's conventions) of a look direction; yaw kept when looking straight
// down or up.
void anglesOf(const glm::vec3& direction, float& yaw, float& pitch) {
  const glm::vec3 d = glm::normalize(direction);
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
    anglesOf(self.forward(), currentYaw_, currentPitch_);
    fresh_ = false;
  }
  const float dt = time().deltaTime;
  if (mode_ == kFixed) {
    const glm::vec3 look = focus - self.position();
    if (glm::length(look) < 1e-4f) return;
    anglesOf(look, currentYaw_, currentPitch_);
    self.setRotation(quatFromEuler({currentPitch_, currentYaw_, 0.0f}));
    return;
  }
  float heading = kept_.heading.of(target->transform().rotation(), headingFrom);
  if (lookBack_) heading = heading >= 180.0f ? heading - 180.0f : heading + 180.0f;
  // The share of the remaining turn taken this frame, from (damping per second, frame time).
  const auto blend = [](glm::vec2 dampingAndTime) {
    return 1.0f - std::exp(-dampingAndTime.x * dampingAndTime.y);
  };
  currentYaw_ +=
      angleBetween(currentYaw_, heading) * kept_.yawBlend.of(glm::vec2(rotationDamping_, dt), blend);
  const float wantedPitch = std::clamp(pitch_, lowestPitch_, 90.0f);
  currentPitch_ += (wantedPitch - currentPitch_) * kept_.pitchBlend.of(glm::vec2(pitchDamping_, dt), blend);
  currentPitch_ = std::clamp(currentPitch_, lowestPitch_, 90.0f);
  // The pitch settles while the yaw follows the car: each angle's sine and cosine are kept on their own,
  // so a turning car costs one of the two pairs.
  const glm::vec2 pitchTrig = kept_.pitchTrig.of(currentPitch_, halfAngleCosSin);
  const glm::vec2 yawTrig = kept_.yawTrig.of(currentYaw_, halfAngleCosSin);
  const glm::quat rotation = lookRotationFrom(pitchTrig, yawTrig);
  self.setPositionAndRotation(focus - turnedZ(rotation, distance_), rotation);
}

float FollowCamera::headingFrom(const glm::quat& rotation) {
  const glm::vec3 f = turnedZ(rotation, 1.0f);
  // Straight up or down the forward axis has no yaw of its own: the Euler angles' is taken.
  if (std::abs(f.x) < 1e-9f && std::abs(f.z) < 1e-9f) [[unlikely]]
    return headingOf(rotation);
  // An arc tangent in degrees lies within one turn, where the remainder is the value itself (fmod is
  // exact); what is left wraps [-180, 0) into [180, 360) as headingOf does.
  float d = glm::degrees(std::atan2(f.x, f.z));
  if (!(std::abs(d) < 360.0f)) d = std::fmod(d, 360.0f);
  if (d < 0.0f) d += 360.0f;
  if (d >= 360.0f) d -= 360.0f;
  return d;
}

glm::vec2 FollowCamera::halfAngleCosSin(float degrees) {
  const float half = glm::radians(degrees) * 0.5f;
  return {std::cos(half), std::sin(half)};
}

glm::quat FollowCamera::lookRotationFrom(glm::vec2 pitchCosSin, glm::vec2 yawCosSin) {
  // Without roll the turn about z is the identity, and of the yaw-times-pitch product only one term of
  // each part is not a zero: the rest of the product drops.
  const float cy = yawCosSin.x, sy = yawCosSin.y;
  const float cp = pitchCosSin.x, sp = pitchCosSin.y;
  return glm::normalize(glm::quat(cy * cp, cy * sp, sy * cp, -(sy * sp)));
}

glm::quat FollowCamera::lookRotation(float pitchDegrees, float yawDegrees) {
  return lookRotationFrom(halfAngleCosSin(pitchDegrees), halfAngleCosSin(yawDegrees));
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
