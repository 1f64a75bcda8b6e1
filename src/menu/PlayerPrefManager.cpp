/*
 * Adds reward amounts to three stored counters and reads them back. The object holds no copy of
 * the counts, so each call goes to the store. Despite their names the setters add rather than
 * replace, all through add(). The shared manager in _instance is filled by awake() or by
 * Instance(), whichever runs first.
 */
#include "menu/PlayerPrefManager.hpp"

#include <algorithm>
#include <memory>

#include "game/StoredKeys.hpp"
#include "platform/core/Log.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"

namespace menu {

namespace {
// The sum is taken in 64 bits and kept within the counter's range, so no amount overflows it.
void add(platform::World& world, const game::IntKey& key, int amount) {
  // The cast comes before the addition: 2147483647 + 1 gives 2147483648 here, and the clamp then
  // brings it back to key.max.
  const long long sum = static_cast<long long>(game::read(world, key)) + amount;
  game::write(world, key, static_cast<int>(std::clamp<long long>(sum, key.min, key.max)));
}
}  // namespace

PlayerPrefManager& PlayerPrefManager::Instance(platform::World& world) {
  if (!_instance) {
    if (PlayerPrefManager* found = world.findComponent<PlayerPrefManager>()) {
      // This may happen before the found manager's awake, which then sees itself in _instance and
      // keeps its object.
      _instance = found->gameObject().getRef<PlayerPrefManager>();
    } else {
      platform::log::error("PlayerPrefManager: no manager in the loaded scenes; a bare one is made");
      // Its awake makes it the shared one, unless a scene build holds awakes back until it ends.
      platform::GameObject& bare = world.createObject("PlayerPrefManager");
      bare.addComponent<PlayerPrefManager>();
      if (!_instance) _instance = bare.getRef<PlayerPrefManager>();
    }
  }
  return *_instance.get();
}

void PlayerPrefManager::awake() {
  if (!_instance) {
    _instance =
        platform::Ref<PlayerPrefManager>(std::static_pointer_cast<PlayerPrefManager>(shared_from_this()));
    return;
  }
  // The comparison with this matters because Instance() may already have stored this very manager;
  // only a different one removes its object.
  if (_instance.get() != this) world().destroy(gameObject());
}

void PlayerPrefManager::start() {
  platform::log::info(kStartedLine);
}

void PlayerPrefManager::SetGameCoins(int coins) {
  add(world(), game::kCoins, coins);
}
void PlayerPrefManager::SetGameDiamonds(int diamond) {
  add(world(), game::kDiamonds, diamond);
}
void PlayerPrefManager::SetGameGems(int Gems) {
  add(world(), game::kGems, Gems);
}

void PlayerPrefManager::SetGameReward(int coins, int diamond, int Gems) {
  SetGameCoins(coins);
  SetGameDiamonds(diamond);
  SetGameGems(Gems);
}

int PlayerPrefManager::GetGameCoins() const {
  return game::read(world(), game::kCoins);
}
int PlayerPrefManager::GetGameDiamonds() const {
  return game::read(world(), game::kDiamonds);
}
int PlayerPrefManager::GetGameGems() const {
  return game::read(world(), game::kGems);
}

}  // namespace menu
