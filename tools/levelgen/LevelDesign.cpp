#include "LevelDesign.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "autopilot/Obstacles.hpp"
#include "autopilot/Planner.hpp"

namespace levelgen {
namespace {

using glm::vec2;
using nlohmann::json;

constexpr float kCarLength = 4.0f;
constexpr float kCarWidth = 1.8f;
constexpr float kStandardBayWidth = 2.5f;
constexpr float kWallHalfThickness = 0.19f;  // a 0.3 m wall with its capping, as its collider is built
constexpr float kWallHeight = 1.2f;

// Paints of the cars parked around the lot.
constexpr std::array<glm::vec3, 10> kPaints = {{{0.85f, 0.85f, 0.86f},
                                                {0.10f, 0.11f, 0.13f},
                                                {0.12f, 0.28f, 0.62f},
                                                {0.55f, 0.57f, 0.60f},
                                                {0.93f, 0.75f, 0.12f},
                                                {0.18f, 0.45f, 0.25f},
                                                {0.62f, 0.10f, 0.12f},
                                                {0.95f, 0.95f, 0.93f},
                                                {0.35f, 0.22f, 0.45f},
                                                {0.85f, 0.42f, 0.10f}}};

double mm(double v) {
  return std::round(v * 1000.0) / 1000.0;
}
json vec(double x, double y, double z) {
  return json::array({mm(x), mm(y), mm(z)});
}

// Random numbers from mt19937's raw output, mapped the same way everywhere.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : engine_(seed) {}
  float unit() { return static_cast<float>(engine_() >> 8) / 16777216.0f; }
  float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
  int pick(int n) { return std::min(n - 1, static_cast<int>(unit() * static_cast<float>(n))); }
  bool chance(float p) { return unit() < p; }

 private:
  std::mt19937 engine_;
};

vec2 heading(float yawDeg) {
  const float r = yawDeg * 3.14159265f / 180.0f;
  return {std::sin(r), std::cos(r)};
}
vec2 side(float yawDeg) {
  const float r = yawDeg * 3.14159265f / 180.0f;
  return {std::cos(r), -std::sin(r)};
}

// A level in its own frame (the aisle mostly along +z), turned as a whole when written.
struct Design {
  std::string kind;
  float margin = 1.0f;
  vec2 start{0.0f};
  float startYaw = 0.0f;
  vec2 bay{0.0f};
  float bayYaw = 0.0f;  // pointing into the bay from where the car comes in
  vec2 baySize{3.8f, 5.0f};
  json obstacles = json::array();
  json decor = json::array();
  int counter = 0;
  float neighbourExtra = 0.0f;  // adjacent parked cars this much further off the bay (room for a wall)

  std::string name(const std::string& base) { return base + "_" + std::to_string(++counter); }

  void parkedCar(vec2 at, float yaw, const glm::vec3& paint) {
    obstacles.push_back(
        {{"name", name("ParkedCar")},
         {"position", vec(at.x, 0, at.y)},
         {"rotation", vec(0, yaw, 0)},
         {"components",
          json::array(
              {{{"kind", "Model"}, {"model", "parkedCar"}, {"color", vec(paint.x, paint.y, paint.z)}},
               {{"kind", "BoxCollider"}, {"size", vec(1.8, 1.3, 4.0)}, {"center", vec(0, 0.81, 0)}}})}});
  }
  void cone(vec2 at) {
    obstacles.push_back({{"name", name("Cone")},
                         {"position", vec(at.x, 0, at.y)},
                         {"components", json::array({{{"kind", "Model"}, {"model", "cone"}},
                                                     {{"kind", "BoxCollider"},
                                                      {"size", vec(0.4, 0.7, 0.4)},
                                                      {"center", vec(0, 0.35, 0)}}})}});
  }
  void pillar(vec2 at, float height = 3.2f) {
    obstacles.push_back(
        {{"name", name("Pillar")},
         {"position", vec(at.x, 0, at.y)},
         {"components", json::array({{{"kind", "Model"}, {"model", "pillar"}, {"height", mm(height)}},
                                     {{"kind", "BoxCollider"},
                                      {"size", vec(0.62, height, 0.62)},
                                      {"center", vec(0, height / 2, 0)}}})}});
  }
  // A wall `length` long across its own x axis, `yaw` turning that axis.
  void wall(vec2 at, float yaw, float length, float height = kWallHeight) {
    obstacles.push_back(
        {{"name", name("Wall")},
         {"position", vec(at.x, 0, at.y)},
         {"rotation", vec(0, yaw, 0)},
         {"components",
          json::array({{{"kind", "Model"}, {"model", "wall"}, {"size", vec(length, height, 0.3)}},
                       {{"kind", "BoxCollider"},
                        {"size", vec(length + 0.06, height + 0.08, 0.38)},
                        {"center", vec(0, (height + 0.08) / 2, 0)}}})}});
  }
  void barrier(vec2 at, float yaw, float length) {
    obstacles.push_back(
        {{"name", name("Barrier")},
         {"position", vec(at.x, 0, at.y)},
         {"rotation", vec(0, yaw, 0)},
         {"components",
          json::array(
              {{{"kind", "Model"}, {"model", "barrier"}, {"length", mm(length)}},
               {{"kind", "BoxCollider"}, {"size", vec(length, 1.0, 0.55)}, {"center", vec(0, 0.5, 0)}}})}});
  }
  // A kerbed planting island with a tree; its collider stands a little above the kerb so that the car's
  // body meets it rather than driving up onto it.
  void island(vec2 at, float yaw, vec2 size, float treeHeight) {
    obstacles.push_back(
        {{"name", name("Island")},
         {"position", vec(at.x, 0, at.y)},
         {"rotation", vec(0, yaw, 0)},
         {"components",
          json::array(
              {{{"kind", "BoxCollider"}, {"size", vec(size.x, 0.5, size.y)}, {"center", vec(0, 0.25, 0)}}})},
         {"children",
          json::array(
              {{{"name", "Kerb"},
                {"components", json::array({{{"kind", "Box"},
                                             {"size", vec(size.x, 0.15, size.y)},
                                             {"center", vec(0, 0.075, 0)},
                                             {"color", vec(0.68, 0.67, 0.64)}}})}},
               {{"name", "Grass"},
                {"components", json::array({{{"kind", "Box"},
                                             {"size", vec(size.x - 0.24, 0.17, size.y - 0.24)},
                                             {"center", vec(0, 0.085, 0)},
                                             {"color", vec(0.30, 0.52, 0.22)}}})}},
               {{"name", "IslandTree"},
                {"components",
                 json::array({{{"kind", "Model"}, {"model", "tree"}, {"height", mm(treeHeight)}}})}}})}});
  }
  // Painted lines of one bay whose opening faces against `yaw` (the way a car drives in).
  void bayPaint(vec2 at, float yaw, vec2 size) {
    decor.push_back({{"name", name("BayLines")},
                     {"position", vec(at.x, 0, at.y)},
                     {"rotation", vec(0, yaw + 180.0f, 0)},
                     {"components", json::array({{{"kind", "Model"},
                                                  {"model", "bayLines"},
                                                  {"bays", 1},
                                                  {"bayWidth", mm(size.x)},
                                                  {"bayLength", mm(size.y)}}})}});
  }
  void lamp(vec2 at, float yaw) {
    decor.push_back(
        {{"name", name("LampPost")},
         {"position", vec(at.x, 0, at.y)},
         {"rotation", vec(0, yaw, 0)},
         {"components", json::array({{{"kind", "Model"}, {"model", "lampPost"}, {"height", 5.5}}})}});
  }
  void tree(vec2 at, float height) {
    decor.push_back(
        {{"name", name("Tree")},
         {"position", vec(at.x, 0, at.y)},
         {"components", json::array({{{"kind", "Model"}, {"model", "tree"}, {"height", mm(height)}}})}});
  }
  // A painted strip on the ground (aisle arrows, centre dashes); no collider.
  void paint(vec2 at, float yaw, vec2 size, const glm::vec3& colour) {
    decor.push_back({{"name", name("Paint")},
                     {"position", vec(at.x, 0.004, at.y)},
                     {"rotation", vec(0, yaw, 0)},
                     {"components", json::array({{{"kind", "Box"},
                                                  {"size", vec(size.x, 0.008, size.y)},
                                                  {"color", vec(colour.x, colour.y, colour.z)},
                                                  {"castShadows", false}}})}});
  }
};

float lengthFor(float margin) {
  return kCarLength + 2.0f * std::max(margin, 0.45f);
}

// The player's bay with a row of bays beside it along `rowDir` (unit, in the plane): the adjacent
// bays' cars stand on the shared lines (the margin from the player's parked car), the others in the
// middle of their bays; a wall closes the row's back. `fill` is the chance of a car in a further bay;
// `neighbours` of 0, 1 or 2 adjacent cars.
void bayRow(Design& d, Dice& dice, vec2 rowDir, int bays, int neighbours, float fill, bool backWall = true) {
  const vec2 h = heading(d.bayYaw), s = side(d.bayYaw);
  const float across = std::abs(glm::dot(rowDir, s));  // 1 for square bays, sin(angle) for angled ones
  const float Lb = d.baySize.y, Wb = d.baySize.x;
  d.bayPaint(d.bay, d.bayYaw, d.baySize);
  int placedNeighbours = 0;
  for (int sign : {-1, 1}) {
    float offset = Wb * 0.5f;  // distance across the axes to the near line of the next bay
    for (int k = 1; k <= bays; ++k) {
      const float centreAcross = offset + kStandardBayWidth * 0.5f;
      const vec2 centre = d.bay + rowDir * (static_cast<float>(sign) * centreAcross / across);
      d.bayPaint(centre, d.bayYaw, {kStandardBayWidth, Lb});
      const bool adjacent = k == 1;
      const bool car =
          adjacent ? placedNeighbours < neighbours && (neighbours == 2 || dice.chance(0.5f) || sign == 1)
                   : dice.chance(fill);
      if (car) {
        float carAcross = centreAcross + dice.range(-0.1f, 0.1f);
        if (adjacent) {
          carAcross = kCarWidth + d.margin + d.neighbourExtra;  // on the line: the margin to the player's car
          ++placedNeighbours;
        }
        const float back = dice.range(-0.15f, 0.15f);
        const vec2 at = d.bay + rowDir * (static_cast<float>(sign) * carAcross / across) + h * back;
        const float turned = dice.chance(0.3f) ? 180.0f : 0.0f;
        d.parkedCar(at, d.bayYaw + turned, kPaints[static_cast<std::size_t>(dice.pick(10))]);
      }
      offset += kStandardBayWidth;
    }
  }
  if (!backWall) return;
  // The wall's face touches the row's farthest back corner, parallel to the row.
  vec2 normal(-rowDir.y, rowDir.x);
  if (glm::dot(normal, h) < 0.0f) normal = -normal;
  const float reach = Lb * 0.5f * glm::dot(h, normal) + Wb * 0.5f * std::abs(glm::dot(s, normal));
  const float rowLength = (Wb + 2.0f * kStandardBayWidth * static_cast<float>(bays)) / across + 1.0f;
  const float wallYaw =
      std::atan2(rowDir.x, rowDir.y) * 180.0f / 3.14159265f - 90.0f;  // its x axis along the row
  d.wall(d.bay + normal * (reach + 0.05f + kWallHalfThickness), wallYaw, rowLength);
}

// A row of bays with parked cars facing the player's row across an aisle (to bound the aisle).
void opposingRow(Design& d, Dice& dice, vec2 frontCentre, float yaw, vec2 rowDir, int bays, float fill) {
  const vec2 h = heading(yaw);
  const float Lb = 5.0f;
  const vec2 first = frontCentre + h * (Lb * 0.5f);
  for (int k = -bays; k <= bays; ++k) {
    const vec2 c = first + rowDir * (static_cast<float>(k) * kStandardBayWidth);
    d.bayPaint(c, yaw, {kStandardBayWidth, Lb});
    if (!dice.chance(fill)) continue;
    const float back = dice.range(-0.1f, 0.2f);
    const float turned = dice.chance(0.3f) ? 180.0f : 0.0f;
    d.parkedCar(c + h * back, yaw + turned, kPaints[static_cast<std::size_t>(dice.pick(10))]);
  }
  vec2 normal(-rowDir.y, rowDir.x);
  if (glm::dot(normal, h) < 0.0f) normal = -normal;
  const float wallYaw = std::atan2(rowDir.x, rowDir.y) * 180.0f / 3.14159265f - 90.0f;
  d.wall(frontCentre + normal * (Lb + 0.05f + kWallHalfThickness), wallYaw,
         kStandardBayWidth * static_cast<float>(2 * bays + 1) + 1.0f);
}

// Lamps, trees and aisle paint around a lot whose aisle runs along z from z0 to z1 at x = 0.
void surroundings(Design& d, float z0, float z1, float halfWidth) {
  for (float z = z0; z <= z1; z += 12.0f) {
    d.lamp({-halfWidth - 1.2f, z}, 90.0f);
    d.lamp({halfWidth + 1.2f, z + 6.0f}, 270.0f);
  }
  for (float z = z0 + 2.0f; z < z1 - 1.0f; z += 3.0f)
    d.paint({0.0f, z}, 0.0f, {0.12f, 1.4f}, {0.95f, 0.85f, 0.25f});
}

// Bay dimensions for the margin: the car plus the margin on each side, and at each end.
void sizeBay(Design& d) {
  d.baySize = {kCarWidth + 2.0f * d.margin, lengthFor(d.margin)};
}

// The first twelve levels teach one thing at a time: each adds one thing to what came before (a side
// offset at the start, a neighbour close by, a kerb behind the bay, a barrier to stop short of, a first
// gentle turn), then they come back in pairs.
struct Lesson {
  float startOffset;  // metres to the side of the bay's axis at the start
  int neighbours;     // parked cars in the bays beside the player's (0, 1 or 2)
  bool kerb;          // a planted kerb closes the bay's back instead of the row's wall
  bool stopShort;     // a barrier across the lane just past the bay's end
  float turn;         // degrees the bay is turned from the lane's direction
  float sideways;     // metres the bay stands off the lane's axis
};
constexpr Lesson kLessons[12] = {
    {0.0f, 0, false, false, 0.0f, 0.0f},     //  1 straight ahead into an empty row
    {1.8f, 0, false, false, 0.0f, 0.0f},     //  2 starting off to one side
    {0.0f, 1, false, false, 0.0f, 0.0f},     //  3 a neighbour close by
    {0.0f, 0, true, false, 0.0f, 0.0f},      //  4 a kerb behind the bay
    {0.0f, 0, false, true, 0.0f, 0.0f},      //  5 stopping short of a barrier
    {0.0f, 0, false, false, 18.0f, 2.0f},    //  6 a first gentle turn
    {-1.8f, 1, false, false, 0.0f, 0.0f},    //  7 offset and a neighbour
    {0.0f, 2, false, false, 0.0f, 0.0f},     //  8 neighbours on both sides
    {1.5f, 1, true, false, 0.0f, 0.0f},      //  9 a kerb with a neighbour
    {0.0f, 1, false, false, -22.0f, -2.5f},  // 10 a turn past a neighbour
    {1.2f, 2, false, true, 0.0f, 0.0f},      // 11 two neighbours and a barrier
    {0.0f, 2, true, false, 26.0f, 3.0f},     // 12 everything at once
};

void designFirstLessons(Design& d, Dice& dice, int index, int attempt) {
  const Lesson& lesson = kLessons[std::clamp(index, 0, 11)];
  sizeBay(d);
  const float distance = 14.0f + 2.0f * dice.unit() + static_cast<float>(attempt);
  d.bay = {lesson.sideways, distance};
  d.bayYaw = lesson.turn;
  d.start = {lesson.startOffset, 0.0f};
  d.startYaw = 0.0f;
  const bool open = lesson.kerb || lesson.stopShort;
  bayRow(d, dice, side(d.bayYaw), 3, lesson.neighbours, 0.0f, !open);
  const vec2 h = heading(d.bayYaw);
  if (lesson.kerb)
    d.island(d.bay + h * (d.baySize.y * 0.5f + 0.6f), d.bayYaw, {d.baySize.x + 2.0f, 1.0f}, 3.8f);
  if (lesson.stopShort) d.barrier(d.bay + h * (d.baySize.y * 0.5f + 0.8f), d.bayYaw, d.baySize.x + 3.0f);
  for (float sideSign : {-1.0f, 1.0f}) {
    const float out = 6.2f + dice.range(0.0f, 1.0f);
    d.island({sideSign * out, distance * 0.45f}, 0.0f, {1.6f, 4.5f}, dice.range(3.5f, 4.8f));
  }
  surroundings(d, -4.0f, distance, 7.0f);
}

// A row along the aisle on one side; the car drives up the aisle and turns in (or backs in).
void designSideBay(Design& d, Dice& dice, float t, int attempt, float bayAlong, float aisleWidth,
                   float deadEnd, float angle) {
  sizeBay(d);
  const float sideSign = dice.chance(0.5f) ? 1.0f : -1.0f;
  const float half = aisleWidth * 0.5f + 0.4f * static_cast<float>(attempt);
  // The bay's axis at `angle` from the aisle's direction, pointing away from the aisle.
  const float yaw = sideSign > 0.0f ? angle : -angle;
  d.bayYaw = yaw;
  const vec2 h = heading(yaw), s = side(yaw);
  // The bay's near corner on the aisle's edge.
  const float reachAcross = d.baySize.y * 0.5f * std::abs(h.x) + d.baySize.x * 0.5f * std::abs(s.x);
  d.bay = {sideSign * (half + reachAcross), bayAlong};
  d.start = {dice.range(-0.6f, 0.6f) * t, 0.0f};
  d.startYaw = 0.0f;
  bayRow(d, dice, {0.0f, 1.0f}, 3, t < 0.25f ? 1 : 2, 0.7f);
  opposingRow(d, dice, {-sideSign * half, bayAlong}, sideSign > 0.0f ? 270.0f : 90.0f, {0.0f, 1.0f}, 3, 0.6f);
  if (deadEnd > 0.0f)
    d.wall({0.0f, deadEnd + kWallHalfThickness}, 0.0f, 2.0f * half + 0.2f);
  else
    d.barrier({0.0f, bayAlong + 14.0f}, 0.0f, 2.0f * half);
  d.barrier({0.0f, std::min(-6.0f, bayAlong - 10.0f)}, 0.0f, 2.0f * half);
  surroundings(d, std::min(-6.0f, bayAlong - 10.0f), bayAlong + 10.0f, half + 6.0f);
}

void designParallel(Design& d, Dice& dice, float t, int attempt, float endGap) {
  const float gap = endGap + 0.15f * static_cast<float>(attempt);
  d.baySize = {kCarWidth + 2.0f * d.margin, kCarLength + 2.0f * gap};
  const float sideSign = dice.chance(0.5f) ? 1.0f : -1.0f;
  const float kerb = sideSign * 3.6f;  // the kerb wall's face
  const float along = 12.0f + dice.range(0.0f, 3.0f);
  d.bay = {kerb - sideSign * (kCarWidth * 0.5f + d.margin), along};
  d.bayYaw = dice.chance(0.5f) ? 0.0f : 180.0f;
  d.start = {d.bay.x - sideSign * (2.6f + 0.4f * t), 0.0f};
  d.startYaw = 0.0f;
  d.bayPaint(d.bay, d.bayYaw, d.baySize);
  // The cars in front and behind, on the bay's ends; further ones along the kerb.
  for (int sign : {-1, 1}) {
    float z = along + static_cast<float>(sign) * (d.baySize.y * 0.5f + kCarLength * 0.5f);
    const float offKerb = dice.range(-0.05f, 0.05f);
    const float turned = dice.chance(0.5f) ? 0.0f : 180.0f;
    d.parkedCar({d.bay.x + sideSign * offKerb, z}, turned, kPaints[static_cast<std::size_t>(dice.pick(10))]);
    for (int k = 0; k < 2; ++k) {
      z += static_cast<float>(sign) * (kCarLength + dice.range(1.2f, 2.5f));
      if (dice.chance(0.7f))
        d.parkedCar({d.bay.x, z}, 0.0f, kPaints[static_cast<std::size_t>(dice.pick(10))]);
    }
  }
  d.wall({kerb + sideSign * kWallHalfThickness, along}, 90.0f, 34.0f, 0.9f);
  opposingRow(d, dice, {-sideSign * (3.6f + 0.4f * static_cast<float>(attempt)), along},
              sideSign > 0.0f ? 270.0f : 90.0f, {0.0f, 1.0f}, 4, 0.55f + 0.3f * t);
  // The lane's ends, beyond the last cars along the kerb.
  d.barrier({0.0f, along + d.baySize.y * 0.5f + 20.0f}, 0.0f, 7.0f);
  d.barrier({0.0f, along - d.baySize.y * 0.5f - 20.0f}, 0.0f, 7.0f);
  surroundings(d, along - 18.0f, along + 18.0f, 10.0f);
}

void designSlalom(Design& d, Dice& dice, float t, int attempt, int gates) {
  sizeBay(d);
  const float spacing = 7.5f - 1.2f * t + 0.5f * static_cast<float>(attempt);
  const float sway = 0.5f + 0.4f * t;
  float z = 6.0f;
  float sign = dice.chance(0.5f) ? 1.0f : -1.0f;
  for (int g = 0; g < gates; ++g, z += spacing, sign = -sign) {
    for (float c : {0.0f, 0.45f, 0.9f}) d.cone({sign * (sway + c), z});
  }
  d.bay = {dice.range(-1.0f, 1.0f), z + 6.0f + static_cast<float>(attempt)};
  d.bayYaw = 0.0f;
  d.start = {0.0f, 0.0f};
  d.startYaw = 0.0f;
  bayRow(d, dice, {1.0f, 0.0f}, 3, t < 0.5f ? 1 : 2, 0.6f);
  for (float s : {-1.0f, 1.0f})
    for (float zz = 2.0f; zz < z; zz += 6.0f) d.barrier({s * 5.2f, zz}, 90.0f, 3.0f);
  surroundings(d, -4.0f, z + 6.0f, 7.0f);
}

// Three walls around the bay; the car comes up an aisle and drives or backs in.
void designGarage(Design& d, Dice& dice, float t, int attempt, bool beside, int pillars) {
  sizeBay(d);
  d.neighbourExtra = 2.0f * kWallHalfThickness + 0.1f;  // the cars beside stand beyond the garage's walls
  if (beside) {
    designSideBay(d, dice, t, attempt, 11.0f + dice.range(0.0f, 4.0f), 6.6f - 0.8f * t, 0.0f, 90.0f);
  } else {
    d.bay = {dice.range(-1.5f, 1.5f) * t, 14.0f + dice.range(0.0f, 3.0f) + static_cast<float>(attempt)};
    d.bayYaw = 0.0f;
    d.start = {dice.range(-2.0f, 2.0f) * t, 0.0f};
    d.startYaw = 0.0f;
    // Garages in a row: the cars in the bays beside stand beyond its walls.
    bayRow(d, dice, side(d.bayYaw), 2, 2, 0.6f, false);
    surroundings(d, -4.0f, d.bay.y, 7.0f);
  }
  const vec2 h = heading(d.bayYaw), s = side(d.bayYaw);
  const float sideOffset = d.baySize.x * 0.5f + kWallHalfThickness;
  const float depth = d.baySize.y + 0.4f;
  for (float sign : {-1.0f, 1.0f})
    d.wall(d.bay + s * (sign * sideOffset) + h * 0.2f, d.bayYaw + 90.0f, depth, 2.2f);
  d.wall(d.bay + h * (d.baySize.y * 0.5f + kWallHalfThickness), d.bayYaw, d.baySize.x + 2.0f * 0.38f, 2.2f);
  // Pillars along the approach, on alternate sides.
  for (int p = 0; p < pillars; ++p) {
    const float along = 4.0f + static_cast<float>(p) * 4.5f;
    const vec2 at = d.bay - h * (d.baySize.y * 0.5f + along) +
                    s * ((p % 2 ? 1.0f : -1.0f) * (2.6f + 0.3f * static_cast<float>(attempt)));
    d.pillar(at);
  }
}

}  // namespace

LevelPlan planFor(int index) {
  LevelPlan p;
  const float t =
      static_cast<float>(std::clamp(index, 0, kLevelCount - 1)) / static_cast<float>(kLevelCount - 1);
  p.margin = static_cast<float>(mm(1.0 - 0.65 * t));
  if (index < 12)
    p.kind = "straight";
  else if (index < 32)
    p.kind = "turn";
  else if (index < 52)
    p.kind = "reverse";
  else if (index < 72)
    p.kind = "angled";
  else if (index < 92)
    p.kind = "parallel";
  else if (index < 112)
    p.kind = "slalom";
  else if (index < 132)
    p.kind = "garage";
  else {
    static const char* const kHard[] = {"tight garage", "tight parallel", "angled slalom", "dead end",
                                        "pillared garage"};
    p.kind = kHard[(index - 132) % 5];
  }
  return p;
}

json designLevel(int index, std::uint32_t seed, int attempt) {
  const LevelPlan plan = planFor(index);
  Dice dice(seed * 2654435761u + static_cast<std::uint32_t>(index) * 40503u +
            static_cast<std::uint32_t>(attempt) * 977u);
  Design d;
  d.kind = plan.kind;
  d.margin = plan.margin;
  const float t = static_cast<float>(index) / static_cast<float>(kLevelCount - 1);
  // How far into its own kind's run of levels this one is (0..1).
  const auto within = [&](int first, int count) {
    return std::clamp(static_cast<float>(index - first) / static_cast<float>(count - 1), 0.0f, 1.0f);
  };

  if (plan.kind == "straight") {
    designFirstLessons(d, dice, index, attempt);
  } else if (plan.kind == "turn") {
    designSideBay(d, dice, within(12, 20), attempt, 9.0f + dice.range(0.0f, 5.0f),
                  7.4f - 1.0f * within(12, 20), 0.0f, 90.0f);
  } else if (plan.kind == "reverse") {
    const float w = within(32, 20);
    designSideBay(d, dice, w, attempt, -(3.0f + dice.range(0.0f, 3.0f)), 7.2f - 0.8f * w,
                  7.0f + 2.0f * (1.0f - w) + static_cast<float>(attempt), 90.0f);
  } else if (plan.kind == "angled") {
    const float w = within(52, 20);
    const bool against = index % 2 == 1;  // every other angled bay faces against the way the car comes
    designSideBay(d, dice, w, attempt, 10.0f + dice.range(0.0f, 4.0f), 6.6f - 0.6f * w, 0.0f,
                  against ? 135.0f : 45.0f);
  } else if (plan.kind == "parallel") {
    designParallel(d, dice, within(72, 20), attempt, 1.6f - 0.6f * within(72, 20));
  } else if (plan.kind == "slalom") {
    designSlalom(d, dice, within(92, 20), attempt, 2 + (index - 92) / 7);
  } else if (plan.kind == "garage") {
    designGarage(d, dice, within(112, 20), attempt, index % 2 == 1, 0);
  } else if (plan.kind == "tight garage") {
    designGarage(d, dice, 1.0f, attempt, true, 0);
    for (float z : {6.0f, 12.0f, 18.0f}) d.pillar({(d.bay.x > 0 ? -1.0f : 1.0f) * 3.2f, z});
  } else if (plan.kind == "tight parallel") {
    // A 4 m car with its steering lock needs about 1.4 times its length to get in; the ends stay at
    // 0.8 m or more while the kerb side tightens with the margin.
    designParallel(d, dice, 1.0f, attempt, 0.8f + 0.3f * (1.0f - t));
  } else if (plan.kind == "angled slalom") {
    designSlalom(d, dice, 1.0f, attempt, 3);
    d.bayYaw = index % 2 ? 45.0f : -45.0f;
  } else if (plan.kind == "dead end") {
    designSideBay(d, dice, 1.0f, attempt, -(2.0f + dice.range(0.0f, 2.0f)), 6.0f,
                  5.5f + static_cast<float>(attempt), 90.0f);
  } else {
    designGarage(d, dice, 1.0f, attempt, false, 2 + index % 3);
  }
  // An angled slalom turns its straight-ahead bay: the row goes with it.
  if (plan.kind == "angled slalom") {
    d.obstacles.erase(std::remove_if(d.obstacles.begin(), d.obstacles.end(),
                                     [](const json& o) {
                                       return o["name"].get<std::string>().rfind("Cone", 0) != 0 &&
                                              o["name"].get<std::string>().rfind("Barrier", 0) != 0;
                                     }),
                      d.obstacles.end());
    d.decor.erase(
        std::remove_if(d.decor.begin(), d.decor.end(),
                       [](const json& o) { return o["name"].get<std::string>().rfind("BayLines", 0) == 0; }),
        d.decor.end());
    bayRow(d, dice, {1.0f, 0.0f}, 3, 2, 0.6f);
  }

  // Trees around the lot, clear of everything in it.
  {
    vec2 lo(1e9f), hi(-1e9f);
    const auto grow = [&](vec2 p) { lo = glm::min(lo, p), hi = glm::max(hi, p); };
    grow(d.start), grow(d.bay);
    for (const json& o : d.obstacles) grow({o["position"][0].get<float>(), o["position"][2].get<float>()});
    lo -= vec2(4.0f), hi += vec2(4.0f);
    // Not behind the start, where they would stand between the intro camera and the car.
    for (int i = 0; i < 12; ++i) {
      const int edge = 1 + i % 3;
      const float along = dice.unit();
      vec2 at = edge == 1   ? vec2(glm::mix(lo.x, hi.x, along), hi.y)
                : edge == 2 ? vec2(lo.x, glm::mix(lo.y, hi.y, along))
                            : vec2(hi.x, glm::mix(lo.y, hi.y, along));
      at += (edge == 1 ? vec2(0, 1) : edge == 2 ? vec2(-1, 0) : vec2(1, 0)) * dice.range(0.0f, 3.0f);
      const float height = dice.range(3.8f, 5.6f);
      if (glm::length(at - d.start) > 9.0f && at.y > d.start.y - 2.0f) d.tree(at, height);
    }
  }

  // The whole lot turned by a quarter turn or more, so bays face every way across the levels.
  const float turn = 90.0f * static_cast<float>(dice.pick(4));
  const auto turnPoint = [&](vec2 p) {
    const float r = turn * 3.14159265f / 180.0f;
    // A yaw of `turn` maps +z to (sin, cos) and +x to (cos, -sin).
    return vec2(p.x * std::cos(r) + p.y * std::sin(r), -p.x * std::sin(r) + p.y * std::cos(r));
  };
  const auto turnNode = [&](json& node) {
    const auto& pos = node["position"];
    const vec2 p = turnPoint({pos[0].get<float>(), pos[2].get<float>()});
    node["position"] = vec(p.x, pos[1].get<double>(), p.y);
    const float yaw = node.contains("rotation") ? node["rotation"][1].get<float>() : 0.0f;
    node["rotation"] = vec(0, std::fmod(yaw + turn + 720.0f, 360.0f), 0);
  };

  json root = {{"name", "Level_" + std::to_string(index)}, {"children", json::array()}};
  json start = {{"name", "Player_Position"},
                {"position", vec(d.start.x, 0, d.start.y)},
                {"rotation", vec(0, d.startYaw, 0)}};
  turnNode(start);
  root["children"].push_back(start);

  json finish = {
      {"name", "Area_Finish"},
      {"position", vec(d.bay.x, 0, d.bay.y)},
      {"rotation", vec(0, d.bayYaw, 0)},
      {"layer", 0},
      {"components", json::array({{{"kind", "BoxCollider"},
                                   {"isTrigger", true},
                                   {"size", vec(d.baySize.x, 2, d.baySize.y)},
                                   {"center", vec(0, 1, 0)}}})},
      {"children",
       json::array({{{"name", "Area_Finish_Paint"},
                     {"position", vec(0, 0.006, 0)},
                     {"components", json::array({{{"kind", "Box"},
                                                  {"size", vec(d.baySize.x - 0.3, 0.004, d.baySize.y - 0.3)},
                                                  {"color", vec(0.16, 0.36, 0.62)},
                                                  {"castShadows", false}}})}}})}};
  turnNode(finish);
  root["children"].push_back(finish);
  const vec2 h = heading(d.bayYaw), s = side(d.bayYaw);
  int corner = 0;
  for (const auto& c : {vec2(-1, 1), vec2(1, 1), vec2(1, -1), vec2(-1, -1)}) {
    const vec2 at = d.bay + s * (c.x * d.baySize.x * 0.5f) + h * (c.y * d.baySize.y * 0.5f);
    json marker = {{"name", "Area_Finish_Model_" + std::to_string(++corner)},
                   {"position", vec(at.x, 0, at.y)},
                   {"components", json::array({{{"kind", "Cylinder"},
                                                {"radius", 0.12},
                                                {"height", 0.05},
                                                {"color", json::array({1, 0.92156863, 0.015686275})}}})}};
    turnNode(marker);
    root["children"].push_back(marker);
  }
  for (json& o : d.obstacles) turnNode(o);
  for (json& o : d.decor) turnNode(o);
  root["children"].push_back({{"name", "Obstacles"}, {"children", d.obstacles}});
  root["children"].push_back({{"name", "Decor"}, {"children", d.decor}});
  root["levelKind"] = d.kind;
  root["levelMargin"] = mm(d.margin);
  return root;
}

CheckResult checkLevel(const json& layout, float margin) {
  CheckResult r;
  auto level = autopilot::levelFromLayout(layout);
  if (!level) {
    r.problem = level.error();
    return r;
  }
  r.obstacles = static_cast<int>(level->obstacles.obstacles().size());
  const autopilot::CarShape car;
  // The start: the car standing on its marker with room to move.
  if (const auto* hit = level->obstacles.firstOverlap(car.footprint(car.rearAxleOf(level->start), 0.4f))) {
    r.problem = "the start is within 0.4 m of " + hit->name;
    return r;
  }
  // The bay: its whole rectangle clear, and the parked car keeping the promised margin.
  const autopilot::Rect bayRect{level->bay.position(), level->baySize * 0.5f - glm::vec2(0.02f),
                                level->bay.yaw};
  if (const auto* hit = level->obstacles.firstOverlap(bayRect)) {
    r.problem = "the bay overlaps " + hit->name;
    return r;
  }
  if (const auto* hit =
          level->obstacles.firstOverlap(car.footprint(car.rearAxleOf(level->bay), margin - 0.02f))) {
    r.problem = "the parked car is closer than the margin to " + hit->name;
    return r;
  }
  if (autopilot::overlaps(bayRect, car.footprint(car.rearAxleOf(level->start), 0.0f))) {
    r.problem = "the start overlaps the bay";
    return r;
  }
  // No two things stand in each other; only walls may meet walls (the corners of a garage).
  const auto& all = level->obstacles.obstacles();
  for (std::size_t i = 0; i < all.size(); ++i)
    for (std::size_t j = i + 1; j < all.size(); ++j) {
      if (all[i].name.rfind("Wall", 0) == 0 && all[j].name.rfind("Wall", 0) == 0) continue;
      autopilot::Rect a = all[i].footprint, b = all[j].footprint;
      a.half -= glm::vec2(0.01f), b.half -= glm::vec2(0.01f);
      if (autopilot::overlaps(a, b)) {
        r.problem = all[i].name + " overlaps " + all[j].name;
        return r;
      }
    }
  for (const json& node : layout["children"]) {
    const std::string name = node.value("name", "");
    if (name.rfind("Area_Finish_Model_", 0) != 0) continue;
    const glm::vec2 at(node["position"][0].get<float>(), node["position"][2].get<float>());
    for (const auto& o : level->obstacles.obstacles()) {
      autopilot::Rect inner = o.footprint;  // a marker on an obstacle's face is outside it
      inner.half -= glm::vec2(0.01f);
      if (autopilot::contains(inner, at)) {
        r.problem = name + " stands inside " + o.name;
        return r;
      }
    }
  }
  // Reachable: the driver's planner finds a way in.
  const auto plan = autopilot::planPath(car, level->obstacles, level->start, {level->bay, true});
  if (!plan.found) {
    r.problem = "no path: " + plan.reason;
    return r;
  }
  r.pathLength = plan.length;
  r.cusps = plan.cusps;
  r.ok = true;
  return r;
}

}  // namespace levelgen
