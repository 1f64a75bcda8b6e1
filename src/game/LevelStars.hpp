#pragma once
// The result of a won level: its stars, from how well the car stands in the bay, and the best stars of
// each level in the settings store under "levelStars<index>" (int, default 0 = not won yet; index is the
// zero-based level index, as "currentLevel") of the world. Main thread (the settings store).
#include <string>

namespace platform {
class World;
}

namespace game {

// Stars for a parking that met the rule: the car origin's distance from the bay's centre (units, below 1)
// and the angle between the car's and the bay's axes (degrees, below 15).
//   3: within 0.3 and 4 degrees;  2: within 0.6 and 8 degrees;  1: otherwise.
int starsFor(float offCentre, float headingError);

std::string starsKey(int level);
// 0..3; 0 for a level never won (or an index outside 0..199).
int readStars(platform::World& world, int level);
// Stores `stars` for the level unless it already holds as many or more; returns the stored best.
int recordStars(platform::World& world, int level, int stars);

}  // namespace game
