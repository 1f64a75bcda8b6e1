#pragma once
// The car-controller package's one settings object, shared by every scene for the life of the process
// (nothing here is stored). Main thread only.

namespace platform::vehicle {

class CarSettings {
 public:
  static CarSettings& shared();

  // Scales the device's sideways tilt into steering: steer = tilt (in g) x sensitivity, clamped to -1..1.
  // Refuses (error line) a negative or non-finite value.
  float tiltSensitivity() const { return tiltSensitivity_; }
  void setTiltSensitivity(float sensitivity);
  // Tilt steers only while the keys and the on-screen wheel are idle, and only when this is on.
  bool tiltSteering() const { return tiltSteering_; }
  void setTiltSteering(bool on) { tiltSteering_ = on; }

  // Back to the values at start-up (tests).
  void reset() { *this = CarSettings(); }

 private:
  float tiltSensitivity_ = 1.0f;
  bool tiltSteering_ = true;
};

}  // namespace platform::vehicle
