/*
 * Merges keyboard, gamepad, on-screen controls and tilt into one CarInputs per frame and hands it
 * to the current car. Each update moves the key and button ramps towards what is held, picks a
 * single source for steering, and takes the strongest source for gas and brake. The ramps live in
 * members between frames, so disabling the script has to clear them as well as the car's inputs.
 */
#include "platform/vehicle/CarInput.hpp"

#include <algorithm>
#include <cmath>

#include "platform/input/Gamepad.hpp"
#include "platform/input/Input.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/vehicle/CarSettings.hpp"
#include "platform/vehicle/DrivingKeys.hpp"

namespace platform::vehicle {
namespace {

constexpr float kSteerRate = 3.0f, kSteerReturn = 6.0f, kGasRate = 2.0f, kBrakeRate = 6.0f;
constexpr float kTiltDeadZone = 0.05f;
constexpr float kWheelIdle = 0.01f;

bool anyHeld(const Input& in, const std::vector<std::string>& keys) {
  return std::ranges::any_of(keys, [&](const std::string& key) { return in.getKey(key); });
}

// Moving away from zero uses `rise`; moving back or across zero uses `fall`. With rates 3 and 6
// and dt 0.1, going from 0.5 towards -1 first gives -0.1, then -0.4. The clamp lands on the target
// without overshooting.
float approach(float value, float target, float rise, float fall, float dt) {
  const float rate = std::abs(target) > std::abs(value) && (target * value >= 0.0f) ? rise : fall;
  const float step = rate * dt;
  return value + std::clamp(target - value, -step, step);
}

}  // namespace

void CarInput::setCar(CarController* car) {
  // shared_from_this requires a car that is already owned by a shared_ptr. Null clears the handle.
  car_ = car ? Ref<CarController>(std::static_pointer_cast<CarController>(car->shared_from_this()))
             : Ref<CarController>();
}

void CarInput::update() {
  CarController* car = car_.get();
  if (!car) return;
  const Input& in = Input::of(world());
  const float dt = time().deltaTime;

  const DrivingKeys& keys = world().service<DrivingKeys>();
  const bool left = anyHeld(in, keys.steerLeft);
  const bool right = anyHeld(in, keys.steerRight);
  const bool gasKey = anyHeld(in, keys.gas);
  const bool brakeKey = anyHeld(in, keys.brake);
  const GamepadActions& pad = Gamepads::of(world()).actions();
  const float steerTarget = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
  keySteer_ = approach(keySteer_, steerTarget, kSteerRate, kSteerReturn, dt);
  keyGas_ = approach(keyGas_, gasKey ? 1.0f : 0.0f, kGasRate, kBrakeRate, dt);
  keyBrake_ = approach(keyBrake_, brakeKey ? 1.0f : 0.0f, kBrakeRate, kBrakeRate, dt);

  // clamp would let a NaN through, so a value that is not finite counts as centred.
  const float wheel =
      std::isfinite(controls_.steeringWheel) ? std::clamp(controls_.steeringWheel, -1.0f, 1.0f) : 0.0f;
  const float buttons =
      std::isfinite(controls_.steerButtons) ? std::clamp(controls_.steerButtons, -1.0f, 1.0f) : 0.0f;
  buttonSteer_ = approach(buttonSteer_, buttons, kSteerRate, kSteerReturn, dt);
  const CarSettings& settings = world().service<CarSettings>();
  float steer = 0.0f;
  // The ramp counts as key use until it is back at exactly 0, so other sources wait for the wheels
  // to centre after a key is released.
  if (left || right || std::abs(keySteer_) > 0.0f) {
    steer = keySteer_;
  } else if (pad.steer != 0.0f) {
    steer = pad.steer;
  } else if (settings.controlType() == ControlType::Wheel) {
    if (std::abs(wheel) > kWheelIdle) steer = wheel;
  } else if (settings.controlType() == ControlType::Buttons) {
    steer = buttonSteer_;
  } else if (settings.tiltSteering()) {
    // The dead zone applies after scaling: 0.04 at sensitivity 2 becomes 0.08 and steers.
    const float tilt = std::clamp(in.acceleration().x * settings.tiltSensitivity(), -1.0f, 1.0f);
    if (std::abs(tilt) > kTiltDeadZone) steer = tilt;
  }
  const float pedal = std::isfinite(controls_.gasPedal) ? std::clamp(controls_.gasPedal, 0.0f, 1.0f) : 0.0f;

  last_.steer = steer;
  last_.gas = std::max({keyGas_, pedal, pad.gas});
  last_.brake = std::max({keyBrake_, controls_.brakePedal ? 1.0f : 0.0f, pad.brake});
  last_.handbrake = anyHeld(in, keys.handbrake) || controls_.handbrake || pad.handbrake;
  car->setInputs(last_);
}

void CarInput::onDisable() {
  // Zeroed ramps make a re-enabled script start from rest. controls_ is left alone, so a pedal
  // value still set there counts again at the next update.
  keySteer_ = keyGas_ = keyBrake_ = buttonSteer_ = 0.0f;
  last_ = {};
  if (CarController* car = car_.get()) car->setInputs(last_);
}

}  // namespace platform::vehicle
