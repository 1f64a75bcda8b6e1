#include "game/LevelStars.hpp"

#include <algorithm>

#include "platform/prefs/Prefs.hpp"

namespace game {

namespace {
constexpr int kLevels = 200;
}

int starsFor(float offCentre, float headingError) {
  if (offCentre < 0.3f && headingError < 4.0f) return 3;
  if (offCentre < 0.6f && headingError < 8.0f) return 2;
  return 1;
}

std::string starsKey(int level) {
  return "levelStars" + std::to_string(level);
}

int readStars(int level) {
  if (level < 0 || level >= kLevels) return 0;
  return std::clamp(platform::prefs().getInt(starsKey(level), 0), 0, 3);
}

int recordStars(int level, int stars) {
  if (level < 0 || level >= kLevels) return 0;
  const int best = std::max(readStars(level), std::clamp(stars, 1, 3));
  if (best != platform::prefs().getInt(starsKey(level), 0)) platform::prefs().setInt(starsKey(level), best);
  return best;
}

}  // namespace game
