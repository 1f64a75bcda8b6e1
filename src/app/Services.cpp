/*
 * Fills the world's services in dependency order: the configuration is loaded before the values
 * taken from it, and the settings store is opened before the stored car and player settings are
 * applied.
 */
#include "app/Services.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "game/AGameUtils.hpp"
#include "game/PlayerSettings.hpp"
#include "platform/core/Config.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Random.hpp"
#include "platform/os/Host.hpp"
#include "platform/os/Os.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/World.hpp"
#include "platform/vehicle/CarSettings.hpp"
#include "publisher/documents/QuorvaneAds.hpp"

namespace app {

void setUpServices(platform::World& world, const Options& options) {
  platform::Config& config = world.service<platform::Config>();
  config.load(options.assetsDir / "config.json");
  for (const auto& line : config.describe()) platform::log::info("Config: " + line);
  game::AGameUtils::reload(config);
  platform::os::setStoreWebUrlPattern(config.textOr("store_web_url_pattern", ""));
  world.service<platform::Random>().reseed(options.seed);
  platform::Resources::setAssetsRoot(options.assetsDir);
  world.service<platform::Prefs>().open(options.dataDir / "settings.db");
  world.service<platform::vehicle::CarSettings>().restoreStored();
  game::applyStoredPlayerSettings(world);

  const bool android = options.platform == "android";
  publisher::QuorvaneAds& ads = publisher::QuorvaneAds::shared();
  // The ads object is shared rather than a service of this world, so a later call for another
  // world overwrites its flag and query.
  ads.android = android;
  // The desktop's stand-in for the package manager: the apps the configuration says are installed.
  ads.installedAppQuery = [installed = config.list("installed_apps")](const std::string& package) {
    // Searches the list captured at set-up, by whole name; an empty list answers false for every
    // package.
    return std::find(installed.begin(), installed.end(), package) != installed.end();
  };
  // On android the host is not asked; elsewhere its own touch screen decides.
  platform::os::setTouchDevice(android || platform::os::hostTouchScreen());
}

}  // namespace app
