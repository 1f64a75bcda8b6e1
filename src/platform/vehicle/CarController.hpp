#pragma once
// The car controller: a four-wheel raycast car on the Rigidbody of its object. Front-wheel drive,
// engine torque through an automatic gearbox, brakes, handbrake, speed-dependent steering with
// counter-steering. Inputs come through setInputs() (a driving-controls component, an automatic driver
// or a test) and act at the next physics step.
//
// Pedals, as in a game with two pedals: in drive, gas drives forward and brake brakes; once the car
// stands still with the brake held for kReverseHoldSeconds, reverse engages, and then the brake pedal
// drives backward and gas brakes; standing still with gas held engages drive again.
//
// Car frame: origin on the ground under the middle of the wheelbase when the car rests on its wheels,
// x right, y up, z forward. When it wakes, the controller makes sure its object has a Rigidbody (and,
// when neither the object nor its children have a solid collider, a chassis box) and sets the body's
// mass and centre of mass from its Definition: the numbers belong to the car. A scene adds the car's
// own Rigidbody, if any, before the controller.
// Inputs, steering and drive act in fixedUpdate; the vehicle runs inside the physics step. Frozen (a
// kinematic body), the car gets no drive.
//
// The engine is stopped until the first toggleEngine(); a stopped engine gives no drive torque (brakes
// still work). Units: metres, kilograms, seconds, newtons, degrees for angles, km/h for speeds.
// Main thread only.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/Component.hpp"
#include "platform/scene/Handle.hpp"

namespace platform {
class PhysicsWorld;
class Rigidbody;
}  // namespace platform

namespace platform::vehicle {

// What the driver asks for. Out-of-range values are clamped; a non-finite value reads as 0.
struct CarInputs {
  float steer = 0.0f;  // -1 full left .. 1 full right
  float gas = 0.0f;    // 0..1
  float brake = 0.0f;  // 0..1
  bool handbrake = false;
};

class CarController : public Behaviour {
 public:
  // A car as the controller needs it. The game's car comes from its car file (CarDefinition.hpp:
  // builtInCar().controller); a value-initialised Definition is no car.
  struct Definition {
    float mass = 0.0f;
    glm::vec3 centerOfMass{};
    glm::vec3 bodySize{};        // the chassis box (width, height, length)
    float bodyClearance = 0.0f;  // ground to the bottom of the box at rest
    float wheelbase = 0.0f;
    float track = 0.0f;
    float wheelRadius = 0.0f;
    float suspensionTop = 0.0f;  // height of the suspension mounts above the car's origin
    float suspensionRestLength = 0.0f;
    float suspensionTravel = 0.0f;
    float suspensionStiffness = 0.0f;  // per kilogram of car
    float dampingCompression = 0.0f;
    float dampingRelaxation = 0.0f;
    float tyreGrip = 0.0f;  // friction coefficient
    float rollInfluence = 0.0f;
    // Drivetrain
    float maxEngineTorque = 0.0f;  // N m
    float idleRpm = 0.0f;
    float launchRpm = 0.0f;  // clutch slip lets a standing start pull from here
    float redlineRpm = 0.0f;
    std::vector<float> gearRatios;  // forward gears, first to top
    float reverseRatio = 0.0f;
    float finalDrive = 0.0f;
    float drivetrainEfficiency = 0.0f;
    float upshiftRpm = 0.0f;    // at full throttle; earlier with less
    float downshiftRpm = 0.0f;  // at full throttle; later with less
    float topSpeedKmh = 0.0f;   // governed
    float reverseTopSpeedKmh = 0.0f;
    // Brakes and resistance
    float maxBrakeForce = 0.0f;  // all wheels, N
    float brakeFrontShare = 0.0f;
    float handbrakeForce = 0.0f;     // rear wheels, N
    float rollingResistance = 0.0f;  // of the car's weight
    float engineBraking = 0.0f;      // N at the wheels with the pedal up in gear
    float dragArea = 0.0f;           // drag coefficient x frontal area, m^2
    // Steering
    float maxSteerAngle = 0.0f;        // at parking speed
    float highSpeedSteerAngle = 0.0f;  // from highSpeedKmh on
    float fullLockUpToKmh = 0.0f;
    float highSpeedKmh = 0.0f;
    float steerRate = 0.0f;  // full travel per second of the steering command
    float counterSteerGain = 0.0f;
  };

  static constexpr float kReverseHoldSeconds = 0.15f;
  static constexpr float kStandstillKmh = 1.0f;

  enum class Direction { Drive, Reverse };

  // The game's car (builtInCar()).
  CarController();
  explicit CarController(Definition definition);
  ~CarController() override;

  // ---- what the game reads
  // |velocity| x 3.6; never negative. 0 before the car has a body.
  float speedKmh() const;
  // Forward speed along the car's z axis, m/s (negative when rolling backward).
  float forwardSpeed() const;
  // transform().forward(), the car's z axis in the world.
  glm::vec3 forwardAxis() const;
  // The same along `forward`, the car's transform().forward() handed in by a caller that has it (the
  // same number then, for one rotation of the axis fewer).
  float forwardSpeed(const glm::vec3& forward) const;
  // What a driver reads of the car each step, from one look at its body: forwardSpeed(forward),
  // speedKmh() and steerLimit(speedKmh()), bit for bit the numbers of the three calls. `forward`: the
  // car's transform().forward(), as for forwardSpeed(forward).
  struct Motion {
    float forwardSpeed = 0.0f;       // m/s
    float speedKmh = 0.0f;           // never negative
    float steerLimitDegrees = 0.0f;  // steerLimit(speedKmh)
  };
  Motion motion(const glm::vec3& forward) const;
  // The steering applied: the driver's input (after its rate limit) plus counter-steering, -1..1.
  float appliedSteering() const { return appliedSteering_; }
  bool engineRunning() const { return engineRunning_; }
  // Starts a stopped engine, stops a running one.
  void toggleEngine();
  // Scales one wheel's tyre grip (0 front left, 1 front right, 2 rear left, 3 rear right): 1 is the
  // definition's tyreGrip, 0 none. Kept for the car's life, also across a new body. Others: ignored.
  void setWheelGrip(int wheel, float factor);
  float wheelGrip(int wheel) const {
    return wheel >= 0 && wheel < 4 ? grip_[static_cast<std::size_t>(wheel)] : 0.0f;
  }
  Direction direction() const { return direction_; }
  // 1.. in drive, -1 in reverse, 0 while the engine is stopped.
  int gear() const;
  float engineRpm() const { return rpm_; }

  // ---- inputs
  void setInputs(const CarInputs& inputs);
  const CarInputs& inputs() const { return inputs_; }

  // ---- geometry, for an automatic driver (car frame)
  const Definition& definition() const { return def_; }
  float wheelbase() const { return def_.wheelbase; }
  // Largest front-wheel angle at parking speed, degrees.
  float maxSteerAngleLowSpeed() const { return def_.maxSteerAngle; }
  // Largest front-wheel angle allowed at this speed, degrees.
  float steerLimit(float speedKmh) const {
    const float t = std::clamp((speedKmh - def_.fullLockUpToKmh) / (def_.highSpeedKmh - def_.fullLockUpToKmh),
                               0.0f, 1.0f);
    return def_.maxSteerAngle + (def_.highSpeedSteerAngle - def_.maxSteerAngle) * t;
  }
  // Wheel centres at rest in the car frame: front left, front right, rear left, rear right.
  std::array<glm::vec3, 4> wheelPositions() const;
  // The wheels' current world poses (steering and spin included); the rest poses before the car has a body.
  glm::vec3 wheelWorldPosition(int wheel) const;
  glm::quat wheelWorldRotation(int wheel) const;
  std::pair<glm::vec3, glm::quat> wheelWorldPose(int wheel) const;
  // Optional wheel models (looks only: no collider, nothing of the game reads them): placed at the
  // wheels' poses when the world is about to be drawn or described (beforeDraw), if a physics step came
  // since they were last placed (between steps the wheels do not move under the car). A frame nobody
  // sees places none. A model below the car, with no
  // scale between the two, gets its local pose from the car-frame pose of its wheel (its world pose then
  // matches wheelWorldPose to rounding); any other model gets the world pose.
  void setWheelObject(int wheel, GameObject* object);

  void describe(nlohmann::json& out) const override;

 protected:
  void awake() override;
  void fixedUpdate() override;
  void beforeDraw() override;
  void onDestroy() override;
  void onDetached() override;

 private:
  std::array<float, 4> grip_{1.0f, 1.0f, 1.0f, 1.0f};
  bool bind();
  void unbind();
  void drive(float dt);
  // The steering input (-1..1 before clamping) that counters a sliding rear, from the car's `velocity`
  // (m/s, world) and the steering limit at its speed (degrees). Only a car faster than a parking car
  // asks for it.
  float counterSteer(const Rigidbody& body, const glm::vec3& velocity, float limit) const;
  // Logs a non-finite driving input.
  void warnNotFinite() const;
  float engineTorqueAt(float rpm) const;
  // The engine's torque curve: (rpm, share of the peak torque) points in rising rpm, from idle to the
  // redline; a function of the Definition, so made once with it.
  using TorqueCurve = std::array<std::pair<float, float>, 5>;
  static TorqueCurve torqueCurveOf(const Definition& definition);
  // A wheel's pose in the car's frame (steering and spin included), from the body's centre of mass and
  // the car's world scale; only with a body and its rig.
  std::pair<glm::vec3, glm::quat> wheelCarPose(int wheel, const glm::vec3& centerOfMass,
                                               const glm::vec3& scale);

  Definition def_;
  TorqueCurve torqueCurve_;
  struct Rig;  // the simulation's vehicle and its wheel rays
  Ref<Rigidbody> body_;
  PhysicsWorld* physics_ = nullptr;
  std::unique_ptr<Rig> rig_;
  std::array<Ref<GameObject>, 4> wheelObjects_;
  long wheelsPlacedAtStep_ = -1;  // the physics step count when the wheel models were last placed

  CarInputs inputs_;
  bool engineRunning_ = false;
  Direction direction_ = Direction::Drive;
  int gearIndex_ = 0;
  float shiftCooldown_ = 0.0f;
  float standstillHold_ = 0.0f;
  float steerCommand_ = 0.0f;
  float appliedSteering_ = 0.0f;
  float rpm_ = 0.0f;
  bool warnedNoBody_ = false;
};

}  // namespace platform::vehicle
