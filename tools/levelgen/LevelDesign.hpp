#pragma once
// The game's 200 levels, designed in code: each index has a kind of manoeuvre and a free margin that
// tightens with the index, and a seeded random source varies the details. designLevel() lays a level
// out and writes its layout document; checkLevel() refuses a layout whose start or bay overlaps an
// obstacle, whose bay is narrower than its margin promises, or whose bay the planner cannot reach.
//
// Deterministic: the same index, seed and attempt give the same document (the random numbers come from
// std::mt19937 through our own mapping, not the library's distributions, each drawn in its own statement
// so that no compiler's order of evaluating arguments changes them, and every coordinate is rounded to
// the millimetre, so the files do not change with the compiler, its library or rounding noise).
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "autopilot/Planner.hpp"

namespace levelgen {

inline constexpr int kLevelCount = 200;

struct LevelPlan {
  std::string kind;     // "straight", "turn", "reverse", "angled", "parallel", "slalom", "garage", ...
  float margin = 1.0f;  // metres between the parked car and the nearest obstacle, on its tightest side
};

// The kind and margin of a level index (0..199).
LevelPlan planFor(int index);

// The layout document of level `index`; `attempt` > 0 gives a roomier variant of the same design.
nlohmann::json designLevel(int index, std::uint32_t seed, int attempt);

// The player's car as the designs and checks see it: its footprint and wheelbase from the game's car
// file (the parked cars' colliders are its chassis box).
autopilot::CarShape carShape();

struct CheckResult {
  bool ok = false;
  std::string problem;  // empty when ok
  float pathLength = 0.0f;
  int cusps = 0;
  int obstacles = 0;
};
CheckResult checkLevel(const nlohmann::json& layout, float margin);

}  // namespace levelgen
