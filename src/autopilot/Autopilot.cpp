#include "autopilot/Autopilot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/Log.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/CarInput.hpp"

namespace autopilot {
namespace {

using platform::vehicle::CarController;

constexpr float kSteerHeadroomDegrees = 5.0f;
constexpr float kRestKmh = 0.2f;
constexpr float kRestSeconds = 0.3f;
constexpr float kTouchMargin = 0.02f;  // metres around the car's footprint that count as a touch
constexpr float kClearSlack = 0.01f;   // metres, far beyond the rounding of the footprints' corners

std::string fixed(float v, int decimals = 1) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(v));
  return buffer;
}

// The car's pose on the ground, from its transform and that transform's forward().
Pose2 poseOf(const platform::Transform& t, const glm::vec3& forward) {
  const glm::vec3 p = t.position();
  return {p.x, p.z, std::atan2(forward.x, forward.z)};
}
Pose2 poseOf(const platform::Transform& t) {
  return poseOf(t, t.forward());
}

// The car as the planner sees it: its solid colliders' footprint in its own frame, and its wheelbase.
CarShape shapeOf(const platform::GameObject& car, const CarController& controller) {
  CarShape shape;
  const auto& def = controller.definition();
  shape.wheelbase = def.wheelbase;
  shape.originAhead = def.wheelbase * 0.5f;
  shape.maxSteerDegrees = std::max(10.0f, def.maxSteerAngle - kSteerHeadroomDegrees);
  const Pose2 origin = poseOf(car.transform());
  const glm::vec2 h = headingVector(origin.yaw), s = sideVector(origin.yaw);
  float minZ = 1e9f, maxZ = -1e9f, maxX = 0.0f;
  for (const Obstacle& part : obstaclesUnder(car)) {
    const Box2 b(part.footprint);
    const glm::vec2 c = b.centre - origin.position();
    const float along = c.x * h.x + c.y * h.y, across = c.x * s.x + c.y * s.y;
    const float reachAlong = b.extentAlong(h), reachAcross = b.extentAlong(s);
    minZ = std::min(minZ, along - reachAlong), maxZ = std::max(maxZ, along + reachAlong);
    maxX = std::max(maxX, std::abs(across) + reachAcross);
  }
  if (minZ > maxZ) {  // no solid collider yet: the controller's chassis box
    minZ = -def.bodySize.z * 0.5f, maxZ = def.bodySize.z * 0.5f, maxX = def.bodySize.x * 0.5f;
  }
  shape.length = maxZ - minZ;
  shape.width = 2.0f * maxX;
  shape.rearOverhang = -shape.originAhead - minZ;
  return shape;
}

}  // namespace

Autopilot::Autopilot() : Autopilot(Settings{}) {}
Autopilot::Autopilot(Settings settings)
    : nearDistance_(settings.tracker.nearDistance),
      collisionLookahead_(settings.collisionLookahead),
      settings_(std::move(settings)) {}
Autopilot::~Autopilot() = default;

const char* Autopilot::stateName(State state) {
  switch (state) {
    case State::WaitingForEngine:
      return "waiting";
    case State::Planning:
      return "planning";
    case State::Driving:
      return "driving";
    case State::Stopping:
      return "stopping";
    case State::Arrived:
      return "arrived";
    case State::NoPath:
      return "no path";
  }
  return "?";
}

CarState Autopilot::readState(const Pose2& origin, const glm::vec3& forward,
                              const CarController& controller) const {
  const CarController::Motion motion = controller.motion(forward);
  CarState s;
  s.origin = origin;
  s.forwardSpeed = motion.forwardSpeed;
  s.reverseEngaged = controller.direction() == CarController::Direction::Reverse;
  s.appliedSteering = controller.appliedSteering();
  s.steerLimitDegrees = motion.steerLimitDegrees;
  return s;
}

bool Autopilot::aboutToTouch(const CarState& state, const Pose2& rear, glm::vec2 heading, float nearMargin,
                             bool near) {
  if (!level_ || std::abs(state.forwardSpeed) < 0.05f) return false;
  const float wheelAngle = radians(state.appliedSteering * state.steerLimitDegrees);
  // About the distance the car needs to stop from its speed, and never more than the settings allow.
  const float reach = std::copysign(
      std::min(collisionLookahead_, 0.08f + 0.25f * std::abs(state.forwardSpeed)), state.forwardSpeed);
  // Every footprint ahead lies in the one here grown by the sweep: inside the near footprint, by more
  // than any rounding, none of them can touch what that one does not.
  const auto inNearFootprint = [&](float curvature) {
    return kTouchMargin + CarShape::sweepReachFrom(touchCorner_, reach, curvature) + kClearSlack <=
           nearMargin;
  };
  // Clear around the car, a sweep that stays inside even at the bound of the curvature is answered
  // without the tangent: the sweep grows with |curvature|, to the float, so the exact one stays inside.
  if (!near && inNearFootprint(tangentBound(wheelAngle) / car_.wheelbase)) return false;
  const float curvature = std::tan(wheelAngle) / car_.wheelbase;
  const bool inside = inNearFootprint(curvature);
  if (inside && !near) return false;
  // Inside the near footprint, the whole sweep fits one box halfway between the two, with room for
  // rounding on either side: what that box misses, no footprint ahead touches, so mostly the arc's
  // poses are not needed.
  if (inside) {
    const float sweepMargin =
        kTouchMargin + CarShape::sweepReachFrom(touchCorner_, reach, curvature) + 0.5f * kClearSlack;
    if (!nearby_.blockedWithin(car_.footprintBox(rear, heading, sweepMargin))) return false;
  }
  const ArcWalk arc(rear, heading, curvature);
  for (int i = 1; i <= 3; ++i) {
    const Box2 ahead = car_.footprintBox(arc.at(reach * static_cast<float>(i) / 3.0f), kTouchMargin);
    if (inside ? nearby_.blockedWithin(ahead) : nearby_.blocked(ahead)) return true;
  }
  return false;
}

void Autopilot::hold(CarController& controller, float brake) {
  platform::vehicle::CarInputs in;
  in.steer = controller.inputs().steer;
  in.handbrake = true;
  // The pedal that brakes in the engaged direction, kept light at a crawl (see Tracker.cpp).
  const float pedal = controller.speedKmh() < 1.2f ? std::min(brake, 0.09f) : brake;
  if (controller.direction() == CarController::Direction::Reverse)
    in.gas = pedal;
  else
    in.brake = pedal;
  controller.setInputs(in);
}

void Autopilot::startPlan(platform::GameObject& car, const CarController& controller) {
  const glm::vec3 forward = controller.forwardAxis();
  const Pose2 origin = poseOf(car.transform(), forward);
  const CarState state = readState(origin, forward, controller);
  search_.emplace(car_, level_->obstacles, state.origin, PlanGoal{level_->bay, true}, settings_.planner);
  state_ = State::Planning;
}

void Autopilot::update() {
  if (state_ != State::Planning || !search_) return;
  if (!search_->run(settings_.planStepsPerFrame)) return;
  PlanResult plan = search_->take();
  search_.reset();
  finishPlan(std::move(plan));
}

void Autopilot::finishPlan(PlanResult plan) {
  plan_ = std::move(plan);
  if (!plan_.found) {
    platform::log::error("Autopilot: no path into the bay: " + plan_.reason);
    state_ = State::NoPath;
    return;
  }
  platform::log::info("Autopilot: planned " + fixed(plan_.length) + " m with " + std::to_string(plan_.cusps) +
                      " changes of direction (" + std::to_string(plan_.expansions) + " expansions)");
  tracker_ = Tracker(plan_.path, car_, settings_.tracker);
  state_ = State::Driving;
  if (settings_.drawPath) showPath();
}

void Autopilot::fixedUpdate() {
  // A live controller is on the live car it was found on: the car needs no look of its own.
  CarController* controller = controllerObject_.get();
  platform::GameObject* car = controller ? &controller->gameObject() : nullptr;
  if (!controller) {
    car = carObject_.get();
    if (!car) {
      car = world().find(settings_.carName);
      if (car) carObject_ = car->ref();
    }
    if (car) {
      controllerObject_ = car->getRef<CarController>();
      controller = controllerObject_.get();
    }
    if (!controller) return;
  }
  const float dt = time().fixedDeltaTime;
  // The controller is on the car: its forward axis is the car's, kept for the controller's own step.
  const glm::vec3 forward = controller->forwardAxis();
  lastPose_ = poseOf(car->transform(), forward);
  // The driver has the wheel: the player's driving controls would hand the car their own inputs.
  if (!controlsTaken_ && controller->engineRunning()) takeControls();
  for (const auto& c : playerControls_)
    if (auto* in = c.get(); in && in->enabled()) in->setEnabled(false);
  // Nearly every step drives; the other states' work is kept apart, out of the way of the driving.
  if (state_ == State::Driving)
    drivingStep(*controller, forward, dt);
  else
    waitingStep(*car, *controller, dt);
}

void Autopilot::takeControls() {
  for (platform::GameObject* o : world().objects())
    if (auto* c = o->getComponent<platform::vehicle::CarInput>())
      playerControls_.push_back(platform::Ref<platform::vehicle::CarInput>(
          std::static_pointer_cast<platform::vehicle::CarInput>(c->shared_from_this())));
  controlsTaken_ = true;
}

void Autopilot::drivingStep(CarController& controller, const glm::vec3& forward, float dt) {
  const CarState s = readState(lastPose_, forward, controller);
  // One sine and cosine of the car's yaw serve every test of this step.
  const glm::vec2 heading = headingVector(s.origin.yaw);
  const Pose2 rear = car_.rearAxleOf(s.origin, heading);
  // The near test first: a clear footprint around the car spares the look-ahead its tests.
  const bool near = nearby_.blockedKeeping(car_.footprintBox(rear, heading, nearDistance_));
  if (aboutToTouch(s, rear, heading, nearDistance_, near)) [[unlikely]] {
    stopToPlanAgain(controller);
    return;
  }
  const DriveCommand cmd = tracker_.update(s, rear, dt, near);
  controller.setInputs({cmd.steer, cmd.gas, cmd.brake, cmd.handbrake});
  if (tracker_.status() != Tracker::Status::Driving) [[unlikely]]
    leaveTrack();
}

void Autopilot::stopToPlanAgain(CarController& controller) {
  platform::log::info("Autopilot: about to touch something, stopping to plan again");
  state_ = State::Stopping;
  hold(controller, 0.6f);
}

void Autopilot::leaveTrack() {
  if (tracker_.status() == Tracker::Status::OffTrack) {
    platform::log::info("Autopilot: off the path by " + fixed(tracker_.lateralError(), 2) + " m and " +
                        fixed(degrees(tracker_.headingError())) + " degrees, stopping to plan again");
    state_ = State::Stopping;
  } else if (tracker_.status() == Tracker::Status::Arrived) {
    platform::log::info("Autopilot: at rest in the bay");
    state_ = State::Arrived;
  }
}

void Autopilot::waitingStep(platform::GameObject& car, CarController& controller, float dt) {
  switch (state_) {
    case State::WaitingForEngine: {
      if (!controller.engineRunning()) return;
      stillTime_ = controller.speedKmh() < kRestKmh ? stillTime_ + dt : 0.0f;
      hold(controller, 0.0f);
      if (stillTime_ < kRestSeconds) return;
      auto level = levelFromWorld(world());
      if (!level) {
        platform::log::error("Autopilot: " + level.error());
        state_ = State::NoPath;
        return;
      }
      level_ = std::move(*level);
      nearby_ = NearbyObstacles(level_->obstacles);
      car_ = shapeOf(car, controller);
      touchCorner_ = car_.cornerDistance(kTouchMargin);
      startPlan(car, controller);
      return;
    }
    case State::Planning:  // update() works on the search
      hold(controller, 0.6f);
      return;
    case State::Driving:  // drivingStep()'s
      return;
    case State::Stopping:
      hold(controller, 0.6f);
      if (controller.speedKmh() > kRestKmh) return;
      if (++replans_ > settings_.maxReplans) {
        plan_ = PlanResult{};
        plan_.reason = "gave up after " + std::to_string(settings_.maxReplans) + " new plans";
        platform::log::error("Autopilot: no path into the bay: " + plan_.reason);
        state_ = State::NoPath;
        return;
      }
      startPlan(car, controller);
      return;
    case State::Arrived:
    case State::NoPath:
      hold(controller, 0.0f);
      return;
  }
}

void Autopilot::showPath() {
  platform::GameObject* view = pathObject_.get();
  if (!view) {
    view = &world().createObject("AutopilotPath");
    pathObject_ = view->ref();
    auto forward = platform::Material::lit("Path forward", {0.10f, 0.85f, 0.95f, 1.0f}, 0.2f);
    auto backward = platform::Material::lit("Path backward", {1.0f, 0.55f, 0.10f, 1.0f}, 0.2f);
    forward->setColor("_EmissionColor", {0.05f, 0.35f, 0.40f, 1.0f});
    backward->setColor("_EmissionColor", {0.40f, 0.20f, 0.02f, 1.0f});
    auto& r = view->addComponent<platform::MeshRenderer>(
        nullptr, std::vector<std::shared_ptr<platform::Material>>{forward, backward});
    r.castShadows = false;
  }
  // Dashes along the car origin's track, a sub-mesh for each direction.
  platform::MeshBuilder b;
  constexpr float kDash = 0.35f, kGap = 0.25f;
  float run = 0.0f;
  for (std::size_t i = 1; i < plan_.path.size(); ++i) {
    const Pose2 a = car_.originOf(plan_.path[i - 1].pose), c = car_.originOf(plan_.path[i].pose);
    run += glm::length(c.position() - a.position());
    if (run < kDash + kGap) continue;
    run = 0.0f;
    b.useSubMesh(plan_.path[i].direction > 0 ? 0 : 1);
    const glm::mat4 at =
        glm::rotate(glm::translate(glm::mat4(1.0f), {c.x, 0.015f, c.z}), c.yaw, glm::vec3(0, 1, 0));
    b.box(at, {0.12f, 0.01f, kDash});
  }
  b.useSubMesh(1);
  view->getComponent<platform::MeshRenderer>()->setMesh(b.build("Autopilot path"));
}

void Autopilot::onDestroy() {
  if (platform::GameObject* view = pathObject_.get()) world().destroy(*view);
}

void Autopilot::describe(nlohmann::json& out) const {
  out["state"] = stateName(state_);
  out["replans"] = replans_;
  out["pathLength"] = plan_.length;
  out["cusps"] = plan_.cusps;
  out["car"] = {lastPose_.x, lastPose_.z, std::fmod(degrees(lastPose_.yaw) + 360.0f, 360.0f)};
  if (!plan_.found) out["reason"] = plan_.reason;
}

}  // namespace autopilot
