#include "game/ParkingRule.hpp"

#include <cmath>

namespace game {

namespace {
constexpr float kMaxHeadingDifference = 15.0f;
constexpr float kMaxOffset = 1.0f;
constexpr float kMaxSpeedKmh = 1.0f;
}  // namespace

float axisDifference(float headingA, float headingB) {
  float d = std::fmod(std::abs(headingA - headingB), 180.0f);
  if (d > 90.0f) d = 180.0f - d;
  return d;
}

bool isAligned(float carHeading, float areaHeading) {
  // The axes are compared, not each heading folded on its own: folding each heading separately would
  // also accept a car mirrored about the bay's axis, e.g. standing crosswise at 135 in a bay at 45.
  return axisDifference(carHeading, areaHeading) < kMaxHeadingDifference;
}

bool isCentred(const glm::vec3& carPosition, const glm::vec3& areaPosition) {
  // Height plays no part: the car stands on the ground, the area's origin may sit anywhere above it.
  return std::abs(carPosition.x - areaPosition.x) < kMaxOffset &&
         std::abs(carPosition.z - areaPosition.z) < kMaxOffset;
}

bool isSlow(float speedKmh) {
  return speedKmh < kMaxSpeedKmh;
}

bool isParked(const ParkingPose& car, const ParkingPose& area, float speedKmh) {
  return isAligned(car.heading, area.heading) && isCentred(car.position, area.position) && isSlow(speedKmh);
}

}  // namespace game
