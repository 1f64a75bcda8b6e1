#include "autopilot/Tracker.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace autopilot {
namespace {

// Below this speed the car controller takes a held brake pedal (the gas pedal in reverse) as the wish
// to change direction; the tracker stops on the handbrake there and keeps that pedal under its
// threshold, so a stop never turns into a start the other way.
constexpr float kCreepLimit = 0.32f;  // m/s
constexpr float kLightPedal = 0.09f;  // below the controller's 0.1 threshold
constexpr float kStill = 0.05f;       // m/s: at rest for the purpose of setting off
constexpr float kShiftPedal = 0.3f;
constexpr float kSettleSeconds = 0.1f;

float dot(glm::vec2 a, glm::vec2 b) {
  return a.x * b.x + a.y * b.y;
}

}  // namespace

PathPoints::PathPoints(const std::vector<PathPoint>& path) {
  points_.reserve(path.size());
  for (const PathPoint& p : path) points_.push_back(p.pose.position());
  double longest = 0.0;
  for (std::size_t i = 1; i < points_.size(); ++i) {
    // In double the float coordinates' differences are exact, and the step is rounded by far less than
    // nearest()'s slack.
    const double dx = static_cast<double>(points_[i].x) - points_[i - 1].x;
    const double dz = static_cast<double>(points_[i].y) - points_[i - 1].y;
    longest = std::max(longest, std::sqrt(dx * dx + dz * dz));
  }
  // Rounded down, so that a skip worked out with it never reaches farther than the longest step allows.
  perStep_ = longest > 0.0 ? std::nextafter(static_cast<float>(1.0 / longest), 0.0f) : 0.0f;
  const std::size_t count = points_.size();
  const double perLongest = longest > 0.0 ? 1.0 / (longest * (1.0 + 1e-9)) : 0.0;
  runs_.resize((count + kRun - 1) / kRun);
  for (std::size_t r = 0; r < runs_.size(); ++r) {
    const std::size_t first = r * kRun, end = std::min(count, first + kRun);
    glm::vec2 lo = points_[first], hi = lo;
    for (std::size_t i = first; i < end; ++i) lo = glm::min(lo, points_[i]), hi = glm::max(hi, points_[i]);
    const glm::vec2 c = (lo + hi) * 0.5f;
    // The nearest of the points two runs on, found as nearest() finds one: k points on from one at
    // distance d lie no nearer than d - k longest steps, so they are passed over while that is above
    // the nearest measured. In double the distances are rounded by far less than the narrowing. With
    // no point that far on, the clearance stays unbounded (it is never asked for).
    double clear = std::numeric_limits<double>::infinity();
    for (std::size_t j = first + 2 * kRun, stop = std::min(count, first + 2 * kRun + kClearSpan); j < stop;) {
      const double dx = static_cast<double>(points_[j].x) - c.x, dz = static_cast<double>(points_[j].y) - c.y;
      const double d = std::sqrt(dx * dx + dz * dz);
      clear = std::min(clear, d);
      // d - clear >= 0; the conversion rounds the count down.
      j += 1 + static_cast<std::size_t>(std::min((d - clear) * perLongest, static_cast<double>(stop - j)));
    }
    runs_[r].centre = c;
    runs_[r].clearance = static_cast<float>(clear * (1.0 - 1e-5) - 1e-4);
  }
}

int PathPoints::nearest(int from, int to, glm::vec2 p, int hint, int fallback) const {
  const auto squaredDistance = [&](int i) {
    const glm::vec2 d = points_[static_cast<std::size_t>(i)] - p;
    return dot(d, d);
  };
  int best = fallback;
  float bestD = 1e30f;
  // The points skipped cannot be nearer than one seen already: k points on from point i lie within
  // k longest steps of it, so while that is below (distance to i) - (smallest distance seen) they are
  // farther than the smallest. The slack is far beyond the rounding of these float sums and roots
  // (some 1e-6 of them), so a skipped point's squared distance is strictly above `seen`: never a first
  // nearest.
  const bool hinted = hint >= from && hint <= to;
  float seen = hinted ? squaredDistance(hint) : 1e30f;
  float seenDistance = std::sqrt(seen);  // kept with `seen`
  // Every point from two runs past the hint's lies at least the clearance from that run's centre, so
  // farther from `p` than the hint when `p` is close enough to the centre: those points cannot be a
  // first nearest. The clearance's narrowing is far beyond the rounding of these roots and sums.
  if (const int beyond = (hint / kRun + 2) * kRun; hinted && to >= beyond) {
    const Run& run = runs_[static_cast<std::size_t>(hint / kRun)];
    const glm::vec2 d = run.centre - p;
    if (to < beyond + kClearSpan && run.clearance - std::sqrt(dot(d, d)) > seenDistance) to = beyond - 1;
  }
  for (int i = from; i <= to; ++i) {
    const float dd = squaredDistance(i);
    if (dd < bestD) bestD = dd, best = i;
    // A point no farther than the smallest seen has no gap to skip: its roots are not needed.
    if (dd <= seen) {
      if (dd < seen) seen = dd, seenDistance = std::sqrt(dd);
      continue;
    }
    const float d = std::sqrt(dd);
    const float gap = d - seenDistance - (1e-4f + 1e-5f * d);
    // Rounded down; compared in float, where the range's length is exact.
    if (gap > 0.0f) i += static_cast<int>(std::min(gap * perStep_, static_cast<float>(to - i)));
  }
  return best;
}

Tracker::Tracker(std::vector<PathPoint> path, CarShape car, TrackerSettings settings)
    : path_(std::move(path)), car_(car), settings_(settings) {
  along_.assign(path_.size(), 0.0f);
  for (std::size_t i = 1; i < path_.size(); ++i)
    along_[i] = along_[i - 1] + glm::length(path_[i].pose.position() - path_[i - 1].pose.position());
  points_ = PathPoints(path_);
  headings_.reserve(path_.size());
  for (const PathPoint& p : path_) headings_.push_back(headingVector(p.pose.yaw));
  // A point's direction is that of the arc that led to it, so a change at point i makes point i - 1 the
  // turning point: the last pose of one stretch and the first of the next.
  int first = 0;
  for (int i = 2; i < static_cast<int>(path_.size()); ++i) {
    if (path_[static_cast<std::size_t>(i)].direction != path_[static_cast<std::size_t>(i - 1)].direction) {
      stretches_.push_back({first, i - 1, path_[static_cast<std::size_t>(i - 1)].direction});
      first = i - 1;
    }
  }
  if (path_.size() >= 2)
    stretches_.push_back({first, static_cast<int>(path_.size()) - 1, path_.back().direction});
  status_ = stretches_.empty() ? Status::Arrived : Status::Driving;
  index_ = 0;
}

float Tracker::curvatureAt(float s, int stretch) {
  const Stretch& st = stretches_[static_cast<std::size_t>(stretch)];
  const auto begin = along_.begin() + st.first, end = along_.begin() + st.last + 1;
  // The first point at or past s. Every point before one short of s is short of it too, so a walk may
  // start past such a point: the nearest one, or the one found last step, which lies a point or two
  // short of this step's as a rule. Without either, a binary search.
  auto it = begin;
  bool known = false;
  for (const int i : {index_, preview_ - 1}) {
    if (const auto at = along_.begin() + i; at >= begin && at < end && *at < s && (!known || at >= it))
      it = at + 1, known = true;
  }
  if (known) {
    while (it != end && *it < s) ++it;
  } else {
    it = std::lower_bound(begin, end, s);
  }
  preview_ = static_cast<int>(it - along_.begin());
  if (it == end) --it;
  return path_[static_cast<std::size_t>(it - along_.begin())].curvature;
}

int Tracker::nearestIndex(const Pose2& rear, const Stretch& st) const {
  const int from = std::max(st.first, index_ - 5), to = std::min(st.last, index_ + 80);
  // The point nearest last time usually is nearest again or close to it.
  return points_.nearest(from, to, rear.position(), index_, std::clamp(index_, st.first, st.last));
}

float Tracker::steeringFor(float curvature, float limitDegrees) const {
  const float wheel = degrees(std::atan(car_.wheelbase * curvature));
  return std::clamp(wheel / std::max(limitDegrees, 1.0f), -1.0f, 1.0f);
}

DriveCommand Tracker::update(const CarState& state, const Pose2& rear, float dt, bool obstaclesNear) {
  DriveCommand cmd;
  cmd.steer = state.appliedSteering;
  if (status_ != Status::Driving) {
    cmd.handbrake = true;
    return cmd;
  }
  const Stretch& st = stretches_[static_cast<std::size_t>(stretch_)];
  const int d = st.direction;
  index_ = nearestIndex(rear, st);
  const Pose2& ref = path_[static_cast<std::size_t>(index_)].pose;
  const glm::vec2 refHeading = headings_[static_cast<std::size_t>(index_)];
  const glm::vec2 offset = rear.position() - ref.position();
  lateralError_ = dot(offset, {refHeading.y, -refHeading.x});  // the side vector
  headingError_ = wrapAngle(rear.yaw - ref.yaw);
  const float beyond = dot(offset, refHeading) * static_cast<float>(d);
  const float remaining =
      along_[static_cast<std::size_t>(st.last)] - along_[static_cast<std::size_t>(index_)] - beyond;

  const float speed = std::abs(state.forwardSpeed);
  const float signedSpeed = state.forwardSpeed * static_cast<float>(d);  // positive along the stretch
  const bool rightWay = (d > 0) != state.reverseEngaged;

  // Steering: the path's curvature a little ahead, corrected by the errors (rear-axle feedback).
  const float e = lateralError_, th = headingError_;
  const float sinc = std::abs(th) < 1e-4f ? 1.0f : std::sin(th) / th;
  const float kRef = curvatureAt(along_[static_cast<std::size_t>(index_)] + std::max(0.0f, beyond) +
                                     speed * settings_.previewSeconds + settings_.previewMetres,
                                 stretch_);
  const float kCmd = kRef * std::cos(th) / std::max(0.2f, 1.0f - kRef * e) -
                     static_cast<float>(d) * settings_.headingGain * th - settings_.lateralGain * e * sinc;
  cmd.steer = steeringFor(kCmd, state.steerLimitDegrees);

  // The pedals as the car controller reads them: in drive gas drives and brake brakes; in reverse the
  // brake pedal drives backward and gas brakes.
  const auto pedals = [&](float drive, float brake) {
    if (speed < kCreepLimit && brake > 0.0f) {
      cmd.handbrake = true;
      brake = std::min(brake, kLightPedal);
    }
    if (state.reverseEngaged)
      cmd.brake = drive, cmd.gas = brake;
    else
      cmd.gas = drive, cmd.brake = brake;
  };

  if (phase_ == Phase::Go &&
      (std::abs(e) > settings_.offTrackDistance || std::abs(th) > settings_.offTrackHeading)) {
    status_ = Status::OffTrack;
    pedals(0.0f, 0.4f);
    return cmd;
  }

  switch (phase_) {
    case Phase::Shift:
      if (rightWay) {
        phase_ = Phase::Align;
      } else if (speed > kStill) {
        pedals(0.0f, 0.3f);
      } else {
        // The opposite pedal held at a standstill engages the other direction.
        if (state.reverseEngaged)
          cmd.gas = kShiftPedal;
        else
          cmd.brake = kShiftPedal;
      }
      if (phase_ != Phase::Align) break;
      [[fallthrough]];
    case Phase::Align:
      if (std::abs(state.appliedSteering - cmd.steer) > settings_.alignedSteering && speed < kCreepLimit) {
        cmd.handbrake = true;
        break;
      }
      phase_ = Phase::Go;
      speedIntegral_ = 0.0f;
      [[fallthrough]];
    case Phase::Go: {
      if (remaining <= settings_.stopTolerance) {
        phase_ = Phase::Settle;
        settleTime_ = 0.0f;
        pedals(0.0f, 0.35f);
        break;
      }
      float target = d > 0 ? settings_.cruiseSpeed : settings_.reverseSpeed;
      if (obstaclesNear) target = std::min(target, settings_.nearSpeed);
      if (remaining < 1.0f) target = std::min(target, settings_.finalApproach);
      target = std::min(target, std::sqrt(2.0f * settings_.deceleration *
                                          std::max(0.0f, remaining - settings_.stopTolerance)));
      target = std::max(target, 0.18f);
      const float err = target - signedSpeed;
      if (err > -0.1f) {
        speedIntegral_ = std::clamp(speedIntegral_ + err * dt, 0.0f, 1.5f);
        pedals(std::clamp(0.3f + 0.6f * err + 0.35f * speedIntegral_, 0.0f, 1.0f), 0.0f);
      } else {
        speedIntegral_ = std::max(0.0f, speedIntegral_ - 2.0f * dt);
        pedals(0.0f, std::clamp(-0.25f * err, 0.0f, 0.6f));
      }
      break;
    }
    case Phase::Settle:
      if (speed > kStill) {
        pedals(0.0f, 0.35f);
        settleTime_ = 0.0f;
        break;
      }
      cmd.handbrake = true;
      settleTime_ += dt;
      if (settleTime_ >= kSettleSeconds) {
        ++stretch_;
        speedIntegral_ = 0.0f;
        if (stretch_ >= static_cast<int>(stretches_.size())) {
          stretch_ = static_cast<int>(stretches_.size()) - 1;
          status_ = Status::Arrived;
        } else {
          phase_ = Phase::Shift;
          index_ = stretches_[static_cast<std::size_t>(stretch_)].first;
        }
      }
      break;
  }
  return cmd;
}

}  // namespace autopilot
