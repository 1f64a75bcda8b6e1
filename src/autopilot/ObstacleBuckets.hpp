#pragma once
// The planner's obstacle lookup (see ObstacleBuckets below).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "autopilot/Geometry.hpp"
#include "autopilot/Obstacles.hpp"

namespace autopilot {

// The obstacles that could touch a box, looked up by where the box's centre lies: a grid of square
// buckets over the planning bounds, each listing the obstacles within reach of any box no wider than
// `reach` (bounding radius) whose centre lies in the bucket. An obstacle left out of a bucket's list
// lies beyond such a box's bounding circle by `kSlack`, far more than the rounding of the circle test on
// a level's coordinates, so the overlap test would reject it anyway: blocked() answers exactly as
// ObstacleMap::blocked(). A box wider than `reach`, or centred outside the buckets, is tested against
// the whole map. Refers to the map, which must outlive it and stay unchanged; const once built, so any
// thread may ask. Cost: building, a pass over the buckets near each obstacle; a test, the overlap tests
// of one bucket's list (a handful of obstacles).
class ObstacleBuckets {
 public:
  ObstacleBuckets(const ObstacleMap& map, glm::vec2 lo, glm::vec2 hi, float reach)
      : map_(map), lo_(lo), reach_(reach) {
    nx_ = std::max(1, static_cast<int>(std::ceil((hi.x - lo.x) / kSize)));
    nz_ = std::max(1, static_cast<int>(std::ceil((hi.y - lo.y) / kSize)));
    const std::vector<Box2>& boxes = map.boxes();
    boxes_.reserve(boxes.size());
    for (const Box2& o : boxes) boxes_.push_back({o, o.extentAlong(o.side), o.extentAlong(o.heading)});
    // Two passes over the same buckets: count, then fill the lists side by side. An obstacle is listed
    // in every bucket that meets the square round its reach (the box's radius and the slack beyond its
    // own): a few more than the circle would need, each rejected by the first test of overlap().
    const auto eachBucket = [&](auto&& visit) {
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        const float r = reach_ + kSlack + boxes[i].radius;
        const glm::vec2 c = boxes[i].centre;
        const int x0 = std::max(0, bucketOf(c.x - r, lo_.x)),
                  x1 = std::min(nx_ - 1, bucketOf(c.x + r, lo_.x));
        const int z0 = std::max(0, bucketOf(c.y - r, lo_.y)),
                  z1 = std::min(nz_ - 1, bucketOf(c.y + r, lo_.y));
        for (int z = z0; z <= z1; ++z)
          for (int x = x0; x <= x1; ++x) visit(static_cast<std::size_t>(z * nx_ + x), i);
      }
    };
    first_.assign(static_cast<std::size_t>(nx_ * nz_) + 1, 0);
    eachBucket([&](std::size_t bucket, std::size_t) { ++first_[bucket + 1]; });
    for (std::size_t i = 1; i < first_.size(); ++i) first_[i] += first_[i - 1];
    listed_.resize(first_.back());
    std::vector<std::uint32_t> fill(first_.begin(), first_.end() - 1);
    eachBucket(
        [&](std::size_t bucket, std::size_t i) { listed_[fill[bucket]++] = static_cast<std::uint32_t>(i); });
  }

  bool blocked(const Box2& b) const {
    const float fx = (b.centre.x - lo_.x) / kSize, fz = (b.centre.y - lo_.y) / kSize;
    // Written so that a NaN box falls to the whole map as well.
    if (!(b.radius <= reach_ && fx >= 0.0f && fz >= 0.0f && fx < static_cast<float>(nx_) &&
          fz < static_cast<float>(nz_)))
      return map_.blocked(b);
    const auto bucket = static_cast<std::size_t>(static_cast<int>(fz) * nx_ + static_cast<int>(fx));
    // The box's own halves of the first two sums, worked out at most once for all the obstacles listed
    // (most are rejected by the circle test before they are needed).
    Halves own;
    for (std::uint32_t k = first_[bucket]; k < first_[bucket + 1]; ++k)
      if (overlap(b, own, boxes_[listed_[k]])) return true;
    return false;
  }

 private:
  static constexpr float kSize = 1.0f;    // metres per bucket
  static constexpr float kSlack = 0.05f;  // metres
  // An obstacle with its own halves of the separating-axes sums: extentAlong(side), extentAlong(heading).
  struct Listed {
    Box2 box;
    float alongSide, alongHeading;
  };
  int bucketOf(float v, float lo) const { return static_cast<int>(std::floor((v - lo) / kSize)); }
  // A tested box's extentAlong(side) and extentAlong(heading), worked out on first use.
  struct Halves {
    bool known = false;
    float alongSide = 0.0f, alongHeading = 0.0f;
  };
  // overlaps(a, o.box) term for term, with the obstacle's own halves read, not worked out again, and
  // the tested box's kept in `own` from one obstacle to the next.
  static bool overlap(const Box2& a, Halves& own, const Listed& o) {
    const glm::vec2 d = o.box.centre - a.centre;
    const float reach = a.radius + o.box.radius;
    if (d.x * d.x + d.y * d.y > reach * reach) return false;
    const auto separated = [&](glm::vec2 axis, float sum) {
      return std::abs(d.x * axis.x + d.y * axis.y) > sum;
    };
    if (!own.known) own = {true, a.extentAlong(a.side), a.extentAlong(a.heading)};
    return !(separated(a.side, own.alongSide + o.box.extentAlong(a.side)) ||
             separated(a.heading, own.alongHeading + o.box.extentAlong(a.heading)) ||
             separated(o.box.side, a.extentAlong(o.box.side) + o.alongSide) ||
             separated(o.box.heading, a.extentAlong(o.box.heading) + o.alongHeading));
  }

  const ObstacleMap& map_;
  glm::vec2 lo_;
  float reach_;
  int nx_ = 1, nz_ = 1;
  std::vector<Listed> boxes_;          // the map's boxes, in its order
  std::vector<std::uint32_t> first_;   // bucket b lists listed_[first_[b]] up to listed_[first_[b + 1]]
  std::vector<std::uint32_t> listed_;  // indices into boxes_, each bucket's in the map's order
};

}  // namespace autopilot
