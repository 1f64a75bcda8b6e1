#pragma once
// The reward counters "Coins", "Diamonds" and "Gems" (stored ints, default 0). No step of the game
// changes them; they are kept for screens that show rewards.
//
// Singleton: the first manager created is the shared one; a later one destroys its own scene object
// when it is created. Instance() finds the manager of the loaded scenes when none is stored (a scene
// load leaves the stored one empty), and makes a bare one on an object of its own when the scenes have
// none. Main thread only.
#include "platform/scene/Component.hpp"
#include "platform/scene/Handle.hpp"

namespace platform {
class World;
}

namespace menu {

class PlayerPrefManager : public platform::Behaviour {
 public:
  static constexpr const char* kStartedLine = "initialized PlayerPrefManager";

  static PlayerPrefManager& Instance(platform::World& world);

  void awake() override;
  void start() override;

  // Each adds the amount (which may be negative) to its stored counter.
  void SetGameCoins(int coins);
  void SetGameDiamonds(int diamond);
  void SetGameGems(int Gems);
  void SetGameReward(int coins, int diamond, int Gems);

  int GetGameCoins() const;
  int GetGameDiamonds() const;
  int GetGameGems() const;

 private:
  static inline platform::Ref<PlayerPrefManager> _instance;
};

}  // namespace menu
