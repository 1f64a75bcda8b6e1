#pragma once
// The player's own settings, kept in the settings store beside the keys of StoredKeys.hpp:
//   "soundVolume"  float, default 1: the sound volume, 0..1 (AudioListener's master volume)
//   "keyMap"       text, default empty (the default keys): the keyboard keys of each action, as
//                  "steerLeft=left,a;steerRight=right,d;gas=up,w;brake=down,s;handbrake=space;pause=escape"
// Reading applies them at once (the car's keys in the world's platform::vehicle::DrivingKeys, the volume
// in the audio mixer); the setters store and apply. Main thread.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Input;
class World;
}  // namespace platform

namespace game {

inline constexpr std::string_view kSoundVolumeKey = "soundVolume";
inline constexpr std::string_view kKeyMapKey = "keyMap";

enum class Action { SteerLeft, SteerRight, Gas, Brake, Handbrake, Pause };
inline constexpr int kActionCount = 6;
inline constexpr std::array<Action, kActionCount> kActions = {
    Action::SteerLeft, Action::SteerRight, Action::Gas, Action::Brake, Action::Handbrake, Action::Pause};
std::string_view actionName(Action action);   // "steerLeft", as stored
std::string_view actionLabel(Action action);  // "STEER LEFT", as the settings screen shows it

// Up to two keys (Input's key names) per action; no key serves two actions.
class KeyMap {
 public:
  static constexpr std::size_t kKeysPerAction = 2;
  static KeyMap defaults();
  // The stored text. Entries naming an unknown action or key are skipped and leave that action at its
  // default; a text whose keys would serve two actions gives the defaults whole.
  static KeyMap decode(std::string_view text);
  std::string encode() const;

  const std::vector<std::string>& keys(Action action) const { return keys_[static_cast<int>(action)]; }
  // The player picked `key` for `action`: it becomes that action's only key. An action that had the key
  // loses it, and takes the picked action's old first key when it has none left (the two swap).
  // False, changing nothing, when `key` is not a key name.
  bool assign(Action action, std::string_view key);

  bool operator==(const KeyMap&) const = default;

 private:
  std::array<std::vector<std::string>, kActionCount> keys_;
};

// The settings stored in the world's store, applied. Called when the program starts, after the store
// has opened.
void applyStoredPlayerSettings(platform::World& world);

float soundVolume(platform::World& world);
void setSoundVolume(platform::World& world, float volume);

// The key map applied last in the world.
const KeyMap& keyMap(platform::World& world);
// Stores the map in the world's store and applies it.
void setKeyMap(platform::World& world, const KeyMap& map);

// An action's keys as the player reads them, upper case, joined by `separator`: "UP / W".
std::string keysText(platform::World& world, Action action, std::string_view separator = " / ");

// The line the game scene shows under the driving controls, from the key map applied last:
// "Keys: steer LEFT/A RIGHT/D, gas UP/W, brake DOWN/S, handbrake SPACE, pause ESCAPE".
std::string keysHint(platform::World& world);

// Whether a pause key of the key map, or the Back key, went down this frame.
bool pauseKeyDown(platform::World& world, const platform::Input& input);

}  // namespace game
