/*
 * Grades a parking and keeps the best grade per level, with reads and writes both limited to valid
 * levels and grades.
 */
#include "game/LevelStars.hpp"

#include <algorithm>

#include "platform/prefs/Prefs.hpp"
#include "platform/scene/World.hpp"

namespace game {

namespace {
constexpr int kLevels = 200;
}

int starsFor(float offCentre, float headingError) {
  // Both limits must hold: 0.2 off centre at 5 degrees earns 2 stars.
  if (offCentre < 0.3f && headingError < 4.0f) return 3;
  if (offCentre < 0.6f && headingError < 8.0f) return 2;
  return 1;
}

std::string starsKey(int level) {
  return "levelStars" + std::to_string(level);
}

int readStars(platform::World& world, int level) {
  if (level < 0 || level >= kLevels) return 0;
  return std::clamp(world.service<platform::Prefs>().getInt(starsKey(level), 0), 0, 3);
}

int recordStars(platform::World& world, int level, int stars) {
  if (level < 0 || level >= kLevels) return 0;
  const int best = std::max(readStars(world, level), std::clamp(stars, 1, 3));
  platform::Prefs& store = world.service<platform::Prefs>();
  // Compares with the raw stored value, so a stored 7, read as 3, is rewritten as 3.
  if (best != store.getInt(starsKey(level), 0)) store.setInt(starsKey(level), best);
  return best;
}

}  // namespace game
