#include "autopilot/Planner.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <queue>
#include <unordered_map>

#include <glm/common.hpp>

#include "autopilot/CoarseToFine.hpp"
#include "autopilot/ObstacleBuckets.hpp"
#include "autopilot/ReedsShepp.hpp"

namespace autopilot {

float CarShape::maxCurvature() const {
  return std::tan(radians(maxSteerDegrees)) / wheelbase;
}

float CarShape::cornerDistance(float margin) const {
  const float back = rearOverhang + margin, front = length - rearOverhang + margin;
  return std::hypot(std::max(std::abs(back), std::abs(front)), width * 0.5f + margin);
}

Pose2 CarShape::originOf(const Pose2& rear) const {
  const glm::vec2 h = headingVector(rear.yaw);
  return {rear.x + h.x * originAhead, rear.z + h.y * originAhead, rear.yaw};
}

Rect CarShape::footprint(const Pose2& rear, float margin) const {
  const glm::vec2 h = headingVector(rear.yaw);
  const float middle = length * 0.5f - rearOverhang;  // the box's centre ahead of the rear axle
  return Rect{rear.position() + h * middle, {width * 0.5f + margin, length * 0.5f + margin}, rear.yaw};
}

bool carBlocked(const CarShape& car, const ObstacleMap& obstacles, const Pose2& origin, float margin) {
  return obstacles.blocked(car.footprint(car.rearAxleOf(origin), margin));
}

namespace {

// The bound is the octile distance to the aim, scaled a little below 1. A float sum of k steps onward
// from a distance of a few hundred metres at most falls short of the exact sum by far less than a
// thousandth of those k steps (each addition rounds by half a unit in the last place, some 1e-5 m),
// so no cell's bound overtakes the float sum of a walk from it to the aim: a cell leaves the heap at
// its final distance, as in a plain search from the goals.
constexpr float kBoundScale = 0.999f;

// The heap's order: smallest key first.
constexpr auto later = [](const auto& a, const auto& b) { return a.key > b.key; };

}  // namespace

GridDistances::GridDistances(const ObstacleMap& obstacles, glm::vec2 lo, glm::vec2 hi,
                             const std::vector<Pose2>& goals, float cell, float grow, glm::vec2 aim)
    : lo_(lo), cell_(cell) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  nx_ = std::max(1, static_cast<int>(std::ceil((hi.x - lo.x) / cell)));
  nz_ = std::max(1, static_cast<int>(std::ceil((hi.y - lo.y) / cell)));
  const std::size_t stride = static_cast<std::size_t>(nx_ + 2);
  const std::size_t padded = stride * static_cast<std::size_t>(nz_ + 2);
  // While the search runs a blocked cell holds -1, below every distance, so the one comparison that
  // tells whether a step improves a cell also refuses the blocked ones (and the ring round the grid).
  constexpr float kBlocked = -1.0f;
  // One pass over the grid, then the ring.
  dist_.assign(padded, kInf);
  std::fill_n(dist_.begin(), stride, kBlocked);
  std::fill_n(dist_.end() - static_cast<std::ptrdiff_t>(stride), stride, kBlocked);
  for (int z = 0; z < nz_; ++z) {
    dist_[paddedIndex(-1, z)] = kBlocked;
    dist_[paddedIndex(nx_, z)] = kBlocked;
  }
  for (const Obstacle& o : obstacles.obstacles()) {
    Rect grown = o.footprint;
    grown.half += glm::vec2(grow);
    const Box2 box(grown);
    // The cells whose centres could lie inside: those within the box's reach along x and along z (a
    // millimetre more than the rounding of the test could ever need), and never beyond its bounding
    // circle.
    constexpr float kSlack = 1e-3f;
    const float r = grown.boundingRadius();
    const float rx = std::min(r, box.extentAlong({1.0f, 0.0f}) + kSlack),
                rz = std::min(r, box.extentAlong({0.0f, 1.0f}) + kSlack);
    const int x0 = std::max(0, cellOf(grown.centre.x - rx, lo_.x)),
              x1 = std::min(nx_ - 1, cellOf(grown.centre.x + rx, lo_.x));
    const int z0 = std::max(0, cellOf(grown.centre.y - rz, lo_.y)),
              z1 = std::min(nz_ - 1, cellOf(grown.centre.y + rz, lo_.y));
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) {
        const glm::vec2 centre =
            lo_ + glm::vec2((static_cast<float>(x) + 0.5f) * cell_, (static_cast<float>(z) + 0.5f) * cell_);
        if (contains(box, centre)) dist_[paddedIndex(x, z)] = kBlocked;
      }
  }

  step_[0] = cell_ * 1.0f;
  step_[1] = cell_ * 1.41421356f;
  aimX_ = std::clamp(cellOf(aim.x, lo_.x), 0, nx_ - 1) + 1;
  aimZ_ = std::clamp(cellOf(aim.y, lo_.y), 0, nz_ - 1) + 1;
  // A search headed for the aim: the heap holds a band round the way there, not the whole grid.
  open_.reserve(std::min<std::size_t>(padded, 4096));
  for (const Pose2& g : goals) {
    const int x = std::clamp(cellOf(g.x, lo_.x), 0, nx_ - 1), z = std::clamp(cellOf(g.z, lo_.y), 0, nz_ - 1);
    dist_[paddedIndex(x, z)] = 0.0f;  // blocked or not
    open_.push_back({bound(x + 1, z + 1), 0.0f, static_cast<std::uint32_t>(paddedIndex(x, z))});
  }
  std::make_heap(open_.begin(), open_.end(), later);
}

float GridDistances::bound(int x, int z) const {
  const int dx = std::abs(x - aimX_), dz = std::abs(z - aimZ_);
  const int diagonal = std::min(dx, dz), across = std::max(dx, dz) - diagonal;
  return kBoundScale * (step_[0] * static_cast<float>(across) + step_[1] * static_cast<float>(diagonal));
}

float GridDistances::settled(std::size_t cell) {
  // Copied into a local, which pushing onto the heap cannot change under the compiler's feet.
  float* const dist = dist_.data();
  if (dist[cell] < 0.0f) return std::numeric_limits<float>::infinity();  // blocked, and no goal
  const int stride = nx_ + 2;
  const int cellX = static_cast<int>(cell) % stride, cellZ = static_cast<int>(cell) / stride;
  // A cell just past the aim (the planner's first steps ask about the cells round its start, most of
  // them a little farther from the goals) would, with the search headed for the aim, wait for a band
  // round the whole way there twice its distance from the aim wide: a cell's bound counts from the
  // aim, the wrong way for a cell behind it. Headed for the cell asked about instead, the search
  // settles little more than the cells between. Cells farther from the aim are left to the search as
  // it is headed: turning it toward each of them in turn settles more than it saves. Re-aiming costs
  // a pass over the heap: it waits until the search has popped more cells since the last aim than the
  // heap holds, so that questions in quick succession do not each pay for one.
  constexpr int kReaimReach = 4;  // cells, along x or z
  if (std::abs(cellX - aimX_) <= kReaimReach && std::abs(cellZ - aimZ_) <= kReaimReach &&
      (cellX != aimX_ || cellZ != aimZ_) && popsSinceAim_ > open_.size() && !open_.empty() &&
      open_.front().key < dist[cell] + bound(cellX, cellZ))
    reaim(cellX, cellZ);
  const float cellBound = bound(cellX, cellZ);
  const float acrossCost = step_[0], diagonalCost = step_[1];
  // A cell's distance is final once no cell waiting has a smaller key than its own: every walk on from
  // one of them adds at least the difference of their bounds (see kBoundScale). The keys are the very
  // sums the heap holds, so a cell that left the heap passes at once (but for rounding of the keys,
  // which only costs a few more pops).
  while (!open_.empty() && open_.front().key < dist[cell] + cellBound) {
    std::pop_heap(open_.begin(), open_.end(), later);
    const Item item = open_.back();
    open_.pop_back();
    ++popsSinceAim_;
    if (item.d > dist[item.cell]) continue;  // reached again since, by a shorter walk
    const int x = static_cast<int>(item.cell) % stride, z = static_cast<int>(item.cell) / stride;
    // Each neighbour written out with its offsets as constants: for most of them, which a step from
    // here does not improve, a load and a comparison.
    const auto relax = [&](int dx, int dz, float d) {
      const auto j = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(item.cell) +
                                              static_cast<std::ptrdiff_t>(dz) * stride + dx);
      if (d < dist[j]) {
        dist[j] = d;
        open_.push_back({d + bound(x + dx, z + dz), d, static_cast<std::uint32_t>(j)});
        std::push_heap(open_.begin(), open_.end(), later);
      }
    };
    const float across = item.d + acrossCost, diagonal = item.d + diagonalCost;
    relax(1, 0, across);
    relax(-1, 0, across);
    relax(0, 1, across);
    relax(0, -1, across);
    relax(1, 1, diagonal);
    relax(1, -1, diagonal);
    relax(-1, 1, diagonal);
    relax(-1, -1, diagonal);
  }
  return dist[cell];
}

void GridDistances::reaim(int x, int z) {
  aimX_ = x;
  aimZ_ = z;
  popsSinceAim_ = 0;
  // The cells waiting keep their walks; only their keys change, and those reached again since by a
  // shorter walk are dropped here instead of when popped.
  const int stride = nx_ + 2;
  const float* const dist = dist_.data();
  std::erase_if(open_, [dist](const Item& item) { return item.d > dist[item.cell]; });
  for (Item& item : open_)
    item.key = item.d + bound(static_cast<int>(item.cell) % stride, static_cast<int>(item.cell) / stride);
  std::make_heap(open_.begin(), open_.end(), later);
}

float GridDistances::at(glm::vec2 p) {
  const int x = cellOf(p.x, lo_.x), z = cellOf(p.y, lo_.y);
  if (x < 0 || z < 0 || x >= nx_ || z >= nz_) return std::numeric_limits<float>::infinity();
  return settled(paddedIndex(x, z));
}

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

struct Bounds {
  glm::vec2 lo{kInf}, hi{-kInf};
  void add(glm::vec2 p, float r) {
    lo = glm::min(lo, p - glm::vec2(r));
    hi = glm::max(hi, p + glm::vec2(r));
  }
  bool holds(const Box2& b) const {
    const float ex = b.extentAlongX(), ez = b.extentAlongZ();
    return b.centre.x - ex >= lo.x && b.centre.x + ex <= hi.x && b.centre.y - ez >= lo.y &&
           b.centre.y + ez <= hi.y;
  }
};

// Where the car may stand: inside the bounds, and clear of every obstacle by the margin asked (any
// margin up to `maxMargin` through the buckets, a larger one against the whole map).
class Space {
 public:
  Space(const CarShape& car, const ObstacleMap& obstacles, const Bounds& bounds, float maxMargin)
      : car_(car),
        buckets_(obstacles, bounds.lo, bounds.hi, car.footprintBox({}, maxMargin).radius),
        bounds_(bounds) {}
  bool blocked(const Pose2& rear, float margin) const {
    return blocked(rear, headingVector(rear.yaw), margin);
  }
  // The same with headingVector(rear.yaw) handed in by a caller that tests the pose more than once.
  bool blocked(const Pose2& rear, glm::vec2 heading, float margin) const {
    const Box2 b = car_.footprintBox(rear, heading, margin);
    return !bounds_.holds(b) || buckets_.blocked(b);
  }
  const Bounds& bounds() const { return bounds_; }

 private:
  const CarShape& car_;
  ObstacleBuckets buckets_;
  Bounds bounds_;
};

struct Node {
  Pose2 pose;  // rear axle
  float g = 0.0f;
  float f = 0.0f;
  int parent = -1;
  float curvature = 0.0f;  // of the arc that led here
  int direction = 0;       // of the arc that led here; 0 at the start
  bool closed = false;
};

// The number of points appendArc() adds for an arc.
int arcPoints(float signedLength, float spacing) {
  return std::max(1, static_cast<int>(std::ceil(std::abs(signedLength) / spacing)));
}

// Appends the arc from `from` to the path at the path's spacing (the start point excluded).
void appendArc(std::vector<PathPoint>& out, const Pose2& from, float curvature, float signedLength,
               float spacing) {
  const int n = arcPoints(signedLength, spacing);
  const int dir = signedLength < 0.0f ? -1 : 1;
  const ArcWalk arc(from, curvature);
  for (int i = 1; i <= n; ++i)
    out.push_back({arc.at(signedLength * static_cast<float>(i) / static_cast<float>(n)), curvature, dir});
}

// Checks an arc at short intervals; the end pose is checked as well.
bool arcFree(const Space& space, const Pose2& from, float curvature, float signedLength, float margin,
             float& comfortLength, float comfortMargin) {
  constexpr float kCheckSpacing = 0.12f;
  const int n = std::max(1, static_cast<int>(std::ceil(std::abs(signedLength) / kCheckSpacing)));
  const float piece = std::abs(signedLength) / static_cast<float>(n);
  const ArcWalk arc(from, curvature);
  for (int i = 1; i <= n; ++i) {
    const Pose2 p = arc.at(signedLength * static_cast<float>(i) / static_cast<float>(n));
    const glm::vec2 heading = headingVector(p.yaw);
    // Clear by the comfort margin is clear by the smaller one too: one test for most poses.
    if (comfortMargin > margin && !space.blocked(p, heading, comfortMargin)) continue;
    if (space.blocked(p, heading, margin)) return false;
    if (comfortMargin > margin) comfortLength += piece;
  }
  return true;
}

// A closing curve ends in the bay, where a collision is most likely, and is blocked, when it is, along
// stretches of many poses: counted back from the end, a pose about a metre back is tested first, then
// the others coarse to fine (see anyCoarseToFine()), and the end itself, the target's pose, known clear
// but for rounding, last; so a curve that fails usually fails after a few tests. A pose is worked out
// only when it is tested (most curves fail within a few), always as arcs[segment].at(...) from the
// segment's start, so every pose is the same whichever are tested. `arcs` is scratch space.
bool curveFree(const Space& space, const Pose2& from, const CurvePath& path, float margin,
               std::vector<ArcWalk>& arcs) {
  constexpr float kCheckSpacing = 0.12f;
  std::array<int, 6> first{};  // index of each segment's first pose; first[count] is the number of poses
  std::array<int, 5> pieces{};
  arcs.clear();
  Pose2 p = from;
  for (int i = 0; i < path.count; ++i) {
    const CurveSegment& s = path.segments[static_cast<std::size_t>(i)];
    pieces[static_cast<std::size_t>(i)] =
        std::max(1, static_cast<int>(std::ceil(std::abs(s.length) / kCheckSpacing)));
    first[static_cast<std::size_t>(i + 1)] =
        first[static_cast<std::size_t>(i)] + pieces[static_cast<std::size_t>(i)];
    arcs.emplace_back(p, s.curvature);
    p = arcs.back().at(s.length);
  }
  const int count = first[static_cast<std::size_t>(path.count)];
  const auto poseAt = [&](int i) {
    int segment = 0;
    while (i >= first[static_cast<std::size_t>(segment + 1)]) ++segment;
    const auto seg = static_cast<std::size_t>(segment);
    const int j = i - first[seg] + 1;  // 1..pieces: the segment's start itself is never tested
    return arcs[seg].at(path.segments[seg].length * static_cast<float>(j) / static_cast<float>(pieces[seg]));
  };
  constexpr int kBayLead = 8;  // poses back from the end: 0.96 m
  return !anyCoarseToFine(count, kBayLead,
                          [&](int back) { return space.blocked(poseAt(count - 1 - back), margin); });
}

void finish(PlanResult& result) {
  result.length = 0.0f;
  result.cusps = 0;
  for (std::size_t i = 1; i < result.path.size(); ++i) {
    const glm::vec2 d = result.path[i].pose.position() - result.path[i - 1].pose.position();
    result.length += std::sqrt(d.x * d.x + d.y * d.y);
    if (i > 1 && result.path[i].direction != result.path[i - 1].direction) ++result.cusps;
  }
}

}  // namespace

struct PathSearch::Impl {
  using Item = std::pair<float, int>;
  // Where a closing curve may end: on a goal, or on the bay's axis outside it, from where a straight
  // line (forward or backward) runs into the bay: entering lined up is what a tight bay needs.
  struct Target {
    Pose2 via;
    float straight = 0.0f;  // signed metres from `via` to the goal
  };

  // The search keeps its own copies: the level and the car may go while it is still at work.
  CarShape car;
  ObstacleMap obstacles;
  PlannerSettings settings;
  Pose2 start;
  std::vector<Pose2> goals;
  Bounds bounds;
  std::optional<Space> space;
  std::optional<GridDistances> grid;
  float k = 0.0f, radius = 0.0f, binWidth = 0.0f, goalRadians = 0.0f;
  bool comfortOnlyAdds = true;
  std::vector<float> curvatures;
  std::vector<Target> targets;
  std::vector<ArcWalk> scratch;
  std::vector<glm::vec2> goalHeadings;  // what the arrival test reads of each goal, worked out once
  std::vector<Node> nodes;
  std::unordered_map<std::int64_t, int> best;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  int reached = -1;
  std::size_t closingTarget = 0;
  CurvePath closing;
  PlanResult result;
  bool prepared = false;
  bool done = false;

  Impl(const CarShape& c, const ObstacleMap& o, const Pose2& startOrigin, const PlanGoal& goal,
       const PlannerSettings& s)
      : car(c), obstacles(o), settings(s) {
    start = car.rearAxleOf(startOrigin);
    goals.push_back(car.rearAxleOf(goal.origin));
    if (goal.eitherWay) {
      Pose2 turned = goal.origin;
      turned.yaw = wrapAngle(turned.yaw + kPi);
      goals.push_back(car.rearAxleOf(turned));
    }
    bounds.add(startOrigin.position(), car.length + settings.boundsPadding);
    bounds.add(goal.origin.position(), car.length + settings.boundsPadding);
    for (const Obstacle& ob : obstacles.obstacles())
      bounds.add(ob.footprint.centre, ob.footprint.boundingRadius() + settings.boundsPadding);
    space.emplace(car, obstacles, bounds, std::max(settings.margin, settings.comfortMargin));
  }

  void end(std::string reason) {
    result.reason = std::move(reason);
    done = true;
  }

  // The checks of the start and the goals, the distance grid and the closing targets; ends the search
  // when there is nothing to search.
  void prepare() {
    if (space->blocked(start, settings.margin * 0.5f))
      return end("the car's start leaves no room to any obstacle");
    std::erase_if(goals, [&](const Pose2& g) { return space->blocked(g, settings.margin); });
    if (goals.empty()) return end("the bay has no room for the car");

    k = car.maxCurvature();
    radius = 1.0f / k;
    // The rear axle keeps at least the smaller of the rear overhang and half the width (plus the margin)
    // from every obstacle; the grid grows them by less, so a cell it calls cut off truly is.
    grid.emplace(obstacles, bounds.lo, bounds.hi, goals, settings.cellSize,
                 std::min(car.rearOverhang, car.width * 0.5f) - 0.25f, start.position());
    if (!std::isfinite(grid->at(start.position()))) return end("no path leads into the bay");

    binWidth = 2.0f * kPi / static_cast<float>(settings.headingBins);
    nodes.reserve(4096);
    nodes.push_back(Node{start, 0.0f, heuristic(start), -1, 0.0f, 0, false});
    best[key(start)] = 0;
    open.push({nodes[0].f, 0});

    for (int i = -settings.steerSteps; i <= settings.steerSteps; ++i)
      curvatures.push_back(k * static_cast<float>(i) / static_cast<float>(settings.steerSteps));

    for (const Pose2& g : goals) targets.push_back({g, 0.0f});
    for (const Pose2& g : goals)
      for (const float run : {3.0f, -3.0f, 5.0f, -5.0f}) {
        const Pose2 via = advance(g, 0.0f, -run);
        float unused = 0.0f;
        if (!space->blocked(via, settings.margin) &&
            arcFree(*space, via, 0.0f, run, settings.margin, unused, 0.0f))
          targets.push_back({via, run});
      }
    // Float sums are monotone: with a comfort weight of this kind, a step costs at least what it costs
    // without its comfort term.
    comfortOnlyAdds = std::isfinite(settings.comfortWeight) && settings.comfortWeight >= 0.0f;
    for (const Pose2& g : goals) goalHeadings.push_back(headingVector(g.yaw));
    goalRadians = radians(settings.goalDegrees);
  }

  float heuristic(const Pose2& p) {
    const float h = grid->at(p.position());
    if (!std::isfinite(h)) return kInf;  // cut off from the goal
    // Only the longer of the two counts: once a curve is known no longer than h, h is the answer.
    float curve = kInf;
    for (const Pose2& g : goals) {
      curve = std::min(curve, reedsSheppDistance(p, g, radius, h));
      if (curve <= h) break;
    }
    return settings.heuristicWeight * std::max(h, curve);
  }

  // Search cells: position and heading.
  std::int64_t key(const Pose2& p) const {
    const auto cx = static_cast<std::int64_t>(std::floor((p.x - bounds.lo.x) / settings.cellSize));
    const auto cz = static_cast<std::int64_t>(std::floor((p.z - bounds.lo.y) / settings.cellSize));
    auto ch = static_cast<std::int64_t>(std::floor((wrapAngle(p.yaw) + kPi) / binWidth));
    ch = std::clamp<std::int64_t>(ch, 0, settings.headingBins - 1);
    return (cx * 100000 + cz) * 1000 + ch;
  }

  // Expands the cheapest open node (skipping those closed already). True when the search ended here:
  // a goal reached or closed with a curve.
  bool expandOne() {
    const int at = open.top().second;
    open.pop();
    if (nodes[static_cast<std::size_t>(at)].closed) return false;
    nodes[static_cast<std::size_t>(at)].closed = true;
    const Node current = nodes[static_cast<std::size_t>(at)];
    ++result.expansions;

    // Close enough to stop where it stands.
    bool arrived = false;
    for (std::size_t i = 0; i < goals.size(); ++i) {
      const Pose2& g = goals[i];
      const glm::vec2 off = current.pose.position() - g.position(), h = goalHeadings[i];
      if (std::abs(off.x * h.x + off.y * h.y) <= settings.goalAlong &&
          std::abs(off.x * h.y - off.y * h.x) <= settings.goalAcross &&
          std::abs(wrapAngle(current.pose.yaw - g.yaw)) <= goalRadians)
        arrived = true;
    }
    if (arrived) {
      reached = at;
      closing = CurvePath{};
      closingTarget = targets.size();
      return true;
    }

    // Close the gap with one curve when it runs clear of everything.
    if ((result.expansions - 1) % std::max(1, settings.analyticEvery) == 0) {
      for (std::size_t t = 0; t < targets.size(); ++t) {
        // Only the shortest few are tried: a longer curve swings wide of the bay and is seldom clear.
        constexpr std::size_t kTried = 8;
        const auto curves = reedsSheppPaths(current.pose, targets[t].via, radius, kTried);
        for (const CurvePath& curve : curves) {
          if (curveFree(*space, current.pose, curve, settings.margin, scratch)) {
            closing = curve;
            closingTarget = t;
            reached = at;
            return true;
          }
        }
      }
    }

    for (const int dir : {1, -1}) {
      for (const float curvature : curvatures) {
        const float signedLength = settings.stepLength * static_cast<float>(dir);
        const auto stepCost = [&](float comfortLength) {
          float g = current.g + settings.stepLength * (dir > 0 ? 1.0f : settings.reverseWeight);
          g += settings.comfortWeight * comfortLength;
          g += settings.steerWeight * settings.stepLength * std::abs(curvature) / k;
          if (current.direction != 0) {
            if (current.direction != dir) g += settings.switchCost;
            g += settings.steerChangeWeight * std::abs(curvature - current.curvature) / k;
          }
          return g;
        };
        const Pose2 next = advance(current.pose, curvature, signedLength);
        const std::int64_t cell = key(next);
        const auto found = best.find(cell);
        const Node* other = found != best.end() ? &nodes[static_cast<std::size_t>(found->second)] : nullptr;
        // The arc is tested only when it could matter: not into a cell expanded already, nor into one
        // reached as cheaply as the step costs without the comfort term, which can only add to it.
        if (other && (other->closed || (comfortOnlyAdds && other->g <= stepCost(0.0f)))) continue;
        float comfortLength = 0.0f;
        if (!arcFree(*space, current.pose, curvature, signedLength, settings.margin, comfortLength,
                     settings.comfortMargin))
          continue;
        const float g = stepCost(comfortLength);
        if (other && other->g <= g) continue;
        const float h = heuristic(next);
        if (!std::isfinite(h)) continue;
        const int index = static_cast<int>(nodes.size());
        nodes.push_back(Node{next, g, g + h, at, curvature, dir, false});
        best[cell] = index;
        open.push({nodes.back().f, index});
      }
    }
    return false;
  }

  // The arcs from the start to the node that closed, then the closing curve.
  void buildPath() {
    std::vector<int> chain;
    for (int i = reached; i >= 0; i = nodes[static_cast<std::size_t>(i)].parent) chain.push_back(i);
    std::reverse(chain.begin(), chain.end());
    const bool straightIn = closingTarget < targets.size() && targets[closingTarget].straight != 0.0f;
    // The path is sized once: a level's plan holds a thousand points or more.
    std::size_t points = 1;
    for (std::size_t i = 1; i < chain.size(); ++i)
      points += static_cast<std::size_t>(arcPoints(
          settings.stepLength * static_cast<float>(nodes[static_cast<std::size_t>(chain[i])].direction),
          settings.sampleSpacing));
    for (int i = 0; i < closing.count; ++i)
      points += static_cast<std::size_t>(
          arcPoints(closing.segments[static_cast<std::size_t>(i)].length, settings.sampleSpacing));
    if (straightIn)
      points += static_cast<std::size_t>(arcPoints(targets[closingTarget].straight, settings.sampleSpacing));
    result.path.reserve(points);
    result.path.push_back({start, 0.0f, 1});
    for (std::size_t i = 1; i < chain.size(); ++i) {
      const Node& n = nodes[static_cast<std::size_t>(chain[i])];
      const Node& p = nodes[static_cast<std::size_t>(chain[i - 1])];
      appendArc(result.path, p.pose, n.curvature, settings.stepLength * static_cast<float>(n.direction),
                settings.sampleSpacing);
    }
    Pose2 p = nodes[static_cast<std::size_t>(reached)].pose;
    for (int i = 0; i < closing.count; ++i) {
      const CurveSegment& s = closing.segments[static_cast<std::size_t>(i)];
      appendArc(result.path, p, s.curvature, s.length, settings.sampleSpacing);
      p = advance(p, s.curvature, s.length);
    }
    if (straightIn)
      appendArc(result.path, targets[closingTarget].via, 0.0f, targets[closingTarget].straight,
                settings.sampleSpacing);
    // The start point drives the way the first arc does.
    if (result.path.size() > 1) result.path[0].direction = result.path[1].direction;
    result.found = true;
    finish(result);
  }
};

PathSearch::PathSearch(const CarShape& car, const ObstacleMap& obstacles, const Pose2& startOrigin,
                       const PlanGoal& goal, const PlannerSettings& settings)
    : impl_(std::make_unique<Impl>(car, obstacles, startOrigin, goal, settings)) {}
PathSearch::PathSearch(PathSearch&&) noexcept = default;
PathSearch& PathSearch::operator=(PathSearch&&) noexcept = default;
PathSearch::~PathSearch() = default;

bool PathSearch::run(int expansions) {
  Impl& s = *impl_;
  if (s.done) return true;
  if (!s.prepared) {
    s.prepared = true;
    s.prepare();
    if (s.done) return true;
  }
  // Each pop counts, expanded or skipped as closed already, so that a slice's work stays bounded.
  for (int i = 0; i < expansions; ++i) {
    if (s.open.empty() || s.result.expansions >= s.settings.maxExpansions) {
      s.end(s.result.expansions >= s.settings.maxExpansions
                ? "no path found within " + std::to_string(s.settings.maxExpansions) + " expansions"
                : "no path leads into the bay");
      return true;
    }
    if (s.expandOne()) {
      s.buildPath();
      s.done = true;
      return true;
    }
  }
  return false;
}

bool PathSearch::done() const {
  return impl_->done;
}

int PathSearch::expansions() const {
  return impl_->result.expansions;
}

PlanResult PathSearch::take() {
  return std::move(impl_->result);
}

PlanResult planPath(const CarShape& car, const ObstacleMap& obstacles, const Pose2& startOrigin,
                    const PlanGoal& goal, const PlannerSettings& settings) {
  PathSearch search(car, obstacles, startOrigin, goal, settings);
  while (!search.run(std::numeric_limits<int>::max())) {
  }
  return search.take();
}

}  // namespace autopilot
