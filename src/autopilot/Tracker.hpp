#pragma once
// The path follower of the automatic driver: turns a planned path into pedal and steering inputs for
// the car controller, step by step, while the real physics moves the car.
//
// The path is cut into stretches at its changes of direction. Along a stretch the steering follows the
// path's curvature (read a little ahead, because the steering takes time to turn) corrected by the
// rear axle's sideways and heading errors; the pedals hold a target speed that falls to zero at the
// stretch's end. At each end the car stops, engages the other direction the way the car controller
// asks for it (the opposite pedal held at a standstill), turns the wheels for the next stretch while
// standing, and drives on. At the last end it holds the handbrake.
//
// Pure computation on the state handed in; deterministic. Main thread or any, one tracker per car.
#include <vector>

#include "autopilot/Geometry.hpp"
#include "autopilot/Planner.hpp"

namespace autopilot {

struct CarState {
  Pose2 origin;               // the car's origin and heading
  float forwardSpeed = 0.0f;  // m/s along the car's axis, negative backward
  bool reverseEngaged = false;
  float appliedSteering = 0.0f;     // -1..1, as the car applies it
  float steerLimitDegrees = 33.0f;  // front-wheel angle at full input at this speed
};

struct DriveCommand {
  float steer = 0.0f;
  float gas = 0.0f;
  float brake = 0.0f;
  bool handbrake = false;
};

struct TrackerSettings {
  float cruiseSpeed = 2.2f;     // m/s forward in the open
  float reverseSpeed = 1.5f;    // m/s backward in the open
  float nearSpeed = 1.0f;       // m/s with obstacles close
  float nearDistance = 0.7f;    // "close": the car grown by this touches an obstacle
  float finalApproach = 0.6f;   // m/s at most on the last metres of a stretch
  float deceleration = 0.7f;    // m/s^2 planned when stopping at a stretch's end
  float headingGain = 1.6f;     // 1/m
  float lateralGain = 0.9f;     // 1/m^2
  float previewSeconds = 0.3f;  // curvature read this far ahead
  float previewMetres = 0.15f;
  float stopTolerance = 0.04f;     // metres from a stretch's end that count as there
  float alignedSteering = 0.12f;   // wheels this close to the next stretch's start may set off
  float offTrackDistance = 0.35f;  // sideways error that asks for a new plan
  float offTrackHeading = 0.2f;    // radians
};

// The points of a fixed path laid out for finding the one nearest to a place many times over (the
// driver does each step). Made once per path (a pass over it); pure, any thread.
class PathPoints {
 public:
  PathPoints() = default;
  explicit PathPoints(const std::vector<PathPoint>& path);

  // The first of points [from..to] nearest to `p` (the lowest index of equally near ones), exactly as a
  // test of every point finds it, or `fallback` when no point is nearer than 1e15 m. The search skips
  // points that cannot be nearer than one seen, by the longest step between consecutive points. `hint`:
  // a point likely to be nearest, measured first (out of the range it is not used); it changes how
  // fast the answer is found, never the answer. When `p` lies close to the hint's run of points (see
  // below), the points from two runs on (up to kClearSpan of them) are passed over by one test. Cost: a
  // handful of distance tests when the path runs on away from `p`, up to one per point when it coils
  // around `p`.
  int nearest(int from, int to, glm::vec2 p, int hint, int fallback) const;

  static constexpr int kRun = 8;         // points in a run
  static constexpr int kClearSpan = 96;  // points from two runs on that a run's clearance accounts for

 private:
  // Points [kRun * r, kRun * r + kRun) (fewer in the last run): the centre of their bounding box, and how
  // far every point of [kRun * (r + 2), kRun * (r + 2) + kClearSpan) lies from it at least, narrowed by
  // far more than the rounding of nearest()'s float sums and roots.
  struct Run {
    glm::vec2 centre{0.0f};
    float clearance = 0.0f;
  };
  std::vector<glm::vec2> points_;  // the path's positions
  std::vector<Run> runs_;
  float perStep_ = 0.0f;  // 1 / the longest step between consecutive points, rounded down
};

class Tracker {
 public:
  enum class Status { Driving, Arrived, OffTrack };

  Tracker() = default;
  Tracker(std::vector<PathPoint> path, CarShape car, TrackerSettings settings = {});

  // The inputs for the next physics step of `dt` seconds. `obstaclesNear` says whether obstacles are
  // within the settings' near distance (the caller knows the level).
  DriveCommand update(const CarState& state, float dt, bool obstaclesNear) {
    return update(state, car_.rearAxleOf(state.origin), dt, obstaclesNear);
  }
  // The same with the rear axle's pose (CarShape::rearAxleOf(state.origin)) handed in by a caller that
  // has it.
  DriveCommand update(const CarState& state, const Pose2& rear, float dt, bool obstaclesNear);
  Status status() const { return status_; }
  const std::vector<PathPoint>& path() const { return path_; }
  // The stretch being driven (0-based) and how many there are.
  int stretch() const { return stretch_; }
  int stretchCount() const { return static_cast<int>(stretches_.size()); }
  // The last errors measured, for the log and tests.
  float lateralError() const { return lateralError_; }
  float headingError() const { return headingError_; }

 private:
  enum class Phase { Shift, Align, Go, Settle };
  struct Stretch {
    int first = 0;  // index of the first point
    int last = 0;   // index of the last point
    int direction = 1;
  };
  // The curvature at the first point of the stretch at or past arc length s (its last point when none
  // is); notes that point in preview_, where the next step's search starts.
  float curvatureAt(float s, int stretch);
  int nearestIndex(const Pose2& rear, const Stretch& stretch) const;
  float steeringFor(float curvature, float limitDegrees) const;

  std::vector<PathPoint> path_;
  std::vector<float> along_;         // arc length at each point
  PathPoints points_;                // path_'s points, for the nearest one
  std::vector<glm::vec2> headings_;  // headingVector() of each point's yaw
  std::vector<Stretch> stretches_;
  CarShape car_;
  TrackerSettings settings_;
  Status status_ = Status::Arrived;
  Phase phase_ = Phase::Shift;
  int stretch_ = 0;
  int index_ = 0;
  int preview_ = 0;  // the point curvatureAt() found last (one past the stretch's end for none); a hint
  float speedIntegral_ = 0.0f;
  float settleTime_ = 0.0f;
  float lateralError_ = 0.0f;
  float headingError_ = 0.0f;
};

}  // namespace autopilot
