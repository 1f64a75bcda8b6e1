#pragma once
// The driving controls: reads the keyboard (the keys of DrivingKeys.hpp: arrows or W A S D, Space for
// the handbrake, unless the player chose others), a gamepad (Gamepad.hpp), the on-screen controls and
// the tilt sensor every frame, and hands the result to the car it was given (by the scene
// manager, see CarSceneManager.hpp). Without a car it does nothing.
//
// The on-screen controls are plain values that the UI writes into controls() (the steering wheel's
// turn, the gas pedal's travel, the brake pedal held); they are read in this script's update.
// Keys ramp like an analogue axis (steering 3/s, back to centre 6/s; gas 2/s; brake 6/s), so that a
// keyboard driver can creep. Steering takes the keys when they are used, else the gamepad's stick when
// it is out of its dead zone, else what the control type (CarSettings) names, and nothing else: the
// on-screen wheel (Wheel), the left/right buttons (Buttons; held, they ramp as the keys do) or tilt
// (Tilt: sensitivity, on/off; a dead zone of 0.05). Gas and brake take the largest of keys, pedals and
// gamepad. Disabling the script releases every input of the car.
#include "platform/scene/Component.hpp"
#include "platform/scene/Handle.hpp"
#include "platform/vehicle/CarController.hpp"

namespace platform::vehicle {

struct DrivingControls {
  float steeringWheel = 0.0f;  // -1 full left .. 1 full right
  float gasPedal = 0.0f;       // 0..1
  bool brakePedal = false;
  bool handbrake = false;
  float steerButtons = 0.0f;  // the steering buttons held: -1 left, 1 right, 0 none (or both)
};

class CarInput : public Behaviour {
 public:
  void setCar(CarController* car);
  CarController* car() const { return car_.get(); }
  DrivingControls& controls() { return controls_; }
  // What was last handed to the car.
  const CarInputs& lastInputs() const { return last_; }

 protected:
  void update() override;
  void onDisable() override;

 private:
  Ref<CarController> car_;
  DrivingControls controls_;
  CarInputs last_;
  float keySteer_ = 0.0f, keyGas_ = 0.0f, keyBrake_ = 0.0f, buttonSteer_ = 0.0f;
};

}  // namespace platform::vehicle
