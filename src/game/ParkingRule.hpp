#pragma once
// The rule that decides whether the car stands parked in the finish area. Headings are yaw angles in
// degrees; positions are world positions of the objects' origins; speed in km/h. All comparisons are
// strict: a heading difference of exactly 15, an offset of exactly 1 or a speed of exactly 1 fails.
#include <glm/vec3.hpp>

namespace game {

// The angle between the car's axis and the bay's axis, 0..90: the car may stand either way round in
// the bay (driven in forwards or reversed in), so headings 180 apart count as the same axis.
float axisDifference(float headingA, float headingB);

struct ParkingPose {
  glm::vec3 position{0.0f};
  float heading = 0.0f;
};

bool isAligned(float carHeading, float areaHeading);
bool isCentred(const glm::vec3& carPosition, const glm::vec3& areaPosition);
bool isSlow(float speedKmh);
bool isParked(const ParkingPose& car, const ParkingPose& area, float speedKmh);

}  // namespace game
