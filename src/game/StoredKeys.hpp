#pragma once
// Every key the game keeps in the settings store (the world's, world.service<Prefs>()), with its type
// and its default when absent. Keys are case-sensitive and never deleted. The ad SDK and the car-controller
// package keep keys of their own in the same store; they are not listed here.
//
// Reads give the default when the key is absent (or holds another type), and clamp int keys to their
// range; writes go to the store at once, one key at a time, each its own committed transaction. Main thread.
#include <limits>
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

namespace platform {
class World;
}

namespace game {

// Reads are clamped to [min, max]: a value edited from outside the game (or written by a broken
// build) can hold any 32-bit integer, and keys that feed arithmetic must not overflow it.
struct IntKey {
  std::string_view name;
  int def;
  int min = std::numeric_limits<int>::min();
  int max = std::numeric_limits<int>::max();
};

// The bound of the counters that only ever grow or shrink by small steps (tokens, skips): far beyond
// anything a player reaches, far below where a step could overflow.
inline constexpr int kCounterLimit = 1'000'000;
// The bound of the reward counters, which may go negative and take any amount in one addition.
inline constexpr int kRewardLimit = 1'000'000'000;

// An int key whose default depends on where it is read: the caller passes it.
struct ContextIntKey {
  std::string_view name;
};

struct TextKey {
  std::string_view name;
  std::string_view def;
};

// A colour kept in the car-controller package's encoded form; absent or unreadable reads (0, 0, 0, 0).
struct ColorKey {
  std::string_view name;
};

// Zero-based index of the next level to play; 200 after the last level was won or skipped.
inline constexpr IntKey kCurrentLevel{"currentLevel", 0, 0, 200};
// Skip tokens the player holds.
inline constexpr IntKey kTokenBalance{"tokenBalance", 0, 0, kCounterLimit};
// 0 until the 10 starting tokens have been granted.
inline constexpr IntKey kOnetime{"onetime", 0};
// Skips since the last daily reset.
inline constexpr IntKey kSkipCount{"skipCount", 0, 0, kCounterLimit};
// Day of the month (1 to 31, local date) of the last "skipCount" reset.
inline constexpr IntKey kDay{"day", 0};
// 0 until the main menu's first-start set-up has run.
inline constexpr IntKey kConsent{"consent", 0};
// Car colour mode: 10 = preset colour from "CarColorSelected"; anything else = free colour from "cpp".
inline constexpr IntKey kIsPicking{"ispicking", 0};
// Last preset colour index passed to the colour choice.
inline constexpr IntKey kCb{"cb", 0};
// Index of the chosen preset colour. Default: 0 in the main menu; the value of "cb" in the game scene.
inline constexpr ContextIntKey kCarColorSelected{"CarColorSelected"};
// Free car colour.
inline constexpr ColorKey kCpp{"cpp"};
// Steering side, copied to StaticVariables::steerPosition.
inline constexpr IntKey kSteerPosition{"steerPosition", 0};
// Control type: 0 tilt, 1 buttons, 2 steering wheel; written by the menu's choice, and the car steers by it.
inline constexpr IntKey kControl{"Control", 2};
// 1 = the frame-rate readout shows in the game scenes; 0 = not.
inline constexpr IntKey kShowFps{"showFps", 0};
// 1 = automatic top camera off; anything else = on.
inline constexpr IntKey kAutoTopCamera{"autotopcamera", 0};
// Publisher game id: the prefix of every publisher file name.
inline constexpr TextKey kGameId{"GameId", ""};
// Ad consent: 1 given, 0 withdrawn.
inline constexpr IntKey kConsentAd{"ConsentAd", 0};
// 1 once the consent screen's OK was pressed (ticked or not); 0 again after a withdrawal.
inline constexpr IntKey kConsentAnswered{"ConsentAnswered", 0};
// Privacy policy accepted when 1.
inline constexpr IntKey kPrivacyAccepted{"PrivacyAccepted", 0};
// Reward counters of the persisted-values manager; no step of the game changes them.
inline constexpr IntKey kCoins{"Coins", 0, -kRewardLimit, kRewardLimit};
inline constexpr IntKey kDiamonds{"Diamonds", 0, -kRewardLimit, kRewardLimit};
inline constexpr IntKey kGems{"Gems", 0, -kRewardLimit, kRewardLimit};

int read(platform::World& world, const IntKey& key);
void write(platform::World& world, const IntKey& key, int value);

// The main menu passes 0, the game scene passes read(world, kCb).
int read(platform::World& world, const ContextIntKey& key, int contextDefault);
void write(platform::World& world, const ContextIntKey& key, int value);

std::string read(platform::World& world, const TextKey& key);
void write(platform::World& world, const TextKey& key, std::string_view value);

glm::vec4 read(platform::World& world, const ColorKey& key);
void write(platform::World& world, const ColorKey& key, const glm::vec4& color);

}  // namespace game
