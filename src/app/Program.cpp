#include "app/Program.hpp"

#include <chrono>
#include <cstdio>

#include "app/Dump.hpp"
#include "platform/core/Config.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Random.hpp"
#include "platform/files/Files.hpp"
#include "platform/input/AutomationScript.hpp"
#include "platform/prefs/Prefs.hpp"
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

  std::optional<platform::AutomationScript> script;
  if (!options.scriptFile.empty()) {
    auto loaded = platform::AutomationScript::load(options.scriptFile);
    if (!loaded) {
      error(loaded.error());
      std::fprintf(stderr, "%s\n", loaded.error().c_str());
      return 2;
    }
    script = std::move(*loaded);
  }

  world.loadSceneNow(options.scene.value_or(0));

  // Headless frames all last --fixed-dt, so a run is repeatable.
  const float dt = static_cast<float>(options.fixedDt);
  for (;;) {
    if (script) {
      for (const auto& event : script->due(world.time().realtimeSinceStartup)) {
        if (event.kind == platform::ScriptEvent::Kind::Quit) world.quit();
      }
    }
    if (world.quitRequested()) break;
    world.frame(dt);
    if (options.frames && world.time().frameCount >= *options.frames) break;
    if (options.seconds && world.time().time >= *options.seconds - 1e-9) break;
    if (world.quitRequested()) break;
  }

  info("parking-game stopping after " + std::to_string(world.time().frameCount) + " frames");
  if (!options.dumpFile.empty()) writeDump(world, options.dumpFile);
  return 0;
}

}  // namespace app
