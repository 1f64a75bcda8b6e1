#pragma once
// SHOW ME: after a player's second loss on a level (in this run) the crash panel offers to show how
// the level is done. Pressed, the level restarts as a demonstration: the level controller runs with
// Engine::demonstration set (its outcome stores nothing, sends no event, starts no chain and asks for no
// interstitial), the demonstration driver (installed by the program: the automatic driver, which draws
// its planned path on the ground) parks the car, and kReloadSeconds after the outcome the level starts
// again for the player.
//
// The script sits on the game canvas; `button` is the crash panel's SHOW ME button, shown with the
// retry button once the level has been lost twice; `banner` is shown during a demonstration.
// The world keeps (main thread) the losses per level index, the demonstration asked for, and the
// driver.
#include <functional>

#include "platform/scene/Component.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Handle.hpp"

namespace platform {
class World;
}

namespace level {

class Engine;

// Puts a driver into the loaded game scene that parks the car on its own; set once for the world.
using DemonstrationDriver = std::function<void(platform::World&)>;
void setDemonstrationDriver(platform::World& world, DemonstrationDriver driver);

class ShowMe : public platform::Behaviour {
 public:
  static constexpr int kLossesBeforeOffer = 2;
  static constexpr float kReloadSeconds = 2.5f;

  platform::Ref<Engine> engine;
  platform::Ref<platform::GameObject> button;  // on the crash panel
  platform::Ref<platform::GameObject> retry;   // the crash panel's retry button
  platform::Ref<platform::GameObject> banner;

  void awake() override;
  void start() override;
  void update() override;
  // The SHOW ME button: restarts this level as a demonstration.
  void ShowMeButton();
  // {"demonstration", "losses", "offered"}
  void describe(nlohmann::json& out) const override;

  // The losses of that level counted in this world (this run of the game).
  int lossesOf(int level) const;

 private:
  int level_ = 0;
  bool demonstration_ = false;
  bool lossCounted_ = false;
  double endedAt_ = -1.0;
};

}  // namespace level
