/*
 * Compares seeded generators call by call and checks that range(lo, hi) excludes hi.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/core/Random.hpp"

using namespace platform;

TEST(Random, SameSeedSameSequenceAndRangesHold) {
  Random a(42), b(42), c(43);
  bool differs = false;
  std::array<int, 3> seen{};
  for (int i = 0; i < 1000; ++i) {
    const int x = a.range(0, 3);
    EXPECT_EQ(x, b.range(0, 3));
    differs |= x != c.range(0, 3);
    ASSERT_GE(x, 0);
    ASSERT_LT(x, 3);
    ++seen[static_cast<std::size_t>(x)];
    const float f = a.value01();
    // Drawn and dropped to keep b in step with a for the next range().
    b.value01();
    ASSERT_GE(f, 0.0f);
    ASSERT_LT(f, 1.0f);
  }
  EXPECT_TRUE(differs);
  for (int n : seen) EXPECT_GT(n, 250);  // roughly uniform
  // An empty range gives its lower bound.
  EXPECT_EQ(a.range(5, 5), 5);
  EXPECT_EQ(a.range(-3, -2), -3);
}
