/*
 * Counts crashes per level and can replay a level with the installed driver in charge.
 * ShowMeButton() leaves a request in the world's service and restarts; awake() in the reloaded
 * scene consumes it and flags the engine, start() runs the driver, and update() restarts once more
 * after the outcome. In an ordinary game update() instead counts the loss and decides whether the
 * button shows.
 */
#include "level/ShowMe.hpp"

#include <map>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "game/StaticVariables.hpp"
#include "level/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/scene/World.hpp"

namespace level {

namespace {

struct Shared {
  std::map<int, int> losses;
  std::optional<int> demonstrationOf;  // the level to show when its scene next loads
  DemonstrationDriver driver;
};

// The losses and the asked-for demonstration outlive the game scene: they are the world's.
Shared& shared(platform::World& world) {
  return world.service<Shared>();
}

void setShown(const platform::Ref<platform::GameObject>& o, bool shown) {
  // update() calls this every frame, so setActive() is reached only when the state really changes.
  if (platform::GameObject* p = o.get(); p && p->activeSelf() != shown) p->setActive(shown);
}

}  // namespace

void setDemonstrationDriver(platform::World& world, DemonstrationDriver driver) {
  shared(world).driver = std::move(driver);
}

int ShowMe::lossesOf(int level) const {
  const Shared& s = shared(world());
  const auto it = s.losses.find(level);
  return it == s.losses.end() ? 0 : it->second;
}

void ShowMe::awake() {
  // Before the level controller's first poll: a demonstration must never take an outcome as a game.
  level_ = game::StaticVariables::currentLevel;
  Shared& s = shared(world());
  // An empty optional equals no level, not even level 0, so without a request this is false.
  demonstration_ = s.demonstrationOf == level_ && s.driver;
  // Cleared whether or not it matched: a request lasts for one scene load, and the restart after a
  // demonstration is an ordinary game.
  s.demonstrationOf.reset();
  if (Engine* e = engine.get()) e->demonstration = demonstration_;
}

void ShowMe::start() {
  setShown(banner, demonstration_);
  setShown(button, false);
  if (!demonstration_) return;
  platform::log::info("Show me: the automatic driver parks the car on level " + std::to_string(level_ + 1));
  shared(world()).driver(world());
}

void ShowMe::update() {
  const Engine* e = engine.get();
  if (!e || !e->ended()) return;
  if (demonstration_) {
    // The initial -1 means no outcome seen yet. An outcome at 30 s leads to the restart at 32.5 s.
    if (endedAt_ < 0.0) endedAt_ = world().time().time;
    if (world().time().time - endedAt_ >= kReloadSeconds) {
      // The difference is now hugely negative, so the test above cannot pass again.
      endedAt_ = 1e300;  // once
      if (Engine* restart = engine.get()) restart->ButtonRestartLevel();
    }
    return;
  }
  // crashed stays set over many frames; lossCounted_ makes them one loss per scene.
  if (game::StaticVariables::crashed && !lossCounted_) {
    lossCounted_ = true;
    ++shared(world()).losses[level_];
  }
  const platform::GameObject* r = retry.get();
  setShown(button, lossCounted_ && lossesOf(level_) >= kLossesBeforeOffer && shared(world()).driver && r &&
                       r->activeSelf());
}

void ShowMe::ShowMeButton() {
  shared(world()).demonstrationOf = level_;
  if (Engine* e = engine.get()) e->ButtonRestartLevel();
}

void ShowMe::describe(nlohmann::json& out) const {
  out["demonstration"] = demonstration_;
  out["losses"] = lossesOf(level_);
  const platform::GameObject* b = button.get();
  out["offered"] = b && b->activeSelf();
}

}  // namespace level
