#pragma once
// The automatic driver: a script that parks the player's car in the level's bay through the car
// controller's inputs only (steering, gas, brake, handbrake), while the real physics runs.
//
// Once the car's engine runs and the car stands still, it reads the level (the bay "Area_Finish" and
// every solid collider under "Obstacles"), plans a path from where the car stands to the bay's centre,
// lined up either way round (see Planner.hpp), and follows it (Tracker.hpp). If the car strays from the
// path or is about to touch something, it stops and plans again from where it stands, a few times at
// most. The search runs in slices of a fixed amount of work, one a frame, while the car stands on its
// handbrake (State::Planning). When no path exists it says so in the log, holds the car on the
// handbrake and stays in NoPath. It never moves the car by any other means.
//
// While it drives, the player's driving controls (CarInput) are switched off, so that only its inputs
// reach the car. The script can sit on any object; it finds the car by name each step, so a car that is gone
// reads as "waiting". Inputs are set in fixedUpdate, before the physics step that uses them. With drawPath
// the planned path is shown on the ground (an object "AutopilotPath" with a flat mesh). Main thread.
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "autopilot/Obstacles.hpp"
#include "autopilot/Planner.hpp"
#include "autopilot/Tracker.hpp"
#include "platform/scene/Component.hpp"
#include "platform/scene/Handle.hpp"

namespace platform {
class GameObject;
namespace vehicle {
class CarController;
class CarInput;
}  // namespace vehicle
}  // namespace platform

namespace autopilot {

class Autopilot : public platform::Behaviour {
 public:
  enum class State { WaitingForEngine, Planning, Driving, Stopping, Arrived, NoPath };

  struct Settings {
    std::string carName = "PlayerCar";
    PlannerSettings planner;
    TrackerSettings tracker;
    int maxReplans = 6;
    bool drawPath = false;
    // The search goes on for this many of its steps a frame (PathSearch::run()) while the car waits on
    // its handbrake: a count, not a time, so a plan ends in the same frame on any host, headless or in a
    // window. Sized so that a frame's slice costs at most about 4 ms on one core of a desktop (Release;
    // bench_smooth prints the longest frame of the tightest levels).
    int planStepsPerFrame = 400;
    float collisionLookahead = 0.3f;  // at most this many metres of the car's motion are checked for a touch
  };

  Autopilot();
  explicit Autopilot(Settings settings);
  ~Autopilot() override;

  State state() const { return state_; }
  static const char* stateName(State state);
  // The plan being followed (or the last attempt, with its reason, in NoPath).
  const PlanResult& plan() const { return plan_; }
  int replans() const { return replans_; }
  const LevelGeometry* level() const { return level_ ? &*level_ : nullptr; }

  void describe(nlohmann::json& out) const override;

 protected:
  void fixedUpdate() override;
  void update() override;  // a slice of the search while Planning
  void onDestroy() override;

 private:
  // Starts the search from where the car stands; update() works on it from this frame on.
  void startPlan(platform::GameObject& car, const platform::vehicle::CarController& controller);
  void finishPlan(PlanResult plan);
  // `forward`: the car's transform().forward(), read with `origin`.
  CarState readState(const Pose2& origin, const glm::vec3& forward,
                     const platform::vehicle::CarController& controller) const;
  // Whether the car, moving on as it does now, touches an obstacle within the look-ahead (`rear`: its
  // rear axle's pose, from the state's origin; `heading`: headingVector() of their yaw). `nearMargin`:
  // the car's footprint at `rear` grown by this many metres was last tested by
  // nearby_.blockedKeeping(), which found it `near` an obstacle or not. A look-ahead that stays inside
  // that footprint is answered without a test when it touched nothing, and tested against what it
  // touched alone otherwise.
  bool aboutToTouch(const CarState& state, const Pose2& rear, glm::vec2 heading, float nearMargin, bool near);
  void showPath();
  void hold(platform::vehicle::CarController& controller, float brake);
  // Finds the player's driving controls and switches them off for good (once the engine runs).
  void takeControls();
  // The step while Driving, every step but a few: reads the car, tests the look-ahead, follows the path.
  // `forward`: the car's transform().forward(), read with lastPose_.
  void drivingStep(platform::vehicle::CarController& controller, const glm::vec3& forward, float dt);
  // What drivingStep() does when the car is about to touch something, and when the tracker stops
  // driving (off the path or arrived): a change of state and a log line, once per plan at most.
  void stopToPlanAgain(platform::vehicle::CarController& controller);
  void leaveTrack();
  // The step in every other state: waiting for the engine and for rest, planning, stopping, holding.
  void waitingStep(platform::GameObject& car, platform::vehicle::CarController& controller, float dt);

  // What every driving step reads, side by side: the state, the car and its shape, the look-ahead's
  // settings, the obstacles near the car and the tracker.
  State state_ = State::WaitingForEngine;
  bool controlsTaken_ = false;
  float touchCorner_ = 0.0f;         // car_.cornerDistance() of the footprint that counts as a touch
  float nearDistance_ = 0.0f;        // settings_.tracker.nearDistance
  float collisionLookahead_ = 0.0f;  // settings_.collisionLookahead
  CarShape car_;
  Pose2 lastPose_;                                                          // the car's origin as last read
  platform::Ref<platform::vehicle::CarController> controllerObject_;        // carObject_'s controller
  std::vector<platform::Ref<platform::vehicle::CarInput>> playerControls_;  // switched off while driving
  NearbyObstacles nearby_;  // around the car, for the tests of every step; made with level_, refers to it
  Tracker tracker_;

  Settings settings_;
  std::optional<LevelGeometry> level_;
  PlanResult plan_;
  std::optional<PathSearch> search_;  // while Planning
  int replans_ = 0;
  float stillTime_ = 0.0f;
  platform::Ref<platform::GameObject> pathObject_;
  platform::Ref<platform::GameObject> carObject_;
};

}  // namespace autopilot
