/*
 * Places the driver in a loaded scene and turns what the level controller has recorded into an
 * outcome, a summary line and an exit code, with one mapping behind both ways of asking.
 */
#include "autopilot/GameSession.hpp"

#include <cstdio>

#include "game/StaticVariables.hpp"
#include "level/Engine.hpp"
#include "platform/scene/World.hpp"

namespace autopilot {

Autopilot& attachToGame(platform::World& world, bool windowed) {
  Autopilot::Settings settings;
  settings.drawPath = windowed;
  return world.createObject("Autopilot").addComponent<Autopilot>(settings);
}

namespace {

Outcome outcomeOf(const level::Engine* engine) {
  // The crash flag counts only after the controller has ended, so a crash it has not taken yet
  // still reads as Playing.
  if (!engine || !engine->ended()) return Outcome::Playing;
  return game::StaticVariables::crashed ? Outcome::Lost : Outcome::Won;
}

}  // namespace

Outcome gameOutcome(const platform::World& world) {
  return outcomeOf(world.findComponent<level::Engine>());
}

Outcome OutcomeWatch::read() {
  const level::Engine* engine = engine_.get();
  // A missing or inactive controller leads to a new search; when that finds none, the empty
  // reference makes the next call search again.
  if (!engine || !engine->gameObject().activeInHierarchy()) {
    engine = world_.findComponent<level::Engine>();
    engine_ = engine ? engine->gameObject().getRef<level::Engine>() : platform::Ref<level::Engine>();
  }
  return outcomeOf(engine);
}

std::string summaryLine(int level, Outcome outcome, double gameSeconds, double wallSeconds) {
  char line[160];
  std::snprintf(line, sizeof line, "level %d: %s after %.2f s of game time, %.2f s of wall time", level,
                outcomeName(outcome), gameSeconds, wallSeconds);
  return line;
}

int exitCodeFor(Outcome outcome) {
  switch (outcome) {
    case Outcome::Won:
      return 0;
    case Outcome::Lost:
      return 1;
    case Outcome::Playing:
      return 2;
  }
  return 2;
}

}  // namespace autopilot
