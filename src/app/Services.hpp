#pragma once
// The world's engine services as the program sets them up, once, after the log and before the first
// scene: the configuration read from <assets>/config.json (one "Config: " line per value, secrets
// masked) with the app settings and the host's store page pattern taken from it, the random source
// seeded with --seed, the layouts' folder, the settings store opened in the data folder and what the
// player keeps there applied (the car-controller package's settings, sound volume and keys), and the
// platform branch (--platform). Tests of the whole game call it on their own fresh world.
#include "app/Options.hpp"

namespace platform {
class World;
}

namespace app {

void setUpServices(platform::World& world, const Options& options);

}  // namespace app
