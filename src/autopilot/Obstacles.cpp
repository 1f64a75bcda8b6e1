/*
 * Reduces the solid colliders of a level to rectangles on the ground plane and answers overlap
 * questions about them. A level comes in by one of two ways, a walk down a JSON layout or a look
 * at the live scene objects, and both put each collider's local box through the same projection.
 * The resulting map keeps every footprint twice, as a named obstacle and as a box ready for tests.
 * The nearby set copies the boxes around one place out of that map and refills itself when a
 * tested box leaves its circle. Its inner-box test reads only what the last keeping test stored,
 * so that one has to run first.
 */
#include "autopilot/Obstacles.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/Log.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/scene/World.hpp"

namespace autopilot {
namespace {

using nlohmann::json;

// The footprint of a local box (centre, half extents) under a world matrix: the rectangle, aligned with
// the projected forward axis, that holds the projections of all eight corners.
Rect footprintOf(const glm::mat4& world, const glm::vec3& centre, const glm::vec3& half) {
  const glm::vec3 forward = glm::vec3(world * glm::vec4(0, 0, 1, 0));
  const glm::vec3 right = glm::vec3(world * glm::vec4(1, 0, 0, 0));
  float yaw = 0.0f;
  // The heading comes from the forward axis as seen from above. When that axis points almost
  // straight up or down its projection has no usable direction, so the right axis is taken
  // instead, less the quarter turn between the two: right along +x gives atan2(1, 0) - pi/2 = 0.
  // With neither usable, yaw stays 0.
  if (forward.x * forward.x + forward.z * forward.z > 1e-10f)
    yaw = std::atan2(forward.x, forward.z);
  else if (right.x * right.x + right.z * right.z > 1e-10f)
    yaw = std::atan2(right.x, right.z) - 0.5f * kPi;
  const glm::vec2 h = headingVector(yaw), s = sideVector(yaw);
  // The ranges start inside out, so the first corner sets both ends of each.
  float minS = std::numeric_limits<float>::max(), maxS = -minS, minH = minS, maxH = -minS;
  for (int i = 0; i < 8; ++i) {
    // The three low bits of i pick the signs: i = 5 gives +x, -y, +z. The height matters only for
    // a tilted box, where it shifts the corner sideways; p.y itself is dropped below.
    const glm::vec3 corner = centre + glm::vec3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                                (i & 4) ? half.z : -half.z);
    const glm::vec3 p = glm::vec3(world * glm::vec4(corner, 1.0f));
    const float a = p.x * s.x + p.z * s.y, b = p.x * h.x + p.z * h.y;
    minS = std::min(minS, a), maxS = std::max(maxS, a), minH = std::min(minH, b), maxH = std::max(maxH, b);
  }
  Rect r;
  r.yaw = wrapAngle(yaw);
  r.half = {(maxS - minS) * 0.5f, (maxH - minH) * 0.5f};
  const float cs = (maxS + minS) * 0.5f, ch = (maxH + minH) * 0.5f;
  // The middles of the two ranges are coordinates along side and heading, so they are turned back
  // into x and z here. Ranges of 1..3 across and -2..4 along give half extents of 1 and 3, and the
  // centre s * 2 + h * 1.
  r.centre = s * cs + h * ch;
  return r;
}

glm::mat4 localMatrix(const glm::vec3& position, const glm::vec3& euler, const glm::vec3& scale) {
  // Applied right to left: scale, then rotation, then translation. Another order would let the
  // scale stretch the offset or skew the rotated axes.
  return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(platform::quatFromEuler(euler)) *
         glm::scale(glm::mat4(1.0f), scale);
}

float numberOr(const json& p, const char* key, float fallback) {
  return p.contains(key) && p[key].is_number() ? p[key].get<float>() : fallback;
}

glm::vec3 vecOr(const json& p, const char* key, glm::vec3 fallback) {
  // Both layers of the result must hold a value, so a failed read and an absent vector end alike
  // in the fallback.
  auto r = platform::Resources::readVec3(p, key);
  return r && *r ? **r : fallback;
}

// The collider of a layout component as a local box (centre, half extents), or nullopt when the
// component is not a solid collider.
std::optional<std::pair<glm::vec3, glm::vec3>> colliderBox(const json& c, const std::string& where) {
  if (!c.is_object() || !c.contains("kind") || !c["kind"].is_string()) return std::nullopt;
  const std::string kind = c["kind"].get<std::string>();
  // A missing flag counts as solid and enabled, so a layout need only write the exceptions.
  if (c.value("isTrigger", false) || !c.value("enabled", true)) return std::nullopt;
  const glm::vec3 centre = vecOr(c, "center", glm::vec3(0.0f));
  if (kind == "BoxCollider") return std::pair{centre, vecOr(c, "size", glm::vec3(1.0f)) * 0.5f};
  if (kind == "SphereCollider") {
    const float r = numberOr(c, "radius", 0.5f);
    return std::pair{centre, glm::vec3(r)};
  }
  if (kind == "CapsuleCollider") {
    // The height spans the whole capsule, round ends included, so it cannot be less than the
    // diameter: radius 0.5 with height 0.6 counts as 1.0.
    const float r = numberOr(c, "radius", 0.5f), h = std::max(numberOr(c, "height", 2.0f), 2.0f * r);
    const int axis = c.value("direction", 1);
    glm::vec3 half(r);
    // The index 0, 1 or 2 stands for x, y or z; a number outside that is clamped, since it would
    // index past the vector.
    half[std::clamp(axis, 0, 2)] = h * 0.5f;
    return std::pair{centre, half};
  }
  if (kind == "MeshCollider") {
    if (!c.contains("vertices") || !c["vertices"].is_array() || c["vertices"].empty()) {
      platform::log::error("Autopilot: the mesh collider of " + where + " has no vertices; it is left out");
      return std::nullopt;
    }
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const json& v : c["vertices"]) {
      if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        continue;
      const glm::vec3 p(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
      lo = glm::min(lo, p), hi = glm::max(hi, p);
    }
    // Still inside out means that no vertex was readable, and there is no box to return.
    if (lo.x > hi.x) return std::nullopt;
    return std::pair{(lo + hi) * 0.5f, (hi - lo) * 0.5f};
  }
  return std::nullopt;
}

// Goes depth first, carrying the parent's world matrix down. The two flags are shared by the whole
// recursion, so the first node of each name in document order wins and later ones are ignored.
void walkLayout(const json& node, const glm::mat4& parent, bool underObstacles, LevelGeometry& level,
                bool& haveStart, bool& haveBay) {
  if (!node.is_object()) return;
  // Returning here drops the whole subtree, so the children of an inactive node are not read
  // either.
  if (!node.value("active", true)) return;
  const std::string name =
      node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>() : "";
  const glm::mat4 world =
      parent * localMatrix(vecOr(node, "position", glm::vec3(0.0f)), vecOr(node, "rotation", glm::vec3(0.0f)),
                           vecOr(node, "scale", glm::vec3(1.0f)));
  const glm::vec3 origin = glm::vec3(world * glm::vec4(0, 0, 0, 1));
  const glm::vec3 forward = glm::vec3(world * glm::vec4(0, 0, 1, 0));
  const float yaw = std::atan2(forward.x, forward.z);
  if (name == "Player_Position" && !haveStart) {
    level.start = {origin.x, origin.z, yaw};
    haveStart = true;
  } else if (name == "Area_Finish" && !haveBay) {
    level.bay = {origin.x, origin.z, yaw};
    haveBay = true;
    if (node.contains("components") && node["components"].is_array())
      for (const json& c : node["components"])
        if (c.is_object() && c.value("kind", "") == "BoxCollider" && c.value("isTrigger", false)) {
          const glm::vec3 size = vecOr(c, "size", glm::vec3(1.0f));
          // Without a trigger box the default size stays; with several, the last one wins.
          level.baySize = {size.x, size.z};
        }
  }
  // This flag goes to the children, while the colliders below are read by the flag handed in. The
  // "Obstacles" node's own colliders are therefore not added, only those of its descendants.
  const bool obstacles = underObstacles || name == "Obstacles";
  if (underObstacles && node.contains("components") && node["components"].is_array())
    for (const json& c : node["components"])
      if (auto box = colliderBox(c, name))
        level.obstacles.add({footprintOf(world, box->first, box->second), name});
  if (node.contains("children") && node["children"].is_array())
    for (const json& child : node["children"]) walkLayout(child, world, obstacles, level, haveStart, haveBay);
}

}  // namespace

ObstacleMap::ObstacleMap(std::vector<Obstacle> obstacles) {
  for (Obstacle& o : obstacles) add(std::move(o));
}

void ObstacleMap::add(Obstacle obstacle) {
  // The box is built before the obstacle is moved from. Both lists grow together, so one index
  // names the same obstacle in each; firstOverlap() and the indices from gather() rely on it.
  boxes_.emplace_back(obstacle.footprint);
  obstacles_.push_back(std::move(obstacle));
}

const Obstacle* ObstacleMap::firstOverlap(const Rect& r) const {
  const Box2 b(r);
  // Insertion order decides which obstacle is reported when several overlap. The pointer leads
  // into the vector, so a later add() may leave it dangling.
  for (std::size_t i = 0; i < boxes_.size(); ++i)
    if (overlaps(b, boxes_[i])) return &obstacles_[i];
  return nullptr;
}

bool ObstacleMap::blocked(const Box2& b) const {
  return std::ranges::any_of(boxes_, [&](const Box2& o) { return overlaps(b, o); });
}

namespace {
// Kept between the gathered circle and anything left out, far more than the rounding of the distance
// tests on a level's coordinates, so a box inside the circle is beyond the bounding circle of every
// obstacle left out by this much.
constexpr float kGatherSlack = 0.25f;
}  // namespace

bool NearbyObstacles::overlap(const Tested& a, const Near& b) {
  // overlaps(a.box, b.box) term for term, with the halves that depend on one box alone read, not
  // worked out again.
  const glm::vec2 d = b.box.centre - a.box.centre;
  const float reach = a.box.radius + b.box.radius;
  if (d.x * d.x + d.y * d.y > reach * reach) return false;
  const auto separated = [&](glm::vec2 axis, float sum) {
    // Strictly greater, so boxes that just touch count as overlapping. A NaN distance makes each
    // comparison false and so comes out as an overlap.
    return std::abs(d.x * axis.x + d.y * axis.y) > sum;
  };
  return !(separated(a.box.side, a.alongSide + b.box.extentAlong(a.box.side)) ||
           separated(a.box.heading, a.alongHeading + b.box.extentAlong(a.box.heading)) ||
           separated(b.box.side, a.box.extentAlong(b.box.side) + b.alongSide) ||
           separated(b.box.heading, a.box.extentAlong(b.box.heading) + b.alongHeading));
}

// After a gathering the spare radius equals the room: a box of radius 2.5 with 1 m of room gives a
// circle of 3.5, and the box's centre may move 1 m before the next pass over the map. The starting
// radius of -1 makes the first call gather.
void NearbyObstacles::gatherAround(const Box2& b) {
  const glm::vec2 d = b.centre - centre_;
  const float inside = radius_ - b.radius;  // how far the box's centre may lie from the circle's
  // Written so that a box that is not surely inside (a NaN one too) gathers again.
  if (!(inside >= 0.0f && d.x * d.x + d.y * d.y <= inside * inside)) gather(b.centre, b.radius + room_);
}

bool NearbyObstacles::blocked(const Box2& b) {
  gatherAround(b);
  const Tested t(b);
  return std::ranges::any_of(nearBoxes_, [&](const Near& o) { return overlap(t, o); });
}

bool NearbyObstacles::blockedKeeping(const Box2& outer) {
  gatherAround(outer);
  const Tested t(outer);
  // The kept entries are copies, not indices into the gathered list, so a later blocked() that
  // gathers elsewhere leaves them valid for blockedWithin().
  kept_.clear();
  for (const Near& o : nearBoxes_)
    if (overlap(t, o)) kept_.push_back(o);
  return !kept_.empty();
}

bool NearbyObstacles::blockedWithin(const Box2& inner) const {
  const Tested t(inner);
  return std::ranges::any_of(kept_, [&](const Near& o) { return overlap(t, o); });
}

void NearbyObstacles::gather(glm::vec2 centre, float radius) {
  centre_ = centre;
  radius_ = radius;
  ++gatherings_;
  near_.clear();
  nearBoxes_.clear();
  const std::vector<Box2>& boxes = map_->boxes();
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const glm::vec2 d = boxes[i].centre - centre;
    // Two circles can touch only within the sum of their radii: 3.5 for the gathering, 1.2 for an
    // obstacle and the slack of 0.25 make 4.95 m.
    const float reach = radius + boxes[i].radius + kGatherSlack;
    if (!(d.x * d.x + d.y * d.y > reach * reach)) {  // all of them around a NaN centre, as the map tests them
      near_.push_back(i);
      const Box2& o = boxes[i];
      nearBoxes_.push_back({o, o.extentAlong(o.side), o.extentAlong(o.heading)});
    }
  }
}

platform::Result<LevelGeometry> levelFromLayout(const json& root) {
  if (!root.is_object()) return platform::Error{"the layout is not a node"};
  LevelGeometry level;
  bool haveStart = false, haveBay = false;
  walkLayout(root, glm::mat4(1.0f), false, level, haveStart, haveBay);
  // Flags are tested rather than the poses, because a pose at the origin is a valid one. A layout
  // without obstacles is accepted.
  if (!haveStart) return platform::Error{"the layout has no Player_Position"};
  if (!haveBay) return platform::Error{"the layout has no Area_Finish"};
  return level;
}

std::vector<Obstacle> obstaclesUnder(const platform::GameObject& root) {
  std::vector<platform::Collider*> colliders;
  root.getComponentsInChildren<platform::Collider>(colliders, false);
  std::vector<Obstacle> out;
  for (platform::Collider* c : colliders) {
    if (c->isTrigger() || !c->enabled()) continue;
    const glm::mat4 world = c->transform().localToWorldMatrix();
    // A collider of a type not handled below keeps this half extent, and so counts as a unit cube
    // around its centre instead of being dropped.
    glm::vec3 half(0.5f);
    glm::vec3 centre = c->center();
    if (auto* box = dynamic_cast<platform::BoxCollider*>(c)) {
      half = box->size() * 0.5f;
    } else if (auto* sphere = dynamic_cast<platform::SphereCollider*>(c)) {
      half = glm::vec3(sphere->radius());
    } else if (auto* capsule = dynamic_cast<platform::CapsuleCollider*>(c)) {
      half = glm::vec3(capsule->radius());
      // Uses the enumerator's value as an axis index, so the directions must stay numbered 0 to 2
      // in the order x, y, z.
      half[static_cast<int>(capsule->direction())] =
          std::max(capsule->height(), 2.0f * capsule->radius()) * 0.5f;
    } else if (auto* mesh = dynamic_cast<platform::MeshCollider*>(c)) {
      // With no vertices the bounds below would stay inside out and give a huge negative box.
      if (mesh->vertices().empty()) continue;
      glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
      for (const glm::vec3& v : mesh->vertices()) lo = glm::min(lo, v), hi = glm::max(hi, v);
      centre = (lo + hi) * 0.5f;
      half = (hi - lo) * 0.5f;
    }
    out.push_back({footprintOf(world, centre, half), c->gameObject().name()});
  }
  return out;
}

platform::Result<LevelGeometry> levelFromWorld(const platform::World& world) {
  LevelGeometry level;
  const platform::GameObject* bay = world.find("Area_Finish");
  if (!bay) return platform::Error{"the level has no Area_Finish"};
  const auto pose = [](const platform::GameObject& o) {
    const glm::vec3 p = o.transform().position();
    const glm::vec3 f = o.transform().forward();
    return Pose2{p.x, p.z, std::atan2(f.x, f.z)};
  };
  level.bay = pose(*bay);
  if (const auto* trigger = bay->getComponent<platform::BoxCollider>()) {
    // The collider's size is in local units, so the object's world scale turns it into metres: 2.5
    // at scale 2 is 5 across.
    const glm::vec3 size = trigger->size() * bay->transform().lossyScale();
    level.baySize = {size.x, size.z};
  }
  if (const platform::GameObject* start = world.find("Player_Position")) level.start = pose(*start);
  // With no such object the map stays empty and the level still loads.
  if (const platform::GameObject* obstacles = world.find("Obstacles"))
    level.obstacles = ObstacleMap(obstaclesUnder(*obstacles));
  return level;
}

}  // namespace autopilot
