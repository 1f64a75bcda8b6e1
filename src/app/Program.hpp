#pragma once
// The program: sets up the log, config, settings store and engine services, registers the scenes, and
// runs the frame loop windowed or headless until a limit, a scripted quit or the game quits.
#include "app/Options.hpp"

namespace app {

int run(const Options& options);

}  // namespace app
