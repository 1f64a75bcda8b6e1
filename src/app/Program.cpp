#include "app/Program.hpp"

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/Dump.hpp"
#include "app/Systems.hpp"
#include "platform/core/Config.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Random.hpp"
#include "platform/files/Files.hpp"
#include "platform/input/AutomationScript.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/RenderSystem.hpp"
#include "platform/sdk/Journal.hpp"
#include "scenes/Scenes.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/World.hpp"

namespace app {
namespace {

using platform::log::error;
using platform::log::info;

bool writeDump(const platform::World& world, const std::string& file) {
  const std::string text = dumpState(world).dump(2) + "\n";
  if (!platform::files::writeWholeFileAtomic(file, text)) {
    error("Dump not written: " + file);
    return false;
  }
  return true;
}

}  // namespace

int run(const Options& options) {
  platform::World world;
  platform::log::setClock([&world] { return world.time().realtimeSinceStartup; });

  if (!platform::files::ensureDir(options.dataDir)) error("Data folder not usable: " + options.dataDir.string());
  platform::log::openFile(options.logFile);
  info("parking-game starting (" + std::string(options.headless ? "headless" : "windowed") + ", data in " +
       options.dataDir.string() + ")");

  platform::Config::shared().load(options.assetsDir / "config.json");
  for (const auto& line : platform::Config::shared().describe()) info("Config: " + line);
  platform::Random::shared().reseed(options.seed);
  platform::Resources::setAssetsRoot(options.assetsDir);
  platform::prefs().open(options.dataDir / "settings.db");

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
  scenes::registerScenes(world);
  world.loadSceneNow(options.scene.value_or(0));

  // Headless frames all last --fixed-dt, so a run is repeatable; windowed frames last what they last,
  // capped so that a stall does not throw the game far ahead, and paced to the target frame rate.
  using Clock = std::chrono::steady_clock;
  const float fixedDt = static_cast<float>(options.fixedDt);
  auto last = Clock::now();
  while (!world.quitRequested()) {
    float dt = fixedDt;
    if (windowed) {
      const int fps = world.time().targetFrameRate > 0 ? world.time().targetFrameRate : 60;
      const auto frameLength = std::chrono::duration<double>(1.0 / fps);
      std::this_thread::sleep_until(last + std::chrono::duration_cast<Clock::duration>(frameLength));
      const auto now = Clock::now();
      dt = std::min(0.1f, std::chrono::duration<float>(now - last).count());
      last = now;
    }
    world.frame(dt);
    if (options.frames && world.time().frameCount >= *options.frames) break;
    if (options.seconds && world.time().time >= *options.seconds - 1e-9) break;
  }

  if (!options.screenshotFile.empty() && services.render) services.render->saveScreenshot(options.screenshotFile);
  info("parking-game stopping after " + std::to_string(world.time().frameCount) + " frames");
  if (!options.dumpFile.empty()) writeDump(world, options.dumpFile);
  platform::sdk::setGameClock({});
  platform::log::setClock(nullptr);
  return 0;
}

}  // namespace app
