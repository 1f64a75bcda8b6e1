#include "autopilot/Planner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <queue>
#include <random>

#include <glm/geometric.hpp>

#include "autopilot/CoarseToFine.hpp"
#include "autopilot/ObstacleBuckets.hpp"
#include "autopilot/ReedsShepp.hpp"

using namespace autopilot;

namespace {

Obstacle box(glm::vec2 centre, glm::vec2 size, float yawDegrees = 0.0f, std::string name = "box") {
  return Obstacle{Rect{centre, size * 0.5f, radians(yawDegrees)}, std::move(name)};
}

float distance(const Pose2& a, const Pose2& b) {
  return glm::length(a.position() - b.position());
}

bool sameBits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every pose of the path keeps the margin, and consecutive points are close (no jumps).
void expectClearAndContinuous(const CarShape& car, const ObstacleMap& map, const PlanResult& plan,
                              float margin) {
  ASSERT_TRUE(plan.found) << plan.reason;
  for (std::size_t i = 0; i < plan.path.size(); ++i) {
    ASSERT_FALSE(map.blocked(car.footprint(plan.path[i].pose, margin))) << "point " << i;
    if (i > 0) {
      ASSERT_LT(distance(plan.path[i].pose, plan.path[i - 1].pose), 0.08f) << "point " << i;
      ASSERT_LT(std::abs(wrapAngle(plan.path[i].pose.yaw - plan.path[i - 1].pose.yaw)), 0.05f)
          << "point " << i;
    }
  }
}

// The car's origin at the end of the path, and whether it ends where (or turned round from where) asked.
Pose2 endOrigin(const CarShape& car, const PlanResult& plan) {
  return car.originOf(plan.path.back().pose);
}

}  // namespace

TEST(ReedsShepp, EveryCandidateEndsOnTheGoalAndTheShortestIsNoLongerThanAnyOther) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-12.0f, 12.0f), angle(-kPi, kPi);
  const float radius = 4.7f;
  int families = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const Pose2 from{coordinate(random), coordinate(random), angle(random)};
    const Pose2 to{coordinate(random), coordinate(random), angle(random)};
    const auto paths = reedsSheppPaths(from, to, radius);
    ASSERT_FALSE(paths.empty());
    families += static_cast<int>(paths.size());
    for (const CurvePath& p : paths) {
      const Pose2 end = poseAlong(from, p, p.length());
      ASSERT_LT(distance(end, to), 1e-3f) << "trial " << trial;
      ASSERT_LT(std::abs(wrapAngle(end.yaw - to.yaw)), 1e-3f) << "trial " << trial;
      for (int i = 0; i < p.count; ++i)
        ASSERT_TRUE(p.segments[static_cast<std::size_t>(i)].curvature == 0.0f ||
                    std::abs(std::abs(p.segments[static_cast<std::size_t>(i)].curvature) - 1.0f / radius) <
                        1e-5f);
    }
    for (std::size_t i = 1; i < paths.size(); ++i)
      ASSERT_LE(paths[i - 1].length(), paths[i].length()) << "trial " << trial << ": shortest first";
    EXPECT_GE(paths.front().length(), distance(from, to) - 1e-3f) << "never shorter than the straight line";
    const float shortest = reedsSheppDistance(from, to, radius);
    EXPECT_FLOAT_EQ(shortest, paths.front().length());
    // Stopped at a candidate that is enough, it still tells "no longer than that" exactly, and it
    // answers the shortest length itself otherwise.
    for (const float enough :
         {shortest * 0.5f, std::nextafter(shortest, 0.0f), shortest, shortest * 1.5f, shortest * 4.0f}) {
      const float answer = reedsSheppDistance(from, to, radius, enough);
      ASSERT_EQ(answer <= enough, shortest <= enough) << "trial " << trial << " enough " << enough;
      if (answer > enough) {
        ASSERT_EQ(answer, shortest) << "trial " << trial;
      }
      ASSERT_GE(answer, shortest);
    }
  }
  EXPECT_GT(families, 400 * 4) << "several families answer a typical query";
}

// The length alone is searched with candidates ruled out early by bounds on their lengths: on a close
// lattice of goals round the start (where several families come near each other) it must still be the
// length of the first of all the candidates.
TEST(ReedsShepp, TheShortestLengthIsTheFirstCandidatesOnALatticeOfNearGoals) {
  const float radius = 4.7f;
  for (float x = -9.0f; x <= 9.0f; x += 0.75f)
    for (float z = -9.0f; z <= 9.0f; z += 0.75f)
      for (int a = -8; a < 8; ++a) {
        const Pose2 from{0.3f, -0.2f, 0.1f}, to{x, z, kPi * static_cast<float>(a) / 8.0f};
        const auto paths = reedsSheppPaths(from, to, radius);
        ASSERT_FALSE(paths.empty());
        ASSERT_FLOAT_EQ(reedsSheppDistance(from, to, radius), paths.front().length())
            << "goal " << x << ", " << z << ", " << a;
      }
}

// The closing curves ask for the few shortest only, and formulas that could not make that list stop
// early: the list must be the start of the whole one, path for path and bit for bit, also where
// candidates of equal or nearly equal lengths compete for the last places (the lattice of near goals,
// a goal straight ahead, a goal turned round on the spot).
TEST(ReedsShepp, TheFewShortestAreTheStartOfTheWholeList) {
  const float radius = 4.7f;
  const auto same = [](const CurvePath& a, const CurvePath& b) {
    if (a.count != b.count) return false;
    for (std::size_t i = 0; i < static_cast<std::size_t>(a.count); ++i)
      if (!sameBits(a.segments[i].length, b.segments[i].length) ||
          !sameBits(a.segments[i].curvature, b.segments[i].curvature))
        return false;
    return true;
  };
  std::vector<std::pair<Pose2, Pose2>> queries{
      {{0, 0, 0}, {6, 0, 0}}, {{0, 0, 0}, {0, 0, kPi}}, {{1, 2, 0.5f}, {1, 2, 0.5f}}};
  for (float x = -9.0f; x <= 9.0f; x += 1.5f)
    for (float z = -9.0f; z <= 9.0f; z += 1.5f)
      for (int a = -4; a < 4; ++a)
        queries.push_back({{0.3f, -0.2f, 0.1f}, {x, z, kPi * static_cast<float>(a) / 4.0f}});
  for (const auto& [from, to] : queries) {
    const auto all = reedsSheppPaths(from, to, radius);
    for (const std::size_t most : {std::size_t{1}, std::size_t{3}, std::size_t{8}, std::size_t{100}}) {
      const auto few = reedsSheppPaths(from, to, radius, most);
      ASSERT_EQ(few.size(), std::min(most, all.size()))
          << to.x << ", " << to.z << ", " << to.yaw << " most " << most;
      for (std::size_t i = 0; i < few.size(); ++i)
        ASSERT_TRUE(same(few[i], all[i]))
            << to.x << ", " << to.z << ", " << to.yaw << " most " << most << " #" << i;
    }
  }
  EXPECT_TRUE(reedsSheppPaths({0, 0, 0}, {5, 1, 0}, radius, 0).empty());
}

TEST(ReedsShepp, KnownShortestPaths) {
  const float r = 5.0f;
  // Straight ahead and straight back: one segment of the distance.
  EXPECT_NEAR(reedsSheppDistance({0, 0, 0}, {0, 10, 0}, r), 10.0f, 1e-4f);
  EXPECT_NEAR(reedsSheppDistance({0, 0, 0}, {0, -6, 0}, r), 6.0f, 1e-4f);
  const auto back = reedsSheppPaths({0, 0, 0}, {0, -6, 0}, r).front();
  EXPECT_LT(back.segments[0].length, 0.0f) << "the shortest way to a pose behind is to reverse";
  // A quarter circle to the right: the yaw rises by 90 degrees.
  EXPECT_NEAR(reedsSheppDistance({0, 0, 0}, {r, r, kPi / 2}, r), r * kPi / 2, 1e-3f);
}

struct PlannerCase {
  const char* name;
  Pose2 start;
  Pose2 bay;
  std::vector<Obstacle> obstacles;
  std::optional<bool> expectReverse;  // some of the path is driven backward
};

TEST(Planner, FindsClearPathsIntoTheBay) {
  // A bay of 2.6 m x 5 m at the given pose, with parked cars on either side and a wall at its back end.
  const auto bayWithNeighbours = [](Pose2 bay) {
    std::vector<Obstacle> out;
    const glm::vec2 h = headingVector(bay.yaw), s = sideVector(bay.yaw);
    for (float side : {-1.0f, 1.0f})
      out.push_back(box(bay.position() + s * side * 2.6f, {1.8f, 4.0f}, degrees(bay.yaw), "car"));
    out.push_back(box(bay.position() + h * 2.9f, {8.0f, 0.3f}, degrees(bay.yaw), "wall"));
    return out;
  };
  const std::vector<PlannerCase> cases = {
      {"straight ahead", {0, 0, 0}, {0, 15, 0}, bayWithNeighbours({0, 15, 0}), false},
      {"behind the car", {0, 0, 0}, {0, -10, kPi}, bayWithNeighbours({0, -10, kPi}), true},
      {"angled bay at 45 degrees",
       {-8, 0, 0},
       {4, 12, radians(45)},
       bayWithNeighbours({4, 12, radians(45)}),
       std::nullopt},
      {"angled bay at 135 degrees",
       {-8, 0, 0},
       {4, 12, radians(135)},
       bayWithNeighbours({4, 12, radians(135)}),
       std::nullopt},
      {"bay across the aisle",
       {0, 0, 0},
       {6, 8, radians(90)},
       bayWithNeighbours({6, 8, radians(90)}),
       std::nullopt},
  };
  const CarShape car;
  for (const PlannerCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ObstacleMap map(c.obstacles);
    const PlanResult plan = planPath(car, map, c.start, {c.bay, true});
    expectClearAndContinuous(car, map, plan, 0.1f);
    const Pose2 end = endOrigin(car, plan);
    EXPECT_LT(distance(end, c.bay), 0.05f);
    const float axis = std::abs(wrapAngle(end.yaw - c.bay.yaw));
    EXPECT_TRUE(axis < 0.02f || axis > kPi - 0.02f) << "lined up with the bay either way round";
    EXPECT_LT(distance(car.originOf(plan.path.front().pose), c.start), 1e-4f)
        << "starts where the car stands";
    const bool reverses = std::ranges::any_of(plan.path, [](const PathPoint& p) { return p.direction < 0; });
    if (c.expectReverse) {
      EXPECT_EQ(reverses, *c.expectReverse) << "straight ahead forward, straight behind backward";
    }
    // Curvature never exceeds what the car is planned to steer.
    for (const PathPoint& p : plan.path) ASSERT_LE(std::abs(p.curvature), car.maxCurvature() + 1e-5f);
  }
}

TEST(Planner, BacksIntoABayThatCanOnlyBeEnteredBehindTheCar) {
  // A dead-end aisle 5.5 m wide, the car at its closed end facing it; the bay opens off the aisle
  // behind the car: the car has to reverse out and turn in, or turn round in several moves.
  std::vector<Obstacle> walls = {
      box({-2.75f, 0}, {0.3f, 30}, 0, "left wall"),    box({2.75f + 5.2f, 0}, {0.3f, 30}, 0, "right wall"),
      box({0, 14}, {5.5f, 0.3f}, 0, "end wall"),       box({4.1f, 4.0f}, {2.7f, 0.3f}, 0, "bay side"),
      box({4.1f, -0.8f}, {2.7f, 0.3f}, 0, "bay side"), box({2.75f + 1.35f, 10}, {2.7f, 12}, 0, "block"),
      box({2.75f + 1.35f, -8}, {2.7f, 14}, 0, "block")};
  const ObstacleMap map(walls);
  const CarShape car;
  const PlanResult plan = planPath(car, map, {0, 10, 0}, {{4.4f, 1.6f, radians(90)}, true});
  expectClearAndContinuous(car, map, plan, 0.1f);
  EXPECT_GE(plan.cusps, 1);
}

TEST(Planner, ReportsABayWalledInAndABayTooSmall) {
  const CarShape car;
  const Pose2 bay{0, 12, 0};
  const ObstacleMap walledIn({box({0, 14.8f}, {3.4f, 0.3f}), box({0, 9.2f}, {3.4f, 0.3f}),
                              box({-1.6f, 12}, {0.3f, 5.8f}), box({1.6f, 12}, {0.3f, 5.8f})});
  PlannerSettings quick;
  quick.maxExpansions = 20000;
  const PlanResult closed = planPath(car, walledIn, {0, 0, 0}, {bay, true}, quick);
  EXPECT_FALSE(closed.found);
  EXPECT_EQ(closed.reason, "no path leads into the bay");
  EXPECT_TRUE(closed.path.empty());

  const ObstacleMap tooSmall({box({-1.05f, 12}, {0.3f, 5}), box({1.05f, 12}, {0.3f, 5})});
  const PlanResult narrow = planPath(car, tooSmall, {0, 0, 0}, {bay, true}, quick);
  EXPECT_FALSE(narrow.found);
  EXPECT_EQ(narrow.reason, "the bay has no room for the car");
}

TEST(Planner, SamePlanTwice) {
  const CarShape car;
  const ObstacleMap map({box({2, 6}, {1.0f, 1.0f}), box({-2, 9}, {1.0f, 1.0f}), box({0, 18}, {6, 0.3f})});
  const PlanResult a = planPath(car, map, {0, 0, 0}, {{3, 14, radians(45)}, true});
  const PlanResult b = planPath(car, map, {0, 0, 0}, {{3, 14, radians(45)}, true});
  ASSERT_TRUE(a.found);
  ASSERT_EQ(a.path.size(), b.path.size());
  for (std::size_t i = 0; i < a.path.size(); ++i) {
    EXPECT_EQ(a.path[i].pose.x, b.path[i].pose.x);
    EXPECT_EQ(a.path[i].pose.z, b.path[i].pose.z);
    EXPECT_EQ(a.path[i].direction, b.path[i].direction);
  }
}

// However the search is cut into slices, it ends with the whole search's result, to the bit, and in
// the slice its step count says.
TEST(Planner, ASearchInSlicesEndsWithTheWholeSearchsPlan) {
  const CarShape car;
  // A wall across the way to the bay: the car has to go round it.
  const ObstacleMap map({box({0, 7}, {6, 0.3f}), box({0, 18.5f}, {6, 0.3f})});
  const Pose2 start{0, 0, 0};
  const PlanGoal goal{{0, 14, 0}, true};
  PlannerSettings settings;
  settings.analyticEvery = 50;  // closing curves seldom tried: a search of many steps
  const PlanResult whole = planPath(car, map, start, goal, settings);
  ASSERT_TRUE(whole.found);
  ASSERT_GT(whole.expansions, 20) << "a search long enough to cut";
  for (const int slice : {1, 7, 250}) {
    SCOPED_TRACE("slice of " + std::to_string(slice));
    PathSearch search(car, map, start, goal, settings);
    int slices = 0;
    while (!search.run(slice)) {
      ++slices;
      EXPECT_LE(search.expansions(), slices * slice);
      ASSERT_LT(slices, 1000000);
    }
    EXPECT_TRUE(search.done());
    const PlanResult sliced = search.take();
    EXPECT_EQ(sliced.expansions, whole.expansions);
    EXPECT_GE((slices + 1) * slice, whole.expansions) << "no slice did more than its steps";
    ASSERT_EQ(sliced.path.size(), whole.path.size());
    for (std::size_t i = 0; i < whole.path.size(); ++i) {
      EXPECT_EQ(sliced.path[i].pose.x, whole.path[i].pose.x);
      EXPECT_EQ(sliced.path[i].pose.z, whole.path[i].pose.z);
      EXPECT_EQ(sliced.path[i].pose.yaw, whole.path[i].pose.yaw);
      EXPECT_EQ(sliced.path[i].direction, whole.path[i].direction);
    }
  }
  // A bay walled in ends in slices too, with the same reason.
  const ObstacleMap walledIn({box({0, 14.8f}, {3.4f, 0.3f}), box({0, 9.2f}, {3.4f, 0.3f}),
                              box({-1.6f, 12}, {0.3f, 5.8f}), box({1.6f, 12}, {0.3f, 5.8f})});
  PathSearch closed(car, walledIn, {0, 0, 0}, {{0, 12, 0}, true});
  while (!closed.run(5)) {
  }
  const PlanResult none = closed.take();
  EXPECT_FALSE(none.found);
  EXPECT_EQ(none.reason, "no path leads into the bay");
}

namespace {

// The grid's distances worked out the plain way, as a check on the fast one: a heap, bounds tests, a
// separate table of blocked cells.
std::vector<float> referenceDistances(const ObstacleMap& map, glm::vec2 lo, glm::vec2 hi,
                                      const std::vector<Pose2>& goals, float cell, float grow) {
  const int nx = std::max(1, static_cast<int>(std::ceil((hi.x - lo.x) / cell)));
  const int nz = std::max(1, static_cast<int>(std::ceil((hi.y - lo.y) / cell)));
  const auto at = [&](int x, int z) {
    return static_cast<std::size_t>(z) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(x);
  };
  const auto cellOf = [&](float v, float origin) {
    return static_cast<int>(std::floor((v - origin) / cell));
  };
  std::vector<char> blocked(static_cast<std::size_t>(nx * nz), 0);
  for (const Obstacle& o : map.obstacles()) {
    Rect grown = o.footprint;
    grown.half += glm::vec2(grow);
    for (int z = 0; z < nz; ++z)
      for (int x = 0; x < nx; ++x)
        if (contains(grown, lo + glm::vec2((static_cast<float>(x) + 0.5f) * cell,
                                           (static_cast<float>(z) + 0.5f) * cell)))
          blocked[at(x, z)] = 1;
  }
  std::vector<float> dist(blocked.size(), std::numeric_limits<float>::infinity());
  using Item = std::pair<float, std::size_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  for (const Pose2& g : goals) {
    const std::size_t i =
        at(std::clamp(cellOf(g.x, lo.x), 0, nx - 1), std::clamp(cellOf(g.z, lo.y), 0, nz - 1));
    dist[i] = 0.0f;
    open.push({0.0f, i});
  }
  while (!open.empty()) {
    const auto [d, i] = open.top();
    open.pop();
    if (d > dist[i]) continue;
    const int x = static_cast<int>(i % static_cast<std::size_t>(nx)),
              z = static_cast<int>(i / static_cast<std::size_t>(nx));
    for (int dz = -1; dz <= 1; ++dz)
      for (int dx = -1; dx <= 1; ++dx) {
        const int X = x + dx, Z = z + dz;
        if ((dx == 0 && dz == 0) || X < 0 || Z < 0 || X >= nx || Z >= nz || blocked[at(X, Z)]) continue;
        const float nd = d + cell * (dx == 0 || dz == 0 ? 1.0f : 1.41421356f);
        if (nd < dist[at(X, Z)]) {
          dist[at(X, Z)] = nd;
          open.push({nd, at(X, Z)});
        }
      }
  }
  return dist;
}

}  // namespace

TEST(GridDistances, MatchTheHeapSearchBitForBit) {
  // Random yards of boxes, goals in the open, inside a box and outside the grid, boxes over the edge;
  // the search aimed at a free cell, at a blocked one and at a point outside the grid.
  std::mt19937 random(11);
  std::uniform_real_distribution<float> coordinate(-9.0f, 9.0f), size(0.3f, 5.0f), angle(-180.0f, 180.0f);
  const glm::vec2 lo{-8.3f, -6.1f}, hi{7.9f, 8.4f};
  for (int trial = 0; trial < 12; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<Obstacle> boxes;
    for (int i = 0; i < 10; ++i)
      boxes.push_back(
          box({coordinate(random), coordinate(random)}, {size(random), size(random)}, angle(random)));
    const ObstacleMap map(boxes);
    const float cell = trial % 2 ? 0.25f : 0.3f, grow = 0.4f;
    Pose2 open{coordinate(random), coordinate(random), 0.0f};
    while (map.blocked(Rect{open.position(), glm::vec2(grow + cell), 0.0f}))
      open = {coordinate(random), coordinate(random), 0.0f};
    std::vector<Pose2> goals{open};
    if (trial % 3 == 1) goals.push_back({boxes[0].footprint.centre.x, boxes[0].footprint.centre.y, 0.0f});
    if (trial % 3 == 2) goals.push_back({hi.x + 4.0f, lo.y - 2.0f, 0.0f});
    const glm::vec2 aim = trial % 4 == 3   ? boxes[1].footprint.centre
                          : trial % 4 == 2 ? glm::vec2(lo.x - 3.0f, hi.y + 1.0f)
                                           : glm::vec2(coordinate(random), coordinate(random));
    GridDistances grid(map, lo, hi, goals, cell, grow, aim);
    const std::vector<float> expected = referenceDistances(map, lo, hi, goals, cell, grow);
    // The aim asked first, as the planner does; then the reachable cells nearest first (each question
    // takes the search a little farther) or in a random order, then the cut-off ones.
    const int aimX = static_cast<int>(std::floor((aim.x - lo.x) / cell)),
              aimZ = static_cast<int>(std::floor((aim.y - lo.y) / cell));
    if (aimX >= 0 && aimZ >= 0 && aimX < grid.columns() && aimZ < grid.rows())
      EXPECT_TRUE(sameBits(grid.at(aim), expected[static_cast<std::size_t>(aimZ * grid.columns() + aimX)]));
    else
      EXPECT_FALSE(std::isfinite(grid.at(aim)));
    std::vector<int> order(static_cast<std::size_t>(grid.columns() * grid.rows()));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), random);
    const auto distanceOf = [&](int i) { return expected[static_cast<std::size_t>(i)]; };
    if (trial % 2 == 0)
      std::ranges::stable_sort(order, {}, distanceOf);
    else
      std::ranges::stable_partition(order, [&](int i) { return std::isfinite(distanceOf(i)); });
    int reached = 0, cutOff = 0;
    for (const int i : order) {
      const int x = i % grid.columns(), z = i / grid.columns();
      const float want = expected[static_cast<std::size_t>(i)];
      const float got = grid.distance(x, z);
      ASSERT_TRUE(sameBits(got, want)) << "cell " << x << ", " << z << ": " << got << " against " << want;
      ++(std::isfinite(want) ? reached : cutOff);
    }
    EXPECT_GT(reached, 100);
    EXPECT_GT(cutOff, 10) << "the boxes block cells";
    // Asked again (the search finished by now), the same answers.
    for (const int i : {order.front(), order.back()})
      EXPECT_TRUE(sameBits(grid.distance(i % grid.columns(), i / grid.columns()),
                           expected[static_cast<std::size_t>(i)]));
    // A point reads its cell; outside the grid nothing is reachable.
    EXPECT_TRUE(sameBits(grid.at(lo + glm::vec2(3.3f * cell, 5.6f * cell)), grid.distance(3, 5)));
    EXPECT_FALSE(std::isfinite(grid.at(lo - glm::vec2(0.01f, 0.0f))));
    EXPECT_FALSE(std::isfinite(grid.at({lo.x + 1.0f, hi.y + 0.5f})));
  }
}

TEST(GridDistances, AnAimedSearchSettlesFarCellsAtTheirFinalDistances) {
  // A long yard far from the origin with a slalom of walls, the goal at one end and the aim at the
  // other: distances of a hundred metres and more, where every addition rounds, and walks that must
  // turn round the walls away from the aim. Each cell is asked only after the aim, once, in a shuffled
  // order: a cell settled too early would keep a sum the reference beats.
  const glm::vec2 lo{1000.0f, -300.0f}, hi{1130.0f, -292.0f};
  std::vector<Obstacle> walls;
  for (int i = 1; i < 12; ++i)
    walls.push_back(box({lo.x + 10.0f * static_cast<float>(i), i % 2 ? -297.5f : -294.5f}, {0.6f, 6.0f},
                        i % 3 ? 0.0f : 20.0f));
  const ObstacleMap map(walls);
  const float cell = 0.25f, grow = 0.3f;
  const std::vector<Pose2> goals{{lo.x + 1.0f, -296.0f, 0.0f}, {lo.x + 1.3f, -293.0f, 0.0f}};
  const glm::vec2 aim{hi.x - 1.0f, -296.0f};
  GridDistances grid(map, lo, hi, goals, cell, grow, aim);
  const std::vector<float> expected = referenceDistances(map, lo, hi, goals, cell, grow);
  ASSERT_GT(grid.at(aim), 130.0f);
  std::vector<int> order(expected.size());
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937(3));
  int blocked = 0;
  for (const int i : order) {
    const float want = expected[static_cast<std::size_t>(i)];
    const float got = grid.distance(i % grid.columns(), i / grid.columns());
    ASSERT_TRUE(sameBits(got, want)) << "cell " << i % grid.columns() << ", " << i / grid.columns() << ": "
                                     << got << " against " << want;
    blocked += std::isfinite(want) ? 0 : 1;
  }
  EXPECT_GT(blocked, 100) << "the walls block cells";
}

TEST(GridDistances, CellsRoundTheAimAskedAfterItSettleAtTheirFinalDistances) {
  // The planner asks about its start first, then about the cells its first steps reach, a few cells
  // round it and mostly farther from the goals: the search turns toward each such cell, its waiting
  // cells keyed anew. Random yards with the goal across them; the cells round the aim asked farthest
  // first (those the search left open), then every cell.
  std::mt19937 random(5);
  std::uniform_real_distribution<float> coordinate(-7.0f, 7.0f), size(0.3f, 4.0f), angle(-180.0f, 180.0f);
  const glm::vec2 lo{-8.0f, -8.0f}, hi{8.0f, 8.0f};
  const float cell = 0.25f, grow = 0.3f;
  for (int trial = 0; trial < 8; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<Obstacle> boxes;
    for (int i = 0; i < 8; ++i)
      boxes.push_back(
          box({coordinate(random), coordinate(random)}, {size(random), size(random)}, angle(random)));
    const ObstacleMap map(boxes);
    const std::vector<Pose2> goals{{-7.5f, -7.5f + 1.5f * static_cast<float>(trial), 0.0f}};
    const glm::vec2 aim{3.0f + 0.3f * static_cast<float>(trial), 2.0f};
    GridDistances grid(map, lo, hi, goals, cell, grow, aim);
    const std::vector<float> expected = referenceDistances(map, lo, hi, goals, cell, grow);
    const auto check = [&](int x, int z) {
      const float want = expected[static_cast<std::size_t>(z * grid.columns() + x)];
      const float got = grid.distance(x, z);
      ASSERT_TRUE(sameBits(got, want)) << "cell " << x << ", " << z << ": " << got << " against " << want;
    };
    const int ax = static_cast<int>(std::floor((aim.x - lo.x) / cell)),
              az = static_cast<int>(std::floor((aim.y - lo.y) / cell));
    check(ax, az);
    std::vector<std::pair<int, int>> near;
    for (int dz = -4; dz <= 4; ++dz)
      for (int dx = -4; dx <= 4; ++dx) near.push_back({ax + dx, az + dz});
    std::ranges::stable_sort(near, std::greater<>{}, [&](const std::pair<int, int>& c) {
      const float d = expected[static_cast<std::size_t>(c.second * grid.columns() + c.first)];
      return std::isfinite(d) ? d : -1.0f;
    });
    for (const auto& [x, z] : near) check(x, z);
    for (int z = 0; z < grid.rows(); ++z)
      for (int x = 0; x < grid.columns(); ++x) check(x, z);
  }
}

TEST(ObstacleBuckets, AnswerAsTheWholeMap) {
  // Boxes of every size and heading all over a yard and past its edges, many of them grazing an
  // obstacle (where a bucket that left out an obstacle in reach would answer wrong), some wider than
  // the reach and some centred outside the buckets (answered by the whole map), one NaN.
  std::mt19937 random(17);
  std::uniform_real_distribution<float> coordinate(-14.0f, 14.0f), size(0.2f, 6.0f), angle(-kPi, kPi),
      half(0.1f, 2.4f);
  std::vector<Obstacle> boxes;
  for (int i = 0; i < 25; ++i)
    boxes.push_back(
        box({coordinate(random), coordinate(random)}, {size(random), size(random)}, degrees(angle(random))));
  const ObstacleMap map(boxes);
  const float reach = 2.9f;
  const ObstacleBuckets buckets(map, {-10.0f, -9.0f}, {11.0f, 10.5f}, reach);
  int blocked = 0, grazing = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    const Box2 b({coordinate(random), coordinate(random)}, {half(random), half(random)},
                 headingVector(angle(random)));
    const bool expected = map.blocked(b);
    ASSERT_EQ(buckets.blocked(b), expected) << "trial " << trial;
    blocked += expected ? 1 : 0;
    // Just clear of everything, by a hair's breadth: the box grown by a centimetre touches.
    const Box2 grown(b.centre, b.half + glm::vec2(0.01f), b.heading);
    if (!expected && map.blocked(grown)) {
      ++grazing;
      ASSERT_TRUE(buckets.blocked(grown)) << "trial " << trial;
    }
  }
  EXPECT_GT(blocked, 2000);
  EXPECT_GT(grazing, 20);
  const Box2 nan({std::nanf(""), 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f});
  EXPECT_EQ(buckets.blocked(nan), map.blocked(nan));
}

// The planner keeps footprints inside its bounds with the extents along the world's axes written
// without the products by 1 and 0: they must be extentAlong()'s floats to the bit, for headings of
// every kind (exact quarter turns, where a sine or cosine is 0 or -0, included) and NaN for a NaN yaw.
// A closing curve is clear only when every pose is: the coarse-to-fine order must visit each pose once
// (one left out would let a blocked curve through), the lead first and the end pose last, and stop at
// the first that is blocked.
TEST(CoarseToFine, VisitsEachPoseOnceLeadFirstEndLastAndStopsAtTheFirstHit) {
  for (int count = 0; count <= 300; ++count)
    for (const int lead : {0, 1, 8, 299, 400}) {
      std::vector<int> seen;
      EXPECT_FALSE(anyCoarseToFine(count, lead, [&](int k) {
        seen.push_back(k);
        return false;
      }));
      ASSERT_EQ(seen.size(), static_cast<std::size_t>(count)) << "count " << count << " lead " << lead;
      if (count == 0) continue;
      EXPECT_EQ(seen.back(), 0);
      if (lead > 0 && lead < count) {
        EXPECT_EQ(seen.front(), lead);
      }
      std::vector<int> sorted = seen;
      std::sort(sorted.begin(), sorted.end());
      std::vector<int> every(static_cast<std::size_t>(count));
      std::iota(every.begin(), every.end(), 0);
      ASSERT_EQ(sorted, every) << "count " << count << " lead " << lead;
      // Any one pose blocked is found, and nothing is tested after it.
      for (const int hit : {0, count / 3, count - 1}) {
        int after = -1;
        EXPECT_TRUE(anyCoarseToFine(count, lead, [&](int k) {
          if (after >= 0) ++after;
          if (k == hit) after = 0;
          return k == hit;
        }));
        EXPECT_EQ(after, 0);
      }
    }
  // Coarse first: after the lead, the first tests of a long curve are spread over all of it.
  std::vector<int> first;
  anyCoarseToFine(300, 8, [&](int k) {
    first.push_back(k);
    return first.size() == 4;
  });
  EXPECT_EQ(first, (std::vector<int>{8, 256, 128, 64}));
}

TEST(Geometry, TheExtentsAlongTheAxesAreTheGeneralOnesToTheBit) {
  std::mt19937 random(23);
  std::uniform_real_distribution<float> angle(-8.0f, 8.0f), half(0.0f, 3.0f);
  const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
  std::vector<float> yaws{0.0f, -0.0f, kPi / 2, -kPi / 2, kPi, -kPi};
  for (int i = 0; i < 2000; ++i) yaws.push_back(angle(random));
  for (const float yaw : yaws) {
    const Box2 b({1.5f, -2.0f}, {half(random), half(random)}, headingVector(yaw));
    ASSERT_EQ(bits(b.extentAlongX()), bits(b.extentAlong({1.0f, 0.0f}))) << "yaw " << yaw;
    ASSERT_EQ(bits(b.extentAlongZ()), bits(b.extentAlong({0.0f, 1.0f}))) << "yaw " << yaw;
  }
  const Box2 nan({0.0f, 0.0f}, {1.0f, 2.0f}, headingVector(std::nanf("")));
  EXPECT_TRUE(std::isnan(nan.extentAlongX()) && std::isnan(nan.extentAlongZ()));
}

TEST(Geometry, ABoxHoldsThePointsItsRectangleHolds) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f), size(0.1f, 4.0f), angle(-kPi, kPi);
  int inside = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    const Rect r{{coordinate(random), coordinate(random)}, {size(random), size(random)}, angle(random)};
    const glm::vec2 p{coordinate(random), coordinate(random)};
    ASSERT_EQ(contains(Box2(r), p), contains(r, p)) << "trial " << trial;
    inside += contains(r, p) ? 1 : 0;
  }
  EXPECT_GT(inside, 200);
  EXPECT_LT(inside, 1800);
}

TEST(CarShape, TheSweptFootprintsStayInsideTheStartGrownByTheSweepReach) {
  const CarShape car;
  const auto corners = [](const Box2& b) {
    std::array<glm::vec2, 4> out;
    for (int i = 0; i < 4; ++i)
      out[static_cast<std::size_t>(i)] =
          b.centre + b.side * (i & 1 ? b.half.x : -b.half.x) + b.heading * (i & 2 ? b.half.y : -b.half.y);
    return out;
  };
  // The farthest a corner gets from the start footprint grown by `extra`, over poses along the arc.
  const auto worstOutside = [&](const Pose2& start, float curvature, float distance, float margin,
                                float extra) {
    const Box2 outer = car.footprintBox(start, margin + extra);
    const ArcWalk arc(start, curvature);
    float worst = -1e9f;
    for (int k = 0; k <= 50; ++k) {
      for (const glm::vec2& c :
           corners(car.footprintBox(arc.at(distance * static_cast<float>(k) / 50.0f), margin))) {
        const glm::vec2 d = c - outer.centre;
        worst = std::max({worst, std::abs(glm::dot(d, outer.side)) - outer.half.x,
                          std::abs(glm::dot(d, outer.heading)) - outer.half.y});
      }
    }
    return worst;
  };
  const struct {
    float curvature, distance, margin;
  } cases[] = {{0.0f, 0.3f, 0.02f},  {0.26f, 0.3f, 0.02f}, {-0.26f, -0.3f, 0.02f},
               {0.26f, -0.3f, 0.1f}, {0.5f, 1.0f, 0.0f},   {-1.0f, 2.0f, 0.3f}};
  const Pose2 start{3.0f, -2.0f, radians(37.0f)};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "curvature " << c.curvature << ", distance " << c.distance);
    EXPECT_LE(worstOutside(start, c.curvature, c.distance, c.margin,
                           car.sweepReach(c.distance, c.curvature, c.margin)),
              1e-5f);
    // On a bend the turn counts: the distance the rear axle moves is not enough.
    if (std::abs(c.curvature * c.distance) > 0.3f) {
      EXPECT_GT(worstOutside(start, c.curvature, c.distance, c.margin, std::abs(c.distance)), 0.0f);
    }
  }
}
