#pragma once
// What the automatic driver knows of a level: the start, the bay and every solid thing, as rectangles
// on the ground plane (see Geometry.hpp). Read from a layout document (the level generator, tests) or
// from the live scene objects (the driver in the game).
//
// An obstacle is the footprint of one solid collider under the layout's "Obstacles" node: a box's
// footprint exactly when it stands upright, otherwise (and for spheres, capsules and meshes) the
// rectangle around its projection, so the footprint never under-states the collider.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "autopilot/Geometry.hpp"
#include "platform/core/Result.hpp"

namespace platform {
class GameObject;
class World;
}  // namespace platform

namespace autopilot {

struct Obstacle {
  Rect footprint;
  std::string name;  // the collider's object, for log lines
};

class ObstacleMap {
 public:
  ObstacleMap() = default;
  explicit ObstacleMap(std::vector<Obstacle> obstacles);

  void add(Obstacle obstacle);
  const std::vector<Obstacle>& obstacles() const { return obstacles_; }
  // The first obstacle the rectangle overlaps, or nullptr. Cost: one circle test per obstacle, and a
  // separating-axes test for the near ones.
  const Obstacle* firstOverlap(const Rect& r) const;
  bool blocked(const Rect& r) const { return blocked(Box2(r)); }
  bool blocked(const Box2& b) const;
  const std::vector<Box2>& boxes() const { return boxes_; }  // the footprints as Box2, in the same order

 private:
  std::vector<Obstacle> obstacles_;
  std::vector<Box2> boxes_;  // the footprints, ready for tests
};

// The obstacles around one place, for the many tests a moving car makes there each step: the few of
// a map that could touch anything inside a circle, gathered once and kept while the boxes tested stay
// inside that circle. blocked() answers exactly as the map's own blocked() would: an obstacle left out
// lies so far from every box inside the circle that the map's test would reject it by its bounding
// circle too. When a box reaches out of the circle, the obstacles are gathered again around it, `room`
// metres wider than the box needs, so a car moving on gathers again every metre or so.
//
// The gathered obstacles are kept as copies, side by side, each with the parts of the separating-axes
// test that depend on it alone worked out once; a test works out the box's own parts once for all of
// them. The float sums are the very ones overlaps() adds, so every answer is its answer to the bit.
//
// Refers to the map it was made for, which must outlive it and stay unchanged (a default-made one has
// no map and must not be asked). Cost: a distance test per call, a circle test per gathered obstacle
// and the rest of the box test for the few within reach, and a pass over the whole map each time it
// gathers. Not for use from several threads at once (blocked() updates the gathering).
class NearbyObstacles {
 public:
  NearbyObstacles() = default;
  explicit NearbyObstacles(const ObstacleMap& map, float room = 1.0f) : map_(&map), room_(room) {}

  bool blocked(const Box2& b);
  // blocked(outer), and the obstacles `outer` overlaps kept (all of them, where blocked() stops at the
  // first) until the next call of this, for blockedWithin().
  bool blockedKeeping(const Box2& outer);
  // blocked(inner) for a box that lies inside the `outer` of the last blockedKeeping() by far more than
  // any rounding (the caller's proof, e.g. from CarShape::sweepReach()): an obstacle `outer` misses
  // misses `inner` too, so only the kept ones are tested. Cost: a box test per kept obstacle.
  bool blockedWithin(const Box2& inner) const;
  // What is gathered now: the circle, and the map's indices of the obstacles kept (in the map's order).
  glm::vec2 centre() const { return centre_; }
  float radius() const { return radius_; }
  const std::vector<std::size_t>& gathered() const { return near_; }
  int gatherings() const { return gatherings_; }

 private:
  // A gathered obstacle with its own halves of the sums on its two axes: extentAlong(side) and
  // extentAlong(heading).
  struct Near {
    Box2 box;
    float alongSide = 0.0f, alongHeading = 0.0f;
  };
  // The tested box with the same halves of its own.
  struct Tested {
    explicit Tested(const Box2& b)
        : box(b), alongSide(b.extentAlong(b.side)), alongHeading(b.extentAlong(b.heading)) {}
    const Box2& box;
    float alongSide, alongHeading;
  };
  static bool overlap(const Tested& a, const Near& b);
  void gatherAround(const Box2& b);
  void gather(glm::vec2 centre, float radius);

  const ObstacleMap* map_ = nullptr;
  float room_ = 1.0f;
  glm::vec2 centre_{0.0f};
  float radius_ = -1.0f;  // nothing gathered yet
  std::vector<std::size_t> near_;
  std::vector<Near> nearBoxes_;  // near_'s boxes, in the same order
  std::vector<Near> kept_;       // those the last blockedKeeping() box overlapped
  int gatherings_ = 0;
};

struct LevelGeometry {
  Pose2 start;                    // "Player_Position": where the car's origin stands, its heading
  Pose2 bay;                      // "Area_Finish": the bay's centre and heading
  glm::vec2 baySize{2.5f, 5.0f};  // width across, length along the bay's axis (its trigger's size)
  ObstacleMap obstacles;
};

// Reads a layout document (the root node with its children). Refuses a layout without
// "Player_Position" or "Area_Finish"; skips (with an error line) colliders it cannot read.
platform::Result<LevelGeometry> levelFromLayout(const nlohmann::json& root);
// Reads the loaded level from the scene objects: "Player_Position" (optional: the start stays at the
// origin when it is gone), "Area_Finish" and the solid colliders under "Obstacles".
platform::Result<LevelGeometry> levelFromWorld(const platform::World& world);
// Every solid collider under `root` (inactive ones excluded).
std::vector<Obstacle> obstaclesUnder(const platform::GameObject& root);

}  // namespace autopilot
