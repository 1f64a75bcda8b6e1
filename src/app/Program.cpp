#include "app/Program.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "app/AssetsDir.hpp"
#include "app/Dump.hpp"
#include "app/FrameStats.hpp"
#include "app/StopSignals.hpp"
#include "app/Systems.hpp"
#include "autopilot/GameSession.hpp"
#include "game/PlayerSettings.hpp"
#include "game/StaticVariables.hpp"
#include "game/StoredKeys.hpp"
#include "platform/core/Config.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Random.hpp"
#include "platform/files/Files.hpp"
#include "platform/input/AutomationScript.hpp"
#include "platform/os/Host.hpp"
#include "platform/os/Os.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/RenderSystem.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/World.hpp"
#include "platform/sdk/Journal.hpp"
#include "platform/vehicle/CarSettings.hpp"
#include "publisher/QuorvaneAds.hpp"
#include "scenes/GameScene.hpp"
#include "scenes/MenuScene.hpp"
#include "scenes/Scenes.hpp"
#include "scenes/StartupScene.hpp"

namespace app {
namespace {

using platform::log::error;
using platform::log::info;

bool writeDump(platform::World& world, const std::string& file) {
  const std::string text = dumpState(world).dump(2) + "\n";
  if (!platform::files::writeWholeFileAtomic(file, text)) {
    error("Dump not written: " + file);
    return false;
  }
  return true;
}

// The scene to start in: the start-up scene (consent, then the main menu) unless the command line asks
// otherwise. --level and --continue go straight to the game scene of the steering side, filling the game
// state as the menu's Play leaves it (the headless runs of scripts/play use them).
int startScene(const Options& options) {
  using game::StaticVariables;
  if (options.continueProgress) {
    StaticVariables::currentLevel = game::read(game::kCurrentLevel);
    StaticVariables::steerPosition = game::read(game::kSteerPosition);
  }
  if (options.level) StaticVariables::currentLevel = *options.level;
  if (options.steer) StaticVariables::steerPosition = *options.steer == "right" ? 1 : 0;
  if (options.levelAutoTest) {
    scenes::gameSceneSwitches().levelAutoTest = true;
    scenes::gameSceneSwitches().levelAutoTestWaitTime = *options.levelAutoTest;
  }
  if (options.scene) return *options.scene;
  if (options.level || options.continueProgress)
    return StaticVariables::steerPosition != 0 ? scenes::kGameSceneRight : scenes::kGameSceneLeft;
  return scenes::kStartupScene;
}

// Without its shipped files the game would play an empty level: a missing or unreadable asset folder
// stops the program, naming the folder.
std::optional<std::string> assetsFolderProblem(const Options& options) {
  if (options.assetsDir.empty()) {
    std::string where;
    for (const auto& dir : options.assetsTried) where += (where.empty() ? "" : ", ") + dir.string();
    return "Asset folder not found (looked in " + (where.empty() ? std::string("no folder") : where) +
           "); name it with --assets or " + kAssetsEnv;
  }
  if (auto why = assetsProblem(options.assetsDir))
    return "Asset folder " + options.assetsDir.string() + " " + *why;
  return std::nullopt;
}

// What the frames use, on the heap: in a browser the frames run after run() has returned.
struct RunState {
  explicit RunState(const Options& o) : options(o) {}
  const Options options;
  platform::World world;
  std::optional<FrameStats> frameStats;  // with --frame-stats
};

}  // namespace

int run(const Options& givenOptions) {
  installStopSignals();
  const auto state = std::make_shared<RunState>(givenOptions);
  const Options& options = state->options;
  platform::World& world = state->world;
  platform::log::setClock([&world] { return world.time().realtimeSinceStartup; });

  if (!platform::files::ensureDir(options.dataDir))
    error("Data folder not usable: " + options.dataDir.string());
  platform::log::openFile(options.logFile);
  info("parking-game starting (" + std::string(options.headless ? "headless" : "windowed") + ", data in " +
       options.dataDir.string() + ")");
  if (const auto problem = assetsFolderProblem(options)) {
    error(*problem);
    std::fprintf(stderr, "parking-game: %s\n", problem->c_str());
    platform::log::setClock(nullptr);
    return 1;
  }

  platform::Config::shared().load(options.assetsDir / "config.json");
  for (const auto& line : platform::Config::shared().describe()) info("Config: " + line);
  platform::Random::shared().reseed(options.seed);
  platform::Resources::setAssetsRoot(options.assetsDir);
  platform::prefs().open(options.dataDir / "settings.db");
  platform::vehicle::CarSettings::shared().restoreStored();
  game::applyStoredPlayerSettings();
  publisher::QuorvaneAds::shared().android = options.platform == "android";
  platform::os::setTouchDevice(options.platform == "android" || platform::os::hostTouchScreen());

  std::optional<platform::AutomationScript> script;  // handed to the input system
  if (!options.scriptFile.empty()) {
    auto loaded = platform::AutomationScript::load(options.scriptFile);
    if (!loaded) {
      error(loaded.error());
      std::fprintf(stderr, "%s\n", loaded.error().c_str());
      return 2;
    }
    script = std::move(*loaded);
  }

  platform::sdk::setDataDir(options.dataDir);
  platform::sdk::setGameClock([&world] { return world.time().time; });
  const Services services = installSystems(world, options, std::move(script));
  const bool windowed = services.render && services.render->windowed();
  if (!options.headless && !windowed) {
    // Without a window nobody could play: say why once and end, rather than run unseen at full speed.
    error("No usable window (" + (services.render ? services.render->startFailure() : std::string()) +
          "): the game needs a window with an OpenGL 3.3 core context; exiting with status 1");
    return 1;
  }
  scenes::registerScenes(world);
  world.loadSceneNow(startScene(options));
  // The automatic driver joins the level; the level index is read before a win advances it.
  const int playedLevel = game::StaticVariables::currentLevel;
  if (options.autopilot) autopilot::attachToGame(world, windowed);

  // Headless frames all last --fixed-dt, so a run is repeatable; windowed frames last what they last,
  // capped so that a stall does not throw the game far ahead, and paced to the target frame rate.
  using Clock = std::chrono::steady_clock;
  const float fixedDt = static_cast<float>(options.fixedDt);
  const auto began = Clock::now();
  std::optional<FrameStats>& frameStats = state->frameStats;
  if (!options.frameStatsFile.empty()) frameStats.emplace();
  // One frame; false when the run is over. The browser paces its own frames.
  auto frame = [state, &world, &options, &frameStats, services, fixedDt, windowed, last = began,
                outcomeWatch = autopilot::OutcomeWatch(world)]() mutable -> bool {
    float dt = fixedDt;
    if (windowed) {
      if (!platform::os::hostPacesFrames()) {
        const int fps = world.time().targetFrameRate > 0 ? world.time().targetFrameRate : 60;
        const auto frameLength = std::chrono::duration<double>(1.0 / fps);
        std::this_thread::sleep_until(last + std::chrono::duration_cast<Clock::duration>(frameLength));
      }
      const auto now = Clock::now();
      dt = std::min(0.1f, std::chrono::duration<float>(now - last).count());
      last = now;
    }
    world.frame(dt);
    platform::prefs().retryIfDue();  // settings that a fault kept from the file
    if (frameStats) frameStats->afterFrame(world, services.render);
    if (options.frames && world.time().frameCount >= *options.frames) return false;
    if (options.seconds && world.time().time >= *options.seconds - 1e-9) return false;
    // Headless, the automatic driver's run ends with the outcome; a window stays to show it.
    if (options.autopilot && !windowed && outcomeWatch.read() != autopilot::Outcome::Playing) return false;
    return !world.quitRequested() && stopSignal() == 0;
  };
  platform::os::setStateReporter([&world] { return dumpState(world).dump(); });
  if (!world.quitRequested() && stopSignal() == 0) platform::os::runFrameLoop(std::move(frame));
  // In a browser the frames have only been scheduled; the run lives on in them.
  if (platform::os::hostPacesFrames()) return 0;
  platform::os::setStateReporter({});

  if (!options.screenshotFile.empty() && services.render)
    services.render->saveScreenshot(options.screenshotFile);
  const int signal = stopSignal();
  info("parking-game stopping after " + std::to_string(world.time().frameCount) + " frames" +
       (signal == SIGTERM  ? " (SIGTERM)"
        : signal == SIGINT ? " (SIGINT)"
                           : ""));
  if (!options.dumpFile.empty()) writeDump(world, options.dumpFile);
  if (frameStats) frameStats->write(options.frameStatsFile);
  int exitCode = 0;
  if (options.autopilot) {
    const autopilot::Outcome outcome = autopilot::gameOutcome(world);
    const std::string summary =
        autopilot::summaryLine(playedLevel, outcome, world.time().time + world.time().deltaTime,
                               std::chrono::duration<double>(Clock::now() - began).count());
    info(summary);
    std::printf("%s\n", summary.c_str());
    exitCode = autopilot::exitCodeFor(outcome);
  }
  if (signal != 0) exitCode = 128 + signal;
  platform::sdk::setGameClock({});
  platform::log::setClock(nullptr);
  return exitCode;
}

}  // namespace app
