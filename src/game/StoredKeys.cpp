#include "game/StoredKeys.hpp"

#include <algorithm>

#include "platform/prefs/Prefs.hpp"
#include "platform/scene/World.hpp"
#include "platform/vehicle/ArrayStorage.hpp"

namespace game {

// A write the file cannot take yet waits in the store's memory (the store says so in the log once), so
// the game carries on either way.

int read(platform::World& world, const IntKey& key) {
  return std::clamp(world.service<platform::Prefs>().getInt(key.name, key.def), key.min, key.max);
}
void write(platform::World& world, const IntKey& key, int value) {
  world.service<platform::Prefs>().setInt(key.name, value);
}

int read(platform::World& world, const ContextIntKey& key, int contextDefault) {
  return world.service<platform::Prefs>().getInt(key.name, contextDefault);
}
void write(platform::World& world, const ContextIntKey& key, int value) {
  world.service<platform::Prefs>().setInt(key.name, value);
}

std::string read(platform::World& world, const TextKey& key) {
  return world.service<platform::Prefs>().getString(key.name, std::string(key.def));
}
void write(platform::World& world, const TextKey& key, std::string_view value) {
  world.service<platform::Prefs>().setString(key.name, value);
}

glm::vec4 read(platform::World& world, const ColorKey& key) {
  return platform::vehicle::readColor(world.service<platform::Prefs>(), key.name);
}
void write(platform::World& world, const ColorKey& key, const glm::vec4& color) {
  platform::vehicle::storeColor(world.service<platform::Prefs>(), key.name, color);
}

}  // namespace game
