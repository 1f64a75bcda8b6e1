#include "platform/vehicle/CarController.hpp"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/Log.hpp"
#include "platform/physics/BulletBridge.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Time.hpp"

namespace platform::vehicle {

struct CarController::Rig {
  std::unique_ptr<btVehicleRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
};

namespace {

constexpr float kGravity = 9.81f;
constexpr float kAirDensity = 1.2f;
constexpr float kShiftPause = 0.6f;          // seconds between gear changes, so the box never hunts
constexpr float kLightUpshiftRpm = 3000.0f;  // shift points with the pedal barely pressed
constexpr float kLightDownshiftRpm = 1500.0f;
constexpr float kGovernorBand = 5.0f;        // km/h below the top speed where drive fades out
constexpr float kCounterSteerFromMs = 3.0f;  // forward speed from which counter-steering helps
constexpr float kCounterSteerDeadZone = glm::radians(2.0f);

float clean(float v, float lo, float hi) {
  return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f;
}
btVector3 bt(const glm::vec3& v) {
  return {v.x, v.y, v.z};
}

}  // namespace

CarController::CarController() : torqueCurve_(torqueCurveOf(def_)) {}
CarController::CarController(Definition definition)
    : def_(std::move(definition)), torqueCurve_(torqueCurveOf(def_)) {}

CarController::TorqueCurve CarController::torqueCurveOf(const Definition& d) {
  // Share of the peak torque over the rev range of a small petrol engine.
  return {{{d.idleRpm, 0.55f}, {2000.0f, 0.85f}, {3500.0f, 1.0f}, {5000.0f, 0.95f}, {d.redlineRpm, 0.75f}}};
}
CarController::~CarController() = default;

void CarController::awake() {
  GameObject& car = gameObject();
  // The car brings its own body, and a chassis box unless its model has solid colliders.
  if (!car.getComponent<Rigidbody>()) car.addComponent<Rigidbody>();
  std::vector<Collider*> colliders;
  car.getComponentsInChildren<Collider>(colliders, true);
  const bool hasSolid = std::ranges::any_of(colliders, [](const Collider* c) { return !c->isTrigger(); });
  if (!hasSolid) {
    BoxCollider::Definition box;
    box.size = def_.bodySize;
    box.center = {0.0f, def_.bodyClearance + def_.bodySize.y * 0.5f, 0.0f};
    car.addComponent<BoxCollider>(box);
  }
  auto* rb = car.getComponent<Rigidbody>();
  rb->setMass(def_.mass);
  rb->setCenterOfMass(def_.centerOfMass);
  bind();
}

bool CarController::bind() {
  // A bound body that still lives is still the car's first live Rigidbody (components are only added
  // after it, and only destroyed ones leave), so the search below would find it again.
  if (rig_ && body_) return true;
  Rigidbody* rb = gameObject().getComponent<Rigidbody>();
  if (!rb) {
    if (!warnedNoBody_) log::error("CarController on " + gameObject().name() + ": the car has no Rigidbody");
    warnedNoBody_ = true;
    unbind();
    return false;
  }
  warnedNoBody_ = false;
  if (rig_ && body_.get() == rb) return true;
  unbind();
  btRigidBody* chassis = physics_bridge::bulletBody(*rb);
  physics_ = physics_bridge::physicsOf(*rb);
  auto rig = std::make_unique<Rig>();
  rig->raycaster = physics_bridge::makeVehicleRaycaster(*rb);
  if (!chassis || !physics_ || !rig->raycaster) return false;

  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = def_.suspensionStiffness;
  tuning.m_suspensionCompression = def_.dampingCompression;
  tuning.m_suspensionDamping = def_.dampingRelaxation;
  tuning.m_maxSuspensionTravelCm = def_.suspensionTravel * 100.0f;
  tuning.m_frictionSlip = def_.tyreGrip;
  // Five times a wheel's share of the car's weight before the suspension gives way.
  tuning.m_maxSuspensionForce = def_.mass * kGravity / 4.0f * 5.0f;
  rig->vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis, rig->raycaster.get());
  btRaycastVehicle& vehicle = *rig->vehicle;
  vehicle.setCoordinateSystem(0, 1, 2);
  const auto rest = wheelPositions();
  for (int i = 0; i < 4; ++i) {
    // Mounts in the body's frame, whose origin is the centre of mass.
    const glm::vec3 mount = glm::vec3(rest[static_cast<std::size_t>(i)].x, def_.suspensionTop,
                                      rest[static_cast<std::size_t>(i)].z) -
                            def_.centerOfMass;
    btWheelInfo& w = vehicle.addWheel(bt(mount), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                      def_.suspensionRestLength, def_.wheelRadius, tuning, i < 2);
    w.m_rollInfluence = def_.rollInfluence;
    w.m_frictionSlip = def_.tyreGrip * grip_[static_cast<std::size_t>(i)];
  }
  physics_bridge::attachAction(*rb, vehicle);
  rig_ = std::move(rig);
  body_ = gameObject().getRef<Rigidbody>();
  return true;
}

void CarController::setWheelGrip(int wheel, float factor) {
  if (wheel < 0 || wheel >= 4 || !std::isfinite(factor)) return;
  grip_[static_cast<std::size_t>(wheel)] = std::max(0.0f, factor);
  if (rig_)
    rig_->vehicle->getWheelInfo(wheel).m_frictionSlip =
        def_.tyreGrip * grip_[static_cast<std::size_t>(wheel)];
}

void CarController::unbind() {
  if (rig_ && physics_) physics_bridge::detachAction(*physics_, *rig_->vehicle);
  rig_.reset();
  body_.reset();
}

void CarController::onDestroy() {
  unbind();
}
void CarController::onDetached() {
  unbind();
}

float CarController::speedKmh() const {
  const Rigidbody* rb = body_.get();
  return rb ? glm::length(rb->velocity()) * 3.6f : 0.0f;
}

float CarController::forwardSpeed() const {
  return forwardSpeed(forwardAxis());
}

glm::vec3 CarController::forwardAxis() const {
  return transform().forward();
}

float CarController::forwardSpeed(const glm::vec3& forward) const {
  const Rigidbody* rb = body_.get();
  return rb ? glm::dot(rb->velocity(), forward) : 0.0f;
}

CarController::Motion CarController::motion(const glm::vec3& forward) const {
  Motion m;
  if (const Rigidbody* rb = body_.get()) {
    const glm::vec3 v = rb->velocity();
    m.forwardSpeed = glm::dot(v, forward);
    m.speedKmh = glm::length(v) * 3.6f;
  }
  m.steerLimitDegrees = steerLimit(m.speedKmh);
  return m;
}

void CarController::toggleEngine() {
  engineRunning_ = !engineRunning_;
  if (!engineRunning_) rpm_ = 0.0f;
}

int CarController::gear() const {
  if (!engineRunning_) return 0;
  return direction_ == Direction::Reverse ? -1 : gearIndex_ + 1;
}

void CarController::warnNotFinite() const {
  log::error("CarController on " + gameObject().name() + ": a driving input is not finite; it reads as 0");
}

void CarController::setInputs(const CarInputs& in) {
  if (!std::isfinite(in.steer) || !std::isfinite(in.gas) || !std::isfinite(in.brake)) [[unlikely]]
    warnNotFinite();
  inputs_.steer = clean(in.steer, -1.0f, 1.0f);
  inputs_.gas = clean(in.gas, 0.0f, 1.0f);
  inputs_.brake = clean(in.brake, 0.0f, 1.0f);
  inputs_.handbrake = in.handbrake;
}

std::array<glm::vec3, 4> CarController::wheelPositions() const {
  const float x = def_.track * 0.5f, z = def_.wheelbase * 0.5f, y = def_.wheelRadius;
  return {glm::vec3(-x, y, z), glm::vec3(x, y, z), glm::vec3(-x, y, -z), glm::vec3(x, y, -z)};
}

std::pair<glm::vec3, glm::quat> CarController::wheelWorldPose(int wheel) const {
  const int i = std::clamp(wheel, 0, 3);
  if (rig_ && body_) {
    // The wheel hangs below its mount by the suspension's length this step, turned about the body's up
    // axis by its steering and about its axle (the body's -x) by its spin. The mounts' axes are the
    // body's own (down, -x), so the chassis rotation composes with two turns about fixed axes, and no
    // matrix goes to or from a quaternion.
    const btWheelInfo& w = rig_->vehicle->getWheelInfo(i);
    const btTransform& chassis = rig_->vehicle->getRigidBody()->getCenterOfMassTransform();
    const btVector3 o = chassis(w.m_chassisConnectionPointCS) +
                        chassis.getBasis() * w.m_wheelDirectionCS * w.m_raycastInfo.m_suspensionLength;
    const glm::quat steer = glm::angleAxis(w.m_steering, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::quat spin = glm::angleAxis(w.m_rotation, glm::vec3(1.0f, 0.0f, 0.0f));
    return {{o.x(), o.y(), o.z()}, transform().rotation() * steer * spin};
  }
  return {transform().transformPoint(wheelPositions()[static_cast<std::size_t>(i)]), transform().rotation()};
}

glm::vec3 CarController::wheelWorldPosition(int wheel) const {
  return wheelWorldPose(wheel).first;
}

glm::quat CarController::wheelWorldRotation(int wheel) const {
  return wheelWorldPose(wheel).second;
}

void CarController::setWheelObject(int wheel, GameObject* object) {
  if (wheel < 0 || wheel > 3) {
    log::error("CarController on " + gameObject().name() + ": there is no wheel " + std::to_string(wheel));
    return;
  }
  wheelObjects_[static_cast<std::size_t>(wheel)] = object ? object->ref() : Ref<GameObject>();
  wheelsPlacedAtStep_ = -1;
}

float CarController::engineTorqueAt(float rpm) const {
  if (rpm > def_.redlineRpm) return 0.0f;
  const TorqueCurve& curve = torqueCurve_;
  if (rpm <= curve.front().first) return def_.maxEngineTorque * curve.front().second;
  for (std::size_t i = 1; i < curve.size(); ++i) {
    if (rpm <= curve[i].first) {
      const float t = (rpm - curve[i - 1].first) / (curve[i].first - curve[i - 1].first);
      return def_.maxEngineTorque * (curve[i - 1].second + (curve[i].second - curve[i - 1].second) * t);
    }
  }
  return def_.maxEngineTorque * curve.back().second;
}

void CarController::fixedUpdate() {
  // A car bound to a live body drives at once: bind()'s look at the car's components is for the steps
  // it is not.
  if ((!rig_ || !body_) && !bind()) return;
  drive(time().fixedDeltaTime);
}

float CarController::counterSteer(const Rigidbody& body, const glm::vec3& v, float limit) const {
  const Transform& t = transform();
  const glm::vec3 rearAxle = t.transformPoint({0.0f, 0.0f, -def_.wheelbase * 0.5f});
  const glm::vec3 rearVelocity = v + glm::cross(body.angularVelocity(), rearAxle - body.worldCenterOfMass());
  const glm::vec3 local = t.inverseTransformDirection(rearVelocity);
  const float slip = std::atan2(local.x, local.z);
  if (!(std::abs(slip) > kCounterSteerDeadZone)) return 0.0f;  // a NaN slip too
  return def_.counterSteerGain * (slip - std::copysign(kCounterSteerDeadZone, slip)) / glm::radians(limit);
}

void CarController::drive(float dt) {
  Rigidbody* rb = body_.get();
  if (!rb || !rig_) return;
  btRaycastVehicle& vehicle = *rig_->vehicle;
  const glm::vec3 v = rb->velocity();
  const float forward = glm::dot(v, forwardAxis());
  const float kmh = glm::length(v) * 3.6f;

  // Pedals: which way the car is meant to go.
  const bool still = std::abs(forward) * 3.6f < kStandstillKmh;
  const bool wantsOtherWay = direction_ == Direction::Drive ? (inputs_.brake > 0.1f && inputs_.gas < 0.05f)
                                                            : (inputs_.gas > 0.1f && inputs_.brake < 0.05f);
  if (still && wantsOtherWay) {
    standstillHold_ += dt;
    if (standstillHold_ >= kReverseHoldSeconds) {
      direction_ = direction_ == Direction::Drive ? Direction::Reverse : Direction::Drive;
      gearIndex_ = 0;
      standstillHold_ = 0.0f;
    }
  } else {
    standstillHold_ = 0.0f;
  }
  const float drivePedal = direction_ == Direction::Drive ? inputs_.gas : inputs_.brake;
  const float brakePedal = direction_ == Direction::Drive ? inputs_.brake : inputs_.gas;

  // Steering: a rate-limited command plus counter-steering when the rear slides.
  steerCommand_ += std::clamp(inputs_.steer - steerCommand_, -def_.steerRate * dt, def_.steerRate * dt);
  const float limit = steerLimit(kmh);
  const float counter = forward > kCounterSteerFromMs ? counterSteer(*rb, v, limit) : 0.0f;
  appliedSteering_ = std::clamp(steerCommand_ + counter, -1.0f, 1.0f);
  const float angle = glm::radians(appliedSteering_ * limit);

  // Engine and gearbox.
  float driveForce = 0.0f;
  const float wheelRpm = std::abs(forward) / def_.wheelRadius * 60.0f / glm::two_pi<float>();
  if (engineRunning_) {
    // A progressive pedal: the first half of its travel gives a gentle crawl for parking.
    const float throttle = brakePedal > 0.05f ? 0.0f : drivePedal * drivePedal;
    const float topKmh = direction_ == Direction::Drive ? def_.topSpeedKmh : def_.reverseTopSpeedKmh;
    const float governor = std::clamp((topKmh - kmh) / kGovernorBand, 0.0f, 1.0f);
    if (direction_ == Direction::Drive) {
      // Shift points move with the throttle the engine is asked for, as in an automatic gearbox.
      const float demand = throttle * governor;
      const float upAt = kLightUpshiftRpm + (def_.upshiftRpm - kLightUpshiftRpm) * demand;
      const float downAt = kLightDownshiftRpm + (def_.downshiftRpm - kLightDownshiftRpm) * demand;
      shiftCooldown_ -= dt;
      const float rpmNow = wheelRpm * def_.gearRatios[static_cast<std::size_t>(gearIndex_)] * def_.finalDrive;
      const int top = static_cast<int>(def_.gearRatios.size()) - 1;
      if (shiftCooldown_ <= 0.0f && rpmNow > upAt && gearIndex_ < top) {
        ++gearIndex_;
        shiftCooldown_ = kShiftPause;
      } else if (shiftCooldown_ <= 0.0f && rpmNow < downAt && gearIndex_ > 0) {
        --gearIndex_;
        shiftCooldown_ = kShiftPause;
      }
    } else {
      gearIndex_ = 0;
    }
    const float ratio = direction_ == Direction::Drive ? def_.gearRatios[static_cast<std::size_t>(gearIndex_)]
                                                       : def_.reverseRatio;
    const float geared = wheelRpm * ratio * def_.finalDrive;
    rpm_ = std::max(geared, def_.idleRpm + (def_.launchRpm - def_.idleRpm) * throttle);
    float torque = engineTorqueAt(std::min(rpm_, def_.redlineRpm)) * throttle;
    if (geared >= def_.redlineRpm) torque = 0.0f;  // rev limiter
    driveForce = torque * ratio * def_.finalDrive * def_.drivetrainEfficiency / def_.wheelRadius * governor;
    if (direction_ == Direction::Reverse) driveForce = -driveForce;
  } else {
    rpm_ = 0.0f;
  }

  // Brakes, handbrake, and what slows a rolling car: tyres, and the engine with the pedal up.
  const float brakeForce = brakePedal * def_.maxBrakeForce;
  float resistance = def_.rollingResistance * def_.mass * kGravity;
  if (engineRunning_ && drivePedal < 0.01f) resistance += def_.engineBraking;
  std::array<float, 4> brakes{};
  brakes[0] = brakes[1] = brakeForce * def_.brakeFrontShare * 0.5f + resistance * 0.25f;
  brakes[2] = brakes[3] = brakeForce * (1.0f - def_.brakeFrontShare) * 0.5f + resistance * 0.25f;
  if (inputs_.handbrake) {
    brakes[2] += def_.handbrakeForce * 0.5f;
    brakes[3] += def_.handbrakeForce * 0.5f;
  }
  if (kmh > 1.0f) {
    const float drag = 0.5f * kAirDensity * def_.dragArea * glm::dot(v, v);
    rb->addForce(-glm::normalize(v) * drag);
  }

  // Ackermann: the inner front wheel turns more than the outer one.
  float left = angle, right = angle;
  if (std::abs(angle) > 1e-4f) {
    const float radius = def_.wheelbase / std::tan(std::abs(angle));
    const float inner = std::atan(def_.wheelbase / (radius - def_.track * 0.5f));
    const float outer = std::atan(def_.wheelbase / (radius + def_.track * 0.5f));
    left = std::copysign(angle > 0.0f ? outer : inner, angle);
    right = std::copysign(angle > 0.0f ? inner : outer, angle);
  }
  const bool frozen = rb->isKinematic();
  const std::array<float, 4> steering{left, right, 0.0f, 0.0f};
  for (int i = 0; i < 4; ++i) {
    // The wheel's own settings, written as the vehicle's setters would write them, one wheel look-up
    // for the three, through the vehicle's (public) wheel array: getWheelInfo is a library call.
    btWheelInfo& wheel = vehicle.m_wheelInfo[i];
    wheel.m_steering = steering[static_cast<std::size_t>(i)];
    wheel.m_engineForce = (i < 2 && !frozen) ? driveForce * 0.5f : 0.0f;
    // The vehicle takes a brake as the largest impulse a wheel may give in one step.
    wheel.m_brake = brakes[static_cast<std::size_t>(i)] * dt;
  }
}

namespace {

// Where a frame sits in the frame of an ancestor: x in the frame maps to position + rotation * x there.
struct RigidFrame {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// The frame of `t` in the frame of `ancestor`, composed from the local poses in between. False when
// `ancestor` is not above `t`, or when a pose in between is scaled (a quaternion does not carry a scale).
bool frameIn(const Transform& t, const Transform& ancestor, RigidFrame& out) {
  RigidFrame f;
  for (const Transform* a = &t; a != &ancestor; a = a->parent()) {
    if (!a || a->localScale() != glm::vec3(1.0f)) return false;
    f.position = a->localPosition() + a->localRotation() * f.position;
    f.rotation = a->localRotation() * f.rotation;
  }
  out = f;
  return true;
}

}  // namespace

std::pair<glm::vec3, glm::quat> CarController::wheelCarPose(int i, const glm::vec3& centerOfMass,
                                                            const glm::vec3& scale) {
  // The body's frame is the car's own moved to the centre of mass, unscaled (as the physics places the
  // car): the wheel hangs below its mount by the suspension's length this step, turned about up by its
  // steering and about its axle by its spin.
  const btWheelInfo& w = rig_->vehicle->getWheelInfo(i);
  const btVector3 p =
      w.m_chassisConnectionPointCS + w.m_wheelDirectionCS * w.m_raycastInfo.m_suspensionLength;
  const glm::vec3 position = centerOfMass + glm::vec3(p.x(), p.y(), p.z()) / scale;
  const glm::quat rotation = glm::angleAxis(w.m_steering, glm::vec3(0.0f, 1.0f, 0.0f)) *
                             glm::angleAxis(w.m_rotation, glm::vec3(1.0f, 0.0f, 0.0f));
  return {position, rotation};
}

void CarController::beforeDraw() {
  const long steps = physics_ ? physics_->stepCount() : -1;
  if (steps >= 0 && steps == wheelsPlacedAtStep_) return;
  wheelsPlacedAtStep_ = steps;
  const Rigidbody* body = body_.get();
  const bool simulated = rig_ && body;
  const glm::vec3 centerOfMass = simulated ? body->centerOfMass() : glm::vec3(0.0f);
  const glm::vec3 scale = simulated ? transform().lossyScale() : glm::vec3(1.0f);
  // The wheel models usually share one parent: its frame in the car's is worked out once.
  const Transform* framedParent = nullptr;
  bool inCarFrame = false;
  RigidFrame fromCar;  // the car's frame in that parent's
  for (int i = 0; i < 4; ++i) {
    GameObject* wheel = wheelObjects_[static_cast<std::size_t>(i)].get();
    if (!wheel) continue;
    Transform& t = wheel->transform();
    if (simulated && t.parent() && t.parent() != framedParent) {
      framedParent = t.parent();
      RigidFrame parent;
      inCarFrame = frameIn(*framedParent, transform(), parent);
      fromCar.rotation = glm::inverse(parent.rotation);
      fromCar.position = fromCar.rotation * -parent.position;
    }
    // A wheel model under the car is placed in the car's frame: its world pose follows from the car's,
    // with no world pose worked out here only to be turned back into a local one.
    if (simulated && t.parent() && inCarFrame) {
      const auto [position, rotation] = wheelCarPose(i, centerOfMass, scale);
      t.setLocalPosition(fromCar.position + fromCar.rotation * position);
      t.setLocalRotation(fromCar.rotation * rotation);
      continue;
    }
    const auto [position, rotation] = wheelWorldPose(i);
    t.setPositionAndRotation(position, rotation);
  }
}

void CarController::describe(nlohmann::json& out) const {
  out["speedKmh"] = speedKmh();
  out["engineRunning"] = engineRunning_;
  out["gear"] = gear();
  out["steering"] = appliedSteering_;
  out["rpm"] = rpm_;
}

}  // namespace platform::vehicle
