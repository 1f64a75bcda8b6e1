#pragma once
// The car-controller package's one settings object, shared by every scene: one per world
// (world.service<CarSettings>()). The tilt sensitivity is kept in the world's settings store under the
// package's own key "CarSettings.TiltSensitivity" (float): each change is written at once, and
// restoreStored() reads it back at the start of a run. The control type is the game's to set; it is
// not stored here. Main thread only.
#include <string_view>

namespace platform {
class Prefs;
class World;
}  // namespace platform

namespace platform::vehicle {

// What steers the car besides the keyboard (CarInput.hpp).
enum class ControlType { Tilt = 0, Buttons = 1, Wheel = 2 };

class CarSettings {
 public:
  static constexpr std::string_view kTiltSensitivityKey = "CarSettings.TiltSensitivity";

  explicit CarSettings(World& world);

  // Scales the device's sideways tilt into steering: steer = tilt (in g) x sensitivity, clamped to -1..1.
  // Refuses (error line) a negative or non-finite value; a good one is stored.
  float tiltSensitivity() const { return tiltSensitivity_; }
  void setTiltSensitivity(float sensitivity);
  // Tilt steers only in tilt control, and only when this is on (a device with a tilt sensor).
  bool tiltSteering() const { return tiltSteering_; }
  void setTiltSteering(bool on) { tiltSteering_ = on; }
  ControlType controlType() const { return controlType_; }
  void setControlType(ControlType type) { controlType_ = type; }

  // The stored sensitivity, when the store holds a good one (after the store is opened).
  void restoreStored();

 private:
  Prefs* store_;  // the world's, which outlives this
  float tiltSensitivity_ = 1.0f;
  bool tiltSteering_ = true;
  ControlType controlType_ = ControlType::Wheel;
};

}  // namespace platform::vehicle
