/*
 * Holds the out-of-line part of the plane geometry: angle wrapping, arc steps and the rectangle
 * tests, which turn each rectangle into axes and compare projections on them.
 */
#include "autopilot/Geometry.hpp"

#include <algorithm>

namespace autopilot {

float wrapAngleByRemainder(float a) {
  a = std::fmod(a + kPi, 2.0f * kPi);
  if (a <= 0.0f) a += 2.0f * kPi;
  return a - kPi;
}

Pose2 advance(const Pose2& from, float curvature, float distance) {
  return ArcWalk(from, curvature).at(distance);
}

float Rect::extentAlong(glm::vec2 d) const {
  const glm::vec2 s = sideVector(yaw), h = headingVector(yaw);
  return half.x * std::abs(d.x * s.x + d.y * s.y) + half.y * std::abs(d.x * h.x + d.y * h.y);
}

Box2::Box2(const Rect& r)
    : centre(r.centre),
      half(r.half),
      side(sideVector(r.yaw)),
      heading(headingVector(r.yaw)),
      radius(r.boundingRadius()) {}

bool overlaps(const Box2& a, const Box2& b) {
  const glm::vec2 d = b.centre - a.centre;
  const float reach = a.radius + b.radius;
  if (d.x * d.x + d.y * d.y > reach * reach) return false;
  // Two rectangles are apart exactly when a gap shows along one of their edge directions, so one
  // such axis settles it.
  for (const glm::vec2& axis : {a.side, a.heading, b.side, b.heading}) {
    const float gap = std::abs(d.x * axis.x + d.y * axis.y);
    if (gap > a.extentAlong(axis) + b.extentAlong(axis)) return false;
  }
  return true;
}

bool overlaps(const Rect& a, const Rect& b) {
  return overlaps(Box2(a), Box2(b));
}

bool contains(const Rect& r, glm::vec2 p) {
  const glm::vec2 d = p - r.centre;
  const glm::vec2 s = sideVector(r.yaw), h = headingVector(r.yaw);
  return std::abs(d.x * s.x + d.y * s.y) <= r.half.x && std::abs(d.x * h.x + d.y * h.y) <= r.half.y;
}

}  // namespace autopilot
