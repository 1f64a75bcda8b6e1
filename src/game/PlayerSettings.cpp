/*
 * Keeps the player's volume and key bindings in the settings store and puts them into effect. Key
 * bindings pass through KeyMap, whose text form is what gets stored, and apply copies them to the
 * world's current map and to the driving keys. Setters store first and then apply. The hint texts
 * and the pause check read the applied map, so they follow a change at once.
 */
#include "game/PlayerSettings.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/audio/AudioSystem.hpp"
#include "platform/input/Input.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/World.hpp"
#include "platform/vehicle/DrivingKeys.hpp"

namespace game {

namespace {

struct ActionText {
  std::string_view name, label;
  std::vector<std::string> defaults;
};

// Rows are looked up by the numeric value of Action, so their order must match the enum. The names
// are also written into the stored key map; renaming one makes decode ignore its saved entry.
const std::array<ActionText, kActionCount>& actionTexts() {
  static const std::array<ActionText, kActionCount> table = {{
      {"steerLeft", "STEER LEFT", {"left", "a"}},
      {"steerRight", "STEER RIGHT", {"right", "d"}},
      {"gas", "GAS", {"up", "w"}},
      {"brake", "BRAKE", {"down", "s"}},
      {"handbrake", "HANDBRAKE", {"space"}},
      {"pause", "PAUSE", {"escape"}},
  }};
  return table;
}

// The key map applied last in the world.
struct AppliedKeyMap {
  KeyMap map = KeyMap::defaults();
};

KeyMap& applied(platform::World& world) {
  return world.service<AppliedKeyMap>().map;
}

// Pause is not handed to DrivingKeys; pauseKeyDown reads it from the applied map.
void apply(platform::World& world, const KeyMap& map) {
  applied(world) = map;
  platform::vehicle::DrivingKeys& keys = world.service<platform::vehicle::DrivingKeys>();
  keys.steerLeft = map.keys(Action::SteerLeft);
  keys.steerRight = map.keys(Action::SteerRight);
  keys.gas = map.keys(Action::Gas);
  keys.brake = map.keys(Action::Brake);
  keys.handbrake = map.keys(Action::Handbrake);
}

// Splits `text` at `separator`.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  // A trailing separator adds no empty part, but a doubled one does: "a,,b" gives "a", "" and "b".
  // The parts are views into the caller's text.
  while (!text.empty()) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return parts;
}

}  // namespace

std::string_view actionName(Action action) {
  return actionTexts()[static_cast<int>(action)].name;
}

std::string_view actionLabel(Action action) {
  return actionTexts()[static_cast<int>(action)].label;
}

KeyMap KeyMap::defaults() {
  KeyMap map;
  for (int i = 0; i < kActionCount; ++i) map.keys_[i] = actionTexts()[i].defaults;
  return map;
}

// Starts from the defaults and replaces only actions that have at least one usable key, so damaged
// or unknown entries cost nothing else. When an action appears twice, the later usable entry wins.
KeyMap KeyMap::decode(std::string_view text) {
  KeyMap map = defaults();
  for (std::string_view entry : split(text, ';')) {
    const auto equals = entry.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = entry.substr(0, equals);
    const auto action = std::ranges::find(kActions, name, actionName);
    if (action == kActions.end()) continue;
    std::vector<std::string> keys;
    for (std::string_view key : split(entry.substr(equals + 1), ','))
      if (platform::Input::isKeyName(key) && keys.size() < kKeysPerAction &&
          std::ranges::find(keys, key) == keys.end())
        keys.emplace_back(key);
    if (!keys.empty()) map.keys_[static_cast<int>(*action)] = std::move(keys);
  }
  // A key may serve only one action. "gas=s" clashes with the default brake key s, so the whole
  // map falls back to the defaults.
  std::vector<std::string> seen;
  for (const auto& keys : map.keys_) {
    for (const std::string& key : keys) {
      if (std::ranges::find(seen, key) != seen.end()) return defaults();
      seen.push_back(key);
    }
  }
  return map;
}

std::string KeyMap::encode() const {
  std::string text;
  for (Action action : kActions) {
    if (!text.empty()) text += ';';
    text += actionName(action);
    text += '=';
    const auto& list = keys(action);
    for (std::size_t i = 0; i < list.size(); ++i) text += (i ? "," : "") + list[i];
  }
  return text;
}

// Makes `key` the action's only key and takes it from any other action. An action left with no
// keys receives this action's former first key in exchange. From the defaults, giving space to gas
// leaves the handbrake with up, and w becomes unbound; giving d to steer left just leaves steer
// right with its right key.
bool KeyMap::assign(Action action, std::string_view key) {
  if (!platform::Input::isKeyName(key)) return false;
  auto& own = keys_[static_cast<int>(action)];
  // Copied before the loop, because `own` is overwritten at the end.
  const std::string previous = own.empty() ? std::string() : own.front();
  for (int i = 0; i < kActionCount; ++i) {
    if (i == static_cast<int>(action)) continue;
    auto& other = keys_[i];
    if (std::erase(other, key) > 0 && other.empty() && !previous.empty() && previous != key)
      other.push_back(previous);
  }
  own = {std::string(key)};
  return true;
}

// Only reads the store: a key map that decode rejects is replaced in the world, while the saved
// text stays until setKeyMap.
void applyStoredPlayerSettings(platform::World& world) {
  platform::AudioListener::setMasterVolume(soundVolume(world));
  apply(world, KeyMap::decode(world.service<platform::Prefs>().getString(kKeyMapKey, "")));
}

float soundVolume(platform::World& world) {
  const float stored = world.service<platform::Prefs>().getFloat(kSoundVolumeKey, 1.0f);
  // std::clamp would let NaN through, so non-finite values are sorted out first.
  return std::isfinite(stored) ? std::clamp(stored, 0.0f, 1.0f) : 1.0f;
}

void setSoundVolume(platform::World& world, float volume) {
  // A non-finite volume changes neither the store nor the listener.
  if (!std::isfinite(volume)) return;
  volume = std::clamp(volume, 0.0f, 1.0f);
  world.service<platform::Prefs>().setFloat(kSoundVolumeKey, volume);
  platform::AudioListener::setMasterVolume(volume);
}

// The reference is to the live map, so its contents change with the next setKeyMap.
const KeyMap& keyMap(platform::World& world) {
  return applied(world);
}

void setKeyMap(platform::World& world, const KeyMap& map) {
  world.service<platform::Prefs>().setString(kKeyMapKey, map.encode());
  apply(world, map);
}

std::string keysText(platform::World& world, Action action, std::string_view separator) {
  std::string text;
  for (const std::string& key : applied(world).keys(action)) {
    if (!text.empty()) text += separator;
    // toupper needs a value in unsigned char range; a negative char would be undefined behaviour.
    for (char c : key) text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

std::string keysHint(platform::World& world) {
  const auto keys = [&world](Action action) { return keysText(world, action, "/"); };
  return "Keys: steer " + keys(Action::SteerLeft) + " " + keys(Action::SteerRight) + ", gas " +
         keys(Action::Gas) + ", brake " + keys(Action::Brake) + ", handbrake " + keys(Action::Handbrake) +
         ", pause " + keys(Action::Pause);
}

bool pauseKeyDown(platform::World& world, const platform::Input& input) {
  // "back" works whatever keys are bound to pause.
  if (input.getKeyDown("back")) return true;
  return std::ranges::any_of(applied(world).keys(Action::Pause),
                             [&](const std::string& key) { return input.getKeyDown(key); });
}

}  // namespace game
