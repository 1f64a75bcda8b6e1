#pragma once
// A seeded source of uniform random numbers. The same seed gives the same sequence on every run of the
// same build, so headless runs are repeatable (--seed). Game scripts use their world's source
// (world().service<Random>()), which the program seeds once at start-up.
#include <cstdint>
#include <random>

namespace platform {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
  void reseed(std::uint64_t seed) { engine_.seed(seed); }

  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int range(int minInclusive, int maxExclusive);
  // Uniform float in [minInclusive, maxInclusive].
  float rangeFloat(float minInclusive, float maxInclusive);
  // Uniform float in [0, 1).
  float value01();

 private:
  std::mt19937_64 engine_;
};

}  // namespace platform
