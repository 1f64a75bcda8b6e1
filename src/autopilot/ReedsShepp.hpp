#pragma once
// Shortest paths of a car that drives forward and backward at a bounded curvature, without obstacles:
// the Reeds-Shepp families (CSC, CCC, CCCC, CCSC, CCSCC and their mirrored and time-reversed forms).
// Used by the planner as its heuristic and to close the last stretch to the goal in one curve.
// Pure functions; a call costs a few microseconds.
#include <array>
#include <limits>
#include <vector>

#include "autopilot/Geometry.hpp"

namespace autopilot {

struct CurveSegment {
  float length = 0.0f;     // metres, negative when driven backward
  float curvature = 0.0f;  // 1/m: 0 straight, +k turning right, -k turning left
};

struct CurvePath {
  std::array<CurveSegment, 5> segments{};
  int count = 0;
  float length() const;  // sum of |segment lengths|
};

// Every Reeds-Shepp candidate from `from` to `to` with the given turning radius, shortest first (by
// CurvePath::length(), equal lengths in a fixed order). Empty only when the radius is not positive.
// With `most`, only the first `most` of that list: the same paths in the same order, and cheaper, since
// a formula whose candidate could not make the list stops before its costly steps.
std::vector<CurvePath> reedsSheppPaths(const Pose2& from, const Pose2& to, float turningRadius,
                                       std::size_t most = std::numeric_limits<std::size_t>::max());
// Length of the shortest candidate (infinity when there is none). With `enough`, the search may stop at
// the first candidate no longer than that and answer its length instead: the answer is <= `enough`
// exactly when the shortest one's is, and it is the shortest one's length otherwise.
float reedsSheppDistance(const Pose2& from, const Pose2& to, float turningRadius,
                         float enough = -std::numeric_limits<float>::infinity());

// The pose after driving `distance` metres (0..length) along the path from `from`.
Pose2 poseAlong(const Pose2& from, const CurvePath& path, float distance);

}  // namespace autopilot
