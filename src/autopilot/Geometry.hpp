#pragma once
// Flat geometry of the automatic driver: poses on the ground plane and oriented rectangles.
//
// The plane is the world's ground seen from above: a point is (x, z) in metres. A yaw is in radians,
// 0 along +z, positive turning +z toward +x, as the world's heading (which is in degrees). A positive
// curvature turns the yaw up, i.e. turns right, the way a positive steering input does.
#include <cmath>
#include <limits>
#include <numbers>

#include <glm/vec2.hpp>

namespace autopilot {

inline constexpr float kPi = std::numbers::pi_v<float>;

struct Pose2 {
  float x = 0.0f;
  float z = 0.0f;
  float yaw = 0.0f;  // radians

  glm::vec2 position() const { return {x, z}; }
};

// The unit vector a yaw points along, and the one a positive curvature turns toward (the car's right).
inline glm::vec2 headingVector(float yaw) {
  return {std::sin(yaw), std::cos(yaw)};
}
inline glm::vec2 sideVector(float yaw) {
  return {std::cos(yaw), -std::sin(yaw)};
}

// An angle brought into (-pi, pi], by the remainder of a division; any angle, out of line.
float wrapAngleByRemainder(float radians);
// The same angle, wrapAngleByRemainder(radians) to the bit. Mostly the angle is in range already, where
// the remainder is the shifted angle itself (fmod is exact): that case is answered inline, without a
// call or a division.
inline float wrapAngle(float radians) {
  if (const float shifted = radians + kPi; shifted > 0.0f && shifted < 2.0f * kPi) return shifted - kPi;
  return wrapAngleByRemainder(radians);
}
// An upper bound of |std::tan(angle)| with no call, for |angle| <= 1 radian (about 57 degrees; NaN or
// infinity beyond): tan x <= x + x^3 there, widened by a ten-thousandth, far beyond the rounding of
// both sides. Divided by the same positive number, it stays at or above the float quotient of the
// tangent, so a test that passes with it passes with the tangent too.
inline float tangentBound(float angle) {
  const float a = std::abs(angle);
  if (!(a <= 1.0f)) return std::numeric_limits<float>::infinity();
  return (a + a * a * a) * 1.0001f;
}
inline float degrees(float radians) {
  return radians * 180.0f / kPi;
}
inline float radians(float degrees) {
  return degrees * kPi / 180.0f;
}

// The pose reached after `distance` metres (negative: backward) at constant `curvature` (1/m).
Pose2 advance(const Pose2& from, float curvature, float distance);

// Poses along one arc from a start pose, exactly as advance() gives them, with the start's sine and
// cosine worked out once for the whole arc (the planner samples arcs every few centimetres).
class ArcWalk {
 public:
  ArcWalk(const Pose2& from, float curvature) : ArcWalk(from, headingVector(from.yaw), curvature) {}
  // The same with headingVector(from.yaw) handed in by a caller that has it.
  ArcWalk(const Pose2& from, glm::vec2 heading, float curvature)
      : from_(from), curvature_(curvature), heading_(heading) {}
  // Inline: the planner asks for thousands of poses per search.
  Pose2 at(float distance) const {
    Pose2 to;
    if (std::abs(curvature_) < 1e-6f) {
      to.x = from_.x + heading_.x * distance;
      to.z = from_.z + heading_.y * distance;
      to.yaw = from_.yaw;
      return to;
    }
    // d(x)/ds = sin(yaw), d(z)/ds = cos(yaw), d(yaw)/ds = curvature.
    const float yaw1 = from_.yaw + curvature_ * distance;
    to.x = from_.x + (heading_.y - std::cos(yaw1)) / curvature_;
    to.z = from_.z + (std::sin(yaw1) - heading_.x) / curvature_;
    to.yaw = wrapAngle(yaw1);
    return to;
  }

 private:
  Pose2 from_;
  float curvature_;
  glm::vec2 heading_;  // headingVector(from.yaw): its sine and cosine
};

// A rectangle on the plane: centre, half extents across (x, along the side vector) and along (y, along
// the heading vector), and its yaw.
struct Rect {
  glm::vec2 centre{0.0f};
  glm::vec2 half{0.5f};
  float yaw = 0.0f;

  float boundingRadius() const { return std::sqrt(half.x * half.x + half.y * half.y); }
  // Distance from the centre to the edge along a unit direction of the plane (support function).
  float extentAlong(glm::vec2 direction) const;
};

// A rectangle with its axes worked out, for repeated overlap tests.
struct Box2 {
  Box2() = default;
  explicit Box2(const Rect& r);
  // The rectangle with this centre and half extents whose heading vector is `heading`.
  Box2(glm::vec2 centre_, glm::vec2 half_, glm::vec2 heading_)
      : centre(centre_),
        half(half_),
        side(heading_.y, -heading_.x),
        heading(heading_),
        radius(std::sqrt(half_.x * half_.x + half_.y * half_.y)) {}
  glm::vec2 centre{0.0f};
  glm::vec2 half{0.5f};
  glm::vec2 side{1.0f, 0.0f};
  glm::vec2 heading{0.0f, 1.0f};
  float radius = 0.0f;
  float extentAlong(glm::vec2 direction) const {
    return half.x * std::abs(direction.x * side.x + direction.y * side.y) +
           half.y * std::abs(direction.x * heading.x + direction.y * heading.y);
  }
  // extentAlong({1, 0}) and extentAlong({0, 1}) with the products by 1 and 0 left out: the same floats
  // for axes worked out from one yaw's sine and cosine (finite both, or NaN both).
  float extentAlongX() const { return half.x * std::abs(side.x) + half.y * std::abs(heading.x); }
  float extentAlongZ() const { return half.x * std::abs(side.y) + half.y * std::abs(heading.y); }
};

// True when the two rectangles share any area (touching edges count as overlapping). Separating axes.
bool overlaps(const Rect& a, const Rect& b);
bool overlaps(const Box2& a, const Box2& b);
// True when the point lies inside or on the rectangle.
bool contains(const Rect& r, glm::vec2 point);
// The same test with the axes worked out: contains(Box2(r), p) == contains(r, p).
inline bool contains(const Box2& b, glm::vec2 point) {
  const glm::vec2 d = point - b.centre;
  return std::abs(d.x * b.side.x + d.y * b.side.y) <= b.half.x &&
         std::abs(d.x * b.heading.x + d.y * b.heading.y) <= b.half.y;
}

}  // namespace autopilot
