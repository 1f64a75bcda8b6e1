#pragma once
// The automatic driver in the game scene, for the program's --autopilot: puts the driver into the
// running level and reads the level's outcome the way the level controller takes it.
#include <string>

#include "autopilot/LevelRun.hpp"
#include "platform/scene/Handle.hpp"

namespace platform {
class World;
}
namespace level {
class Engine;
}

namespace autopilot {

// Adds the object "Autopilot" with the driver to the loaded scene (it goes with the scene). In a window
// the planned path is shown on the ground. The search runs in slices of the same size headless and in a
// window, so the plan is taken in the same frame either way.
Autopilot& attachToGame(platform::World& world, bool windowed);

// The outcome once the level controller has taken it (a crash before a parking, as it does), Playing
// until then or when the scene has no level controller.
Outcome gameOutcome(const platform::World& world);

// gameOutcome() for a caller that asks every frame: the scene's level controller is looked up once and
// kept (looked up again once it is gone or inactive), instead of a search of every object each frame.
// Main thread, one per world.
class OutcomeWatch {
 public:
  explicit OutcomeWatch(const platform::World& world) : world_(world) {}
  Outcome read();

 private:
  const platform::World& world_;
  platform::Ref<level::Engine> engine_;
};

// The one summary line: "level 7: won after 31.42 s of game time, 0.12 s of wall time".
std::string summaryLine(int level, Outcome outcome, double gameSeconds, double wallSeconds);

// The program's exit code for an outcome: 0 won, 1 lost, 2 neither.
int exitCodeFor(Outcome outcome);

}  // namespace autopilot
