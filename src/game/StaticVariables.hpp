#pragma once
// Process-wide game state carried from one scene to the next while the app runs. Never stored by
// itself; every field starts at zero when the process starts. Read and written directly on the main
// thread; no locking, no notification.
#include <cstdint>

namespace game {

struct StaticVariables {
  StaticVariables() = delete;

  // The player's car has crashed in the current level.
  static inline bool crashed = false;
  // Zero-based index of the level being played or played next (shown to the player as +1). Valid
  // levels are 0 to 199; 200 means the last level has been finished.
  static inline std::int32_t currentLevel = 0;
  // The car currently satisfies the parking rule.
  static inline bool parked = false;
  // Side of the on-screen steering wheel: 0 left, 1 right (game scene 3 when non-zero, else 2).
  static inline std::int32_t steerPosition = 0;
};

}  // namespace game
