#pragma once
// The package's follow camera, on the camera's object: after every frame's updates it moves its
// object's transform around a target (the player's car).
//
// Mode 0, third-person follow: the camera sits `distance` metres from a focus point `focusHeight`
// above the target, looking at it from behind at the vertical orbit angle (pitch, degrees above the
// horizon looking down; 90 looks straight down). Its heading turns toward the target's heading with
// exponential damping (`rotationDamping` per second; 0 keeps the heading), and its pitch glides toward
// the vertical orbit angle (`pitchDamping` per second), never below the lowest vertical orbit angle.
// Mode 1, fixed: the camera stays where it is and turns to look at the focus point.
// When enabled it starts from its current pose, so a hand-over from an intro animation is smooth.
// Main thread only.

#include <glm/gtc/quaternion.hpp>

#include "platform/scene/Component.hpp"
#include "platform/scene/Handle.hpp"

namespace platform::vehicle {

class FollowCamera : public Behaviour {
 public:
  static constexpr int kThirdPersonFollow = 0;
  static constexpr int kFixed = 1;

  void setTarget(GameObject* target);
  GameObject* target() const { return target_.get(); }

  float rotationDamping() const { return rotationDamping_; }
  void setRotationDamping(float perSecond);
  float lowestVerticalOrbitAngle() const { return lowestPitch_; }
  void setLowestVerticalOrbitAngle(float degrees);
  float verticalOrbitAngle() const { return pitch_; }
  void setVerticalOrbitAngle(float degrees);
  int cameraMode() const { return mode_; }
  void setCameraMode(int mode);
  float distance() const { return distance_; }
  void setDistance(float metres);
  float focusHeight() const { return focusHeight_; }
  void setFocusHeight(float metres);
  float pitchDamping() const { return pitchDamping_; }
  void setPitchDamping(float perSecond);
  // Looking back (a car in reverse): in the follow mode the camera sits ahead of the target and looks
  // back over it; its heading turns there with the same damping.
  bool lookBack() const { return lookBack_; }
  void setLookBack(bool back) { lookBack_ = back; }

  // The pitch the camera has reached now, degrees.
  float currentPitch() const { return currentPitch_; }

  void describe(nlohmann::json& out) const override;

 protected:
  void onEnable() override;
  void lateUpdate() override;

 private:
  bool accept(float value, float lo, float hi, const char* what) const;

  Ref<GameObject> target_;
  float rotationDamping_ = 2.0f;
  float lowestPitch_ = 10.0f;
  float pitch_ = 35.0f;
  float pitchDamping_ = 3.0f;
  float distance_ = 7.0f;
  float focusHeight_ = 1.0f;
  int mode_ = kThirdPersonFollow;
  bool lookBack_ = false;
  bool fresh_ = true;
  float currentYaw_ = 0.0f;
  float currentPitch_ = 35.0f;
};

}  // namespace platform::vehicle
