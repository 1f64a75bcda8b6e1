/*
 * Checks the parking rule as a plain function of two poses and a speed, using a table of
 * borderline cases, and then checks the angle helper axisDifference directly. No world or fixture
 * is needed, because the inputs fully decide each answer.
 */
#include <gtest/gtest.h>

#include "game/ParkingRule.hpp"

using game::ParkingPose;

TEST(ParkingRule, CasesAtTheEdgesOfTheRule) {
  // A pose is a position followed by a heading in degrees. The limits are strict: 14.9 degrees,
  // offsets of 0.99 and a speed of 0.99 pass, while exactly 15, 1 and 1 fail.
  const struct {
    const char* what;
    ParkingPose car;
    ParkingPose area;
    float speed;
    bool parked;
  } cases[] = {
      {"dead centre, lined up, at rest", {{0, 0, 0}, 0}, {{0, 0, 0}, 0}, 0.0f, true},
      {"heading off by 14.9", {{0, 0, 0}, 14.9f}, {{0, 0, 0}, 0}, 0.0f, true},
      {"heading off by exactly 15", {{0, 0, 0}, 15.0f}, {{0, 0, 0}, 0}, 0.0f, false},
      {"heading off by exactly 15 the other way", {{0, 0, 0}, 345.0f}, {{0, 0, 0}, 0}, 0.0f, false},
      {"x offset of exactly 1", {{1, 0, 0}, 0}, {{0, 0, 0}, 0}, 0.0f, false},
      {"z offset of exactly 1", {{0, 0, -1}, 0}, {{0, 0, 0}, 0}, 0.0f, false},
      {"offsets just inside", {{0.99f, 0, -0.99f}, 0}, {{0, 0, 0}, 0}, 0.0f, true},
      {"speed of exactly 1 km/h", {{0, 0, 0}, 0}, {{0, 0, 0}, 0}, 1.0f, false},
      {"speed just below 1 km/h", {{0, 0, 0}, 0}, {{0, 0, 0}, 0}, 0.99f, true},
      {"reversed in: 180 in a bay at 0", {{0, 0, 0}, 180}, {{0, 0, 0}, 0}, 0.0f, true},
      {"reversed in: 225 in a bay at 45", {{5, 0, 5}, 225}, {{5, 0, 5}, 45}, 0.0f, true},
      {"crosswise: 135 in a bay at 45", {{5, 0, 5}, 135}, {{5, 0, 5}, 45}, 0.0f, false},
      {"mirrored: 150 in a bay at 30", {{0, 0, 0}, 150}, {{0, 0, 0}, 30}, 0.0f, false},
      {"across the 0/360 seam", {{0, 0, 0}, 356}, {{0, 0, 0}, 10}, 0.0f, true},
      {"height plays no part", {{0, 3, 0}, 90}, {{0, -1, 0}, 270}, 0.0f, true},
  };
  // EXPECT lets the remaining rows run after a failure, and the streamed text names the row that
  // failed.
  for (const auto& c : cases) EXPECT_EQ(game::isParked(c.car, c.area, c.speed), c.parked) << c.what;
}

TEST(ParkingRule, AxisDifferenceLiesBetweenZeroAndNinety) {
  EXPECT_FLOAT_EQ(game::axisDifference(45, 135), 90);
  EXPECT_FLOAT_EQ(game::axisDifference(0, 180), 0);
  // As plain numbers 350 and 10 are 340 apart, but around the circle they are 20 apart.
  EXPECT_FLOAT_EQ(game::axisDifference(350, 10), 20);
  EXPECT_FLOAT_EQ(game::axisDifference(-30, 30), 60);
}
