#include "level/IntroSkip.hpp"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "game/StaticVariables.hpp"
#include "level/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/input/Input.hpp"
#include "platform/scene/World.hpp"

namespace level {

namespace {

// The levels started in this world (this run of the game), whose intro a tap may skip.
struct StartedLevels {
  std::set<int> levels;
};

bool tappedOrPressed(const platform::Input& input) {
  if (input.anyKeyDown() || input.getMouseButtonDown(0)) return true;
  return std::ranges::any_of(input.rawTouches(),
                             [](const platform::Touch& t) { return t.phase == platform::TouchPhase::Began; });
}

}  // namespace

void IntroSkip::start() {
  // The level controller has settled the level index in its awake.
  offered_ = !world().service<StartedLevels>().levels.insert(game::StaticVariables::currentLevel).second;
  if (platform::GameObject* h = hint.get()) h->setActive(offered_);
}

void IntroSkip::update() {
  if (!offered_) return;
  const Engine* e = engine.get();
  if (!e) return;
  if (e->introEnded() && e->driverSeated()) {
    finish();
    return;
  }
  if (skipping_ || !tappedOrPressed(platform::Input::of(world()))) return;
  skipping_ = true;
  if (platform::GameObject* h = hint.get()) h->setActive(false);
  savedSteps_ = world().time().maxFixedStepsPerFrame;
  world().time().maxFixedStepsPerFrame = std::max(savedSteps_, kFastSteps);
  world().setTimeScale(kFastForward);
  platform::log::info("Intro skipped");
}

void IntroSkip::restoreClock() {
  if (!skipping_) return;
  world().setTimeScale(1.0f);
  world().time().maxFixedStepsPerFrame = savedSteps_;
  skipping_ = false;
}

void IntroSkip::finish() {
  restoreClock();
  offered_ = false;
  if (platform::GameObject* h = hint.get()) h->setActive(false);
}

void IntroSkip::onDestroy() {
  // A scene load in the middle of a skip leaves the clock as it found it.
  restoreClock();
}

void IntroSkip::describe(nlohmann::json& out) const {
  out["offered"] = offered_;
  out["skipping"] = skipping_;
}

}  // namespace level
