// The frames a player feels, each figure against its goal, in one run:
//  1. planning: the longest frame of levels 178, 183, 188 and 193 played headless by the automatic
//     driver (the whole game world, frames of 1/60 s, from the scene's start to the win), goal 16.7 ms;
//     with --levels A-B, the same for every level of that range (to size the planner's slice).
// One core, Release:
//   cmake --preset release && cmake --build build/release --target bench_smooth
//   taskset -c 3 build/release/bench/bench_smooth [--levels A-B]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Options.hpp"
#include "app/Systems.hpp"
#include "autopilot/Autopilot.hpp"
#include "autopilot/GameSession.hpp"
#include "game/StaticVariables.hpp"
#include "platform/core/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/World.hpp"
#include "scenes/GameScene.hpp"
#include "scenes/Scenes.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;

double msSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct LevelFrames {
  double longestMs = 0.0;  // the longest frame, the scene's load excluded (it happens before the first)
  double planningLongestMs = 0.0;  // the longest frame while the driver plans
  int planningFrames = 0;
  long longestFrame = 0;
  const char* longestState = "";  // the driver's state after the longest frame
  bool won = false;
};

// The level played headless from the game scene's start to its outcome, each frame timed.
LevelFrames playLevel(int level) {
  platform::World world;
  app::Options options;
  options.headless = true;
  app::installSystems(world, options, std::nullopt);
  scenes::registerScenes(world);
  game::StaticVariables::currentLevel = level;
  world.loadSceneNow(scenes::kGameSceneLeft);
  autopilot::Autopilot& driver = autopilot::attachToGame(world, false);
  autopilot::OutcomeWatch outcome(world);
  LevelFrames f;
  while (world.time().time < 180.0) {
    const bool planning = driver.state() == autopilot::Autopilot::State::Planning;
    const auto t0 = Clock::now();
    world.frame(kFrame);
    const double ms = msSince(t0);
    if (ms > f.longestMs) {
      f.longestMs = ms;
      f.longestFrame = world.time().frameCount;
      f.longestState = autopilot::Autopilot::stateName(driver.state());
    }
    if (planning) {
      f.planningLongestMs = std::max(f.planningLongestMs, ms);
      ++f.planningFrames;
    }
    if (outcome.read() != autopilot::Outcome::Playing) break;
  }
  f.won = autopilot::gameOutcome(world) == autopilot::Outcome::Won;
  return f;
}

void planningFrames(const std::vector<int>& levels, bool summary) {
  std::printf("planning: the longest frame of a level played headless by the automatic driver\n");
  double worst = 0.0;
  int over = 0;
  for (const int level : levels) {
    const LevelFrames f = playLevel(level);
    worst = std::max(worst, f.longestMs);
    over += f.longestMs > 16.7;
    std::printf(
        "  level %3d: longest frame %6.2f ms (goal <= 16.7 ms: %s); while planning %6.2f ms over %d frames; "
        "the longest: frame %ld, %s%s\n",
        level, f.longestMs, f.longestMs <= 16.7 ? "met" : "MISSED", f.planningLongestMs, f.planningFrames,
        f.longestFrame, f.longestState, f.won ? "" : "; NOT WON");
  }
  if (summary)
    std::printf("  all %zu levels: worst frame %.2f ms, %d over 16.7 ms\n", levels.size(), worst, over);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> levels{178, 183, 188, 193};
  bool range = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--levels") == 0 && i + 1 < argc) {
      int a = 0, b = 0;
      if (std::sscanf(argv[++i], "%d-%d", &a, &b) == 2) {
        levels.clear();
        for (int l = a; l <= b; ++l) levels.push_back(l);
        range = true;
      }
    }
  }
  platform::log::setStderr(false);
  platform::Resources::setAssetsRoot(PG_ASSETS_DIR);
  const auto data = std::filesystem::temp_directory_path() / "pg-bench-smooth";
  std::filesystem::create_directories(data);
  platform::prefs().open(data / "settings.db");
  planningFrames(levels, range);
  return 0;
}
