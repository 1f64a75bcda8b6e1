#pragma once
// The path planner of the automatic driver: a hybrid A* search over the car's own kinematics
// (forward and backward arcs up to a curvature the car can hold) among the level's obstacles, closed
// with Reeds-Shepp curves once one reaches the goal without touching anything.
//
// Poses in a path are poses of the rear axle's centre (the point of a car that never slides sideways);
// CarShape converts them to and from the car's origin (the middle of the wheelbase). A path keeps
// `margin` metres between the car's footprint and every obstacle and stays inside the planning bounds
// (the box around the start, the goal and the obstacles, padded). Deterministic: the same inputs give
// the same path. Cost: a single expansion and about a millisecond when one curve (or a curve and a
// straight run into the bay) reaches the goal from the start, up to some 80 000 expansions and 0.8 s
// (Release) for the tightest parallel bays; never more than PlannerSettings::maxExpansions. Pure
// computation, any thread.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "autopilot/Geometry.hpp"
#include "autopilot/Obstacles.hpp"

namespace autopilot {

// The car as the planner sees it (the player's hatchback by default).
struct CarShape {
  float wheelbase = 2.5f;
  float length = 4.0f;
  float width = 1.8f;
  float originAhead = 1.25f;      // the car's origin ahead of the rear axle
  float rearOverhang = 0.75f;     // rear axle to the car's back
  float maxSteerDegrees = 28.0f;  // planned front-wheel angle; the car's limit minus room to correct

  float maxCurvature() const;
  float turningRadius() const { return 1.0f / maxCurvature(); }
  Pose2 rearAxleOf(const Pose2& origin) const { return rearAxleOf(origin, headingVector(origin.yaw)); }
  // The same with the pose's headingVector() handed in by a caller that has it (the yaw is kept, so
  // the rear axle's heading vector is the origin's).
  Pose2 rearAxleOf(const Pose2& origin, glm::vec2 heading) const {
    return {origin.x - heading.x * originAhead, origin.z - heading.y * originAhead, origin.yaw};
  }
  Pose2 originOf(const Pose2& rearAxle) const;
  // The car's footprint at a rear-axle pose, grown by `margin` on every side.
  Rect footprint(const Pose2& rearAxle, float margin) const;
  // The same footprint ready for overlap tests (Box2(footprint(...)) with one sine and cosine).
  Box2 footprintBox(const Pose2& rearAxle, float margin) const {
    return footprintBox(rearAxle, headingVector(rearAxle.yaw), margin);
  }
  // How far any point of the footprint grown by `margin` moves while the rear axle goes `distance` metres
  // (either way) along an arc of `curvature`: at most |distance| (1 + |curvature| r), r the distance from
  // the rear axle to the footprint's farthest corner. Every footprint along the way lies inside the one at
  // the start grown by `margin` plus this much.
  float sweepReach(float distance, float curvature, float margin) const {
    return sweepReachFrom(cornerDistance(margin), distance, curvature);
  }
  // The r of sweepReach(): the distance from the rear axle to the farthest corner of the footprint grown
  // by `margin`.
  float cornerDistance(float margin) const;
  // sweepReach() with r = cornerDistance(margin) handed in by a caller that keeps it: the same float.
  static float sweepReachFrom(float cornerDistance, float distance, float curvature) {
    return std::abs(distance) * (1.0f + std::abs(curvature) * cornerDistance);
  }
  // The same with the pose's headingVector() handed in: no sine or cosine.
  Box2 footprintBox(const Pose2& rearAxle, glm::vec2 heading, float margin) const {
    const float middle = length * 0.5f - rearOverhang;  // the box's centre ahead of the rear axle
    return Box2(rearAxle.position() + heading * middle, {width * 0.5f + margin, length * 0.5f + margin},
                heading);
  }
};

struct PlannerSettings {
  float cellSize = 0.25f;          // metres per search cell
  int headingBins = 72;            // 5 degrees
  float stepLength = 0.5f;         // metres of one expansion
  int steerSteps = 2;              // arcs per side: curvatures k * i / steerSteps, i = 1..steerSteps
  float margin = 0.12f;            // clearance every pose keeps
  float comfortMargin = 0.5f;      // closer than this, driving costs extra
  float comfortWeight = 1.0f;      // extra cost per metre driven inside the comfort margin
  float reverseWeight = 1.3f;      // cost per metre backward, against 1 forward
  float switchCost = 3.0f;         // each change between forward and backward, in metres
  float steerWeight = 0.15f;       // per metre, times |curvature| / k
  float steerChangeWeight = 0.5f;  // per change of curvature, times |change| / k
  float heuristicWeight = 1.5f;
  int maxExpansions = 150000;
  int analyticEvery = 4;  // try closing with a curve every this many expansions
  float boundsPadding = 3.0f;
  float sampleSpacing = 0.05f;  // metres between the points of the returned path
  // A search pose this close to a goal (along and across the bay's axis, and in heading) ends the
  // search where it stands: well inside the parking rule, and what a tight bay often needs.
  float goalAlong = 0.35f;
  float goalAcross = 0.2f;
  float goalDegrees = 6.0f;
};

struct PathPoint {
  Pose2 pose;  // rear axle
  float curvature = 0.0f;
  int direction = 1;  // +1 forward, -1 backward
};

struct PlanResult {
  bool found = false;
  std::vector<PathPoint> path;
  int expansions = 0;
  float length = 0.0f;  // metres driven
  int cusps = 0;        // changes of direction
  std::string reason;   // why no path was found
};

// A goal pose for the car's origin; with `eitherWay` the car may also stand turned round (yaw + pi).
struct PlanGoal {
  Pose2 origin;
  bool eitherWay = true;
};

// The whole search at once: PathSearch run to its end.
PlanResult planPath(const CarShape& car, const ObstacleMap& obstacles, const Pose2& startOrigin,
                    const PlanGoal& goal, const PlannerSettings& settings = {});

// The same search worked in slices, so that a frame never waits for a whole plan: each run() goes on
// for at most a given number of steps (a step takes the cheapest open node off the queue and, unless it
// was expanded already, expands it; the first run() also checks the start and the bay and lays out the
// distance grid). A count, not a time, so the slice a plan ends in and the plan itself never depend on
// the host's speed: any split into slices gives planPath()'s result, bit for bit. Keeps its own copies
// of the car, the obstacles and the settings. Any thread, one at a time.
class PathSearch {
 public:
  PathSearch(const CarShape& car, const ObstacleMap& obstacles, const Pose2& startOrigin,
             const PlanGoal& goal, const PlannerSettings& settings = {});
  PathSearch(PathSearch&&) noexcept;
  PathSearch& operator=(PathSearch&&) noexcept;
  ~PathSearch();

  // Works on for at most `steps` steps; true once the search has ended, found or not.
  bool run(int steps);
  bool done() const;
  int expansions() const;  // so far
  // The result, once done(); once only.
  PlanResult take();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Distances on a grid of square cells from goal points around obstacles, for the planner's heuristic.
// The grid covers [lo, hi) in cells of `cell` metres; a cell is blocked when its centre lies inside an
// obstacle grown by `grow` metres on every side. The distance of a cell is the shortest walk over free
// cells, 8-connected, a step across costing `cell` and a diagonal step `cell` * 1.41421356 (float sums,
// added up from the goal outward); a goal's own cell is 0 even when blocked, a cell no walk reaches
// infinity. The goals are clamped into the grid.
//
// The walks are searched outward from the goals only as far as the cells asked about need, and headed
// for `aim` (the point the planner asks about first, its start; clamped into the grid): cells nearer
// the line from the goals to it are settled first, so the first question seldom settles more than a
// band of the grid around the way there, and the cells a search asks about next, on or near that way,
// are mostly settled already; a question about a cell still open a few cells from the aim turns the
// search toward that cell (a pass over the cells waiting, at most once per as many cells settled). A
// question about a settled cell costs a few comparisons, any other
// continues the search until that cell is settled; an unreachable cell finishes it. The answers do not depend
// on `aim` nor on the order of the questions (the search only decides how much is settled when). Cost: a pass
// over the cells near each obstacle, a fill of the grid, then a heap push and pop per cell reached and a
// constant amount of work per neighbour (a whole level's grid of some 30 000 cells: a few million
// instructions, much less up to `aim`). Not for use from several threads at once.
class GridDistances {
 public:
  GridDistances(const ObstacleMap& obstacles, glm::vec2 lo, glm::vec2 hi, const std::vector<Pose2>& goals,
                float cell, float grow, glm::vec2 aim);
  // The distance of the cell holding the point, infinity outside the grid.
  float at(glm::vec2 point);
  int columns() const { return nx_; }
  int rows() const { return nz_; }
  // The distance of cell (x, z), 0 <= x < columns(), 0 <= z < rows().
  float distance(int x, int z) { return settled(paddedIndex(x, z)); }

 private:
  struct Item {
    float key;  // d plus the cell's lower bound to the aim
    float d;
    std::uint32_t cell;  // padded index
  };
  int cellOf(float v, float lo) const { return static_cast<int>(std::floor((v - lo) / cell_)); }
  // Cells are stored with a ring of blocked cells round the grid, so that a cell's neighbours need no
  // bounds tests.
  std::size_t paddedIndex(int x, int z) const {
    return static_cast<std::size_t>(z + 1) * static_cast<std::size_t>(nx_ + 2) +
           static_cast<std::size_t>(x + 1);
  }
  // A lower bound of every walk's float sum from padded cell (x, z) to the aim's cell.
  float bound(int x, int z) const;
  float settled(std::size_t cell);  // searches on until the cell's distance is final, and returns it
  // Heads the search for padded cell (x, z) from here on: the keys of the cells waiting worked out
  // again for the new aim. The distances settled so far stay final (any aim's bound is consistent).
  void reaim(int x, int z);
  glm::vec2 lo_;
  float cell_;
  int nx_ = 1, nz_ = 1;
  int aimX_ = 1, aimZ_ = 1;       // the aim's padded cell
  std::vector<float> dist_;       // padded, see paddedIndex(); -1 for a blocked cell
  std::vector<Item> open_;        // the cells waiting, a heap on the key (smallest first)
  std::size_t popsSinceAim_ = 0;  // heap pops since the keys were last worked out for a new aim
  float step_[2] = {0.0f, 0.0f};  // a step across, a diagonal step
};

// True when the car (origin pose) overlaps an obstacle with the margin.
bool carBlocked(const CarShape& car, const ObstacleMap& obstacles, const Pose2& origin, float margin);

}  // namespace autopilot
