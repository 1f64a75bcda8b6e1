// The shortcuts of the driver's per-step work answer exactly as the plain computations they stand for.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "autopilot/Obstacles.hpp"
#include "autopilot/Tracker.hpp"

using namespace autopilot;

namespace {

// The plain forms: every obstacle tested, every point measured, the remainder always taken.
bool blockedByAny(const ObstacleMap& map, const Box2& b) {
  for (const Box2& o : map.boxes())
    if (overlaps(b, o)) return true;
  return false;
}

int nearestByEveryPoint(const std::vector<PathPoint>& path, int from, int to, glm::vec2 p, int fallback) {
  int best = fallback;
  float bestD = 1e30f;
  for (int i = from; i <= to; ++i) {
    const glm::vec2 d = path[static_cast<std::size_t>(i)].pose.position() - p;
    const float dd = d.x * d.x + d.y * d.y;
    if (dd < bestD) bestD = dd, best = i;
  }
  return best;
}

float wrapByRemainder(float a) {
  a = std::fmod(a + kPi, 2.0f * kPi);
  if (a <= 0.0f) a += 2.0f * kPi;
  return a - kPi;
}

}  // namespace

TEST(NearbyObstacles, AnswersAsTheWholeMapWhileTheCarWandersAndGathersAgainWhenItLeaves) {
  // A lot of 30 m x 30 m with some 40 boxes of all sizes and headings, and a car that wanders across
  // it, now and then jumping to somewhere else.
  std::mt19937 random(11);
  std::uniform_real_distribution<float> coordinate(-15.0f, 15.0f), size(0.3f, 5.0f), angle(-kPi, kPi),
      unit(0.0f, 1.0f);
  ObstacleMap map;
  for (int i = 0; i < 40; ++i)
    map.add({Rect{{coordinate(random), coordinate(random)},
                  {size(random) * 0.5f, size(random) * 0.5f},
                  angle(random)},
             "box"});
  const CarShape car;
  NearbyObstacles nearby(map);
  Pose2 rear{0.0f, 0.0f, 0.0f};
  int touching = 0, clear = 0, jumps = 0;
  constexpr int kSteps = 4000;
  for (int step = 0; step < kSteps; ++step) {
    if (unit(random) < 0.01f) {
      rear = {coordinate(random), coordinate(random), angle(random)}, ++jumps;
    } else {
      rear = advance(rear, (unit(random) - 0.5f) * 0.6f, 0.05f);
      if (std::abs(rear.x) > 18.0f || std::abs(rear.z) > 18.0f) rear.yaw = wrapAngle(rear.yaw + kPi);
    }
    // The look-ahead boxes and the wider one for "near", in the order the driver tests them.
    for (float margin : {0.02f, 0.02f, 0.7f}) {
      const Box2 b = car.footprintBox(rear, margin);
      const bool expected = blockedByAny(map, b);
      ASSERT_EQ(nearby.blocked(b), expected) << "step " << step << " margin " << margin;
      (expected ? touching : clear)++;
    }
  }
  EXPECT_GT(touching, 100);
  EXPECT_GT(clear, 100);
  // Gathered again for the jumps and the wandering, but far less often than once a step.
  EXPECT_GT(nearby.gatherings(), jumps);
  EXPECT_LT(nearby.gatherings(), kSteps / 5);
}

TEST(NearbyObstacles, BoxesInsideTheKeptOneAnswerAsTheWholeMap) {
  // The driver's step: the car grown by the near distance is tested keeping what it touches, then the
  // look-ahead footprints, which lie inside it, are tested against those alone.
  std::mt19937 random(23);
  std::uniform_real_distribution<float> coordinate(-12.0f, 12.0f), size(0.3f, 4.0f), angle(-kPi, kPi),
      unit(0.0f, 1.0f);
  ObstacleMap map;
  for (int i = 0; i < 40; ++i)
    map.add({Rect{{coordinate(random), coordinate(random)},
                  {size(random) * 0.5f, size(random) * 0.5f},
                  angle(random)},
             "box"});
  const CarShape car;
  NearbyObstacles nearby(map);
  constexpr float kNear = 0.7f, kTouch = 0.02f;
  int nearSteps = 0, touches = 0, nearButClear = 0, sweepClearWhileNear = 0;
  for (int step = 0; step < 3000; ++step) {
    const Pose2 rear{coordinate(random), coordinate(random), angle(random)};
    const Box2 outer = car.footprintBox(rear, kNear);
    const bool near = nearby.blockedKeeping(outer);
    ASSERT_EQ(near, blockedByAny(map, outer)) << "step " << step;
    nearSteps += near;
    const float curvature = (unit(random) - 0.5f) * 0.8f;
    const float reach = (unit(random) - 0.5f) * 0.5f;
    ASSERT_LE(kTouch + car.sweepReach(reach, curvature, kTouch) + 0.01f, kNear);
    // The whole sweep as one box halfway between: it answers as the map, and what touches a footprint
    // ahead touches it, so when it is clear the footprints ahead need no test.
    const Box2 sweep = car.footprintBox(rear, kTouch + car.sweepReach(reach, curvature, kTouch) + 0.005f);
    const bool sweepBlocked = nearby.blockedWithin(sweep);
    ASSERT_EQ(sweepBlocked, blockedByAny(map, sweep)) << "step " << step;
    sweepClearWhileNear += near && !sweepBlocked;
    for (int i = 1; i <= 3; ++i) {
      const Box2 inner =
          car.footprintBox(advance(rear, curvature, reach * static_cast<float>(i) / 3.0f), kTouch);
      const bool expected = blockedByAny(map, inner);
      ASSERT_EQ(nearby.blockedWithin(inner), expected) << "step " << step << " box " << i;
      ASSERT_TRUE(sweepBlocked || !expected) << "step " << step << " box " << i;
      touches += expected;
      nearButClear += near && !expected;
    }
  }
  EXPECT_GT(nearSteps, 100);
  EXPECT_GT(touches, 50);
  EXPECT_GT(nearButClear, 50);
  EXPECT_GT(sweepClearWhileNear, 20);
  // What is kept is the last box's alone: once the car stands far from everything, the obstacles
  // touched before are gone from it.
  const Box2 lot({0.0f, 0.0f}, {20.0f, 20.0f}, {0.0f, 1.0f});
  ASSERT_TRUE(nearby.blockedKeeping(lot));
  EXPECT_TRUE(nearby.blockedWithin(lot));
  EXPECT_FALSE(nearby.blockedKeeping(Box2({200.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f})));
  EXPECT_FALSE(nearby.blockedWithin(lot));
}

TEST(NearbyObstacles, KeepsOnlyTheObstaclesAroundTheCar) {
  ObstacleMap map;
  map.add({Rect{{0.0f, 3.0f}, {1.0f, 0.5f}, 0.0f}, "near"});
  map.add({Rect{{40.0f, 0.0f}, {1.0f, 1.0f}, 0.0f}, "far"});
  map.add({Rect{{-2.5f, 0.0f}, {0.2f, 3.0f}, 0.3f}, "beside"});
  const CarShape car;
  NearbyObstacles nearby(map, 1.0f);
  EXPECT_TRUE(nearby.blocked(car.footprintBox({0.0f, 0.0f, 0.0f}, 0.7f)));
  EXPECT_EQ(nearby.gathered(), (std::vector<std::size_t>{0, 2}));
  // Driven over to the far box: the gathering follows the car and then finds it.
  EXPECT_TRUE(nearby.blocked(car.footprintBox({40.0f, -2.0f, 0.0f}, 0.02f)));
  EXPECT_EQ(nearby.gathered(), (std::vector<std::size_t>{1}));
  EXPECT_EQ(nearby.gatherings(), 2);
}

TEST(NearestPoint, FindsTheFirstNearestPointOnEveryKindOfPath) {
  // Paths sampled as the planner samples them, that run straight, turn tightly, coil round and come
  // back over themselves, and one that stands still on a point for a while (equally near points).
  const auto sampled = [](std::vector<std::pair<float, float>> arcs) {  // (curvature, signed length)
    std::vector<PathPoint> path{{Pose2{1.0f, -2.0f, 0.4f}, 0.0f, 1}};
    for (const auto& [curvature, length] : arcs) {
      const int n = std::max(1, static_cast<int>(std::ceil(std::abs(length) / 0.05f)));
      const ArcWalk arc(path.back().pose, curvature);
      for (int i = 1; i <= n; ++i)
        path.push_back(
            {arc.at(length * static_cast<float>(i) / static_cast<float>(n)), curvature, length < 0 ? -1 : 1});
    }
    return path;
  };
  struct Case {
    const char* name;
    std::vector<PathPoint> path;
  };
  std::vector<Case> cases = {
      {"straight", sampled({{0.0f, 12.0f}})},
      {"tight circles", sampled({{0.25f, 60.0f}})},
      {"coil", sampled({{1.5f, 12.0f}, {-1.5f, 12.0f}})},
      {"back and forth", sampled({{0.2f, 6.0f}, {-0.2f, -6.0f}, {0.0f, 3.0f}, {0.1f, -5.0f}})},
      {"uneven steps",
       sampled({{0.0f, 0.07f}, {0.3f, 0.11f}, {0.0f, 4.0f}, {-0.25f, 0.5f}, {0.0f, 0.02f}, {0.1f, 6.0f}})},
  };
  std::vector<PathPoint> standing = sampled({{0.0f, 3.0f}});
  standing.insert(standing.begin() + 30, 10, standing[30]);
  cases.push_back({"standing on a point", standing});

  std::mt19937 random(5);
  std::uniform_real_distribution<float> offset(-3.0f, 3.0f), near(-0.06f, 0.06f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int count = static_cast<int>(c.path.size());
    const PathPoints points(c.path);
    std::uniform_int_distribution<int> index(0, count - 1);
    for (int trial = 0; trial < 3000; ++trial) {
      int from = index(random), to = index(random);
      if (from > to) std::swap(from, to);
      const int hint = index(random), fallback = index(random);
      // Near the path (where the driver is), far off it, and right on a point.
      const glm::vec2 on = c.path[static_cast<std::size_t>(index(random))].pose.position();
      const glm::vec2 p = trial % 3 == 0   ? on + glm::vec2(near(random), near(random))
                          : trial % 3 == 1 ? on + glm::vec2(offset(random), offset(random))
                                           : on;
      ASSERT_EQ(points.nearest(from, to, p, hint, fallback),
                nearestByEveryPoint(c.path, from, to, p, fallback))
          << "trial " << trial << " from " << from << " to " << to << " hint " << hint;
    }
  }
  // As the driver asks, step after step: the range from a few points behind the last answer to many
  // ahead, that answer as the hint, the place near it or a little off. Where the path comes back
  // within that range (the coil, the way back over itself), the points far on must still be measured.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int count = static_cast<int>(c.path.size());
    const PathPoints points(c.path);
    for (int hint = 0; hint < count; ++hint) {
      const int from = std::max(0, hint - 5), to = std::min(count - 1, hint + 80);
      for (const glm::vec2 off :
           {glm::vec2(0.0f), glm::vec2(0.03f, -0.02f), glm::vec2(-0.3f, 0.25f), glm::vec2(1.2f, 0.9f)}) {
        const glm::vec2 p = c.path[static_cast<std::size_t>(hint)].pose.position() + off;
        ASSERT_EQ(points.nearest(from, to, p, hint, hint), nearestByEveryPoint(c.path, from, to, p, hint))
            << "hint " << hint << " off " << off.x << ", " << off.y;
      }
    }
  }
  // An empty range and a point too far for any answer leave the fallback.
  const PathPoints points(cases.front().path);
  EXPECT_EQ(points.nearest(10, 9, {0.0f, 0.0f}, 10, 7), 7);
  EXPECT_EQ(points.nearest(0, 20, {3e15f, 0.0f}, 5, 7), 7);
}

TEST(WrapAngle, GivesTheRemainderExactly) {
  std::vector<float> angles = {0.0f,        -0.0f,      kPi,         -kPi,   2.0f * kPi,
                               -2.0f * kPi, 3.0f * kPi, -3.0f * kPi, 100.0f, -1234.5f};
  for (float a : {kPi, -kPi, 2.0f * kPi, -2.0f * kPi, 0.0f}) {
    float below = a, above = a;
    for (int i = 0; i < 4; ++i) {
      below = std::nextafter(below, -std::numeric_limits<float>::infinity());
      above = std::nextafter(above, std::numeric_limits<float>::infinity());
      angles.push_back(below), angles.push_back(above);
    }
  }
  std::mt19937 random(3);
  std::uniform_real_distribution<float> wide(-20.0f, 20.0f);
  for (int i = 0; i < 100000; ++i) angles.push_back(wide(random));
  for (float a : angles) {
    const float got = wrapAngle(a), expected = wrapByRemainder(a);
    ASSERT_EQ(std::signbit(got), std::signbit(expected)) << a;
    ASSERT_EQ(got, expected) << a;
  }
}

TEST(TangentBound, StaysAtOrAboveTheTangentsQuotientUpToOneRadianAndGivesUpBeyond) {
  // Every float angle near 0 (where the cubic's room is smallest), near 1, and a dense sweep between,
  // divided as the driver divides it by wheelbases short and long.
  std::vector<float> angles;
  for (float a = 1e-30f; a < 1e-2f; a *= 1.01f) angles.push_back(a);
  float nearOne = 1.0f;
  for (int i = 0; i < 2000; ++i) angles.push_back(nearOne = std::nextafter(nearOne, 0.0f));
  for (int i = 0; i <= 200000; ++i) angles.push_back(static_cast<float>(i) / 200000.0f);
  angles.push_back(std::numeric_limits<float>::denorm_min());
  for (const float wheelbase : {0.5f, 2.5f, 7.0f}) {
    for (const float a : angles) {
      for (const float x : {a, -a}) {
        const float bound = tangentBound(x) / wheelbase;
        ASSERT_GE(bound, std::abs(std::tan(x) / wheelbase)) << x << " over " << wheelbase;
      }
    }
  }
  for (const float x : {std::nextafter(1.0f, 2.0f), -1.5f, 40.0f, std::numeric_limits<float>::quiet_NaN(),
                        std::numeric_limits<float>::infinity()})
    EXPECT_EQ(tangentBound(x), std::numeric_limits<float>::infinity()) << x;
}
