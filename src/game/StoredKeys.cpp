#include "game/StoredKeys.hpp"

#include <algorithm>

#include "platform/prefs/Prefs.hpp"
#include "platform/vehicle/ArrayStorage.hpp"

namespace game {

// A write the file cannot take yet waits in the store's memory (the store says so in the log once), so
// the game carries on either way.

int read(const IntKey& key) {
  return std::clamp(platform::prefs().getInt(key.name, key.def), key.min, key.max);
}
void write(const IntKey& key, int value) {
  platform::prefs().setInt(key.name, value);
}

int read(const ContextIntKey& key, int contextDefault) {
  return platform::prefs().getInt(key.name, contextDefault);
}
void write(const ContextIntKey& key, int value) {
  platform::prefs().setInt(key.name, value);
}

std::string read(const TextKey& key) {
  return platform::prefs().getString(key.name, std::string(key.def));
}
void write(const TextKey& key, std::string_view value) {
  platform::prefs().setString(key.name, value);
}

glm::vec4 read(const ColorKey& key) {
  return platform::vehicle::readColor(key.name);
}
void write(const ColorKey& key, const glm::vec4& color) {
  platform::vehicle::storeColor(key.name, color);
}

}  // namespace game
