#include "platform/core/Random.hpp"

namespace platform {

int Random::range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Rejection sampling over 64 bits: unbiased and identical across standard libraries.
  const std::uint64_t span =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t draw = engine_();
  while (draw >= limit) draw = engine_();
  return static_cast<int>(minInclusive + static_cast<std::int64_t>(draw % span));
}

float Random::value01() {
  // 24 random bits give every float in [0, 1) on an even grid.
  return static_cast<float>(engine_() >> 40) / 16777216.0f;
}

float Random::rangeFloat(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * value01();
}

}  // namespace platform
