#pragma once
// The command line of parking-game (`parking-game --help` lists every option).
#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/Result.hpp"

namespace app {

struct Options {
  bool headless = false;
  std::filesystem::path dataDir;       // default: $XDG_DATA_HOME/parking-game
  std::filesystem::path assetsDir;     // default: the assets folder next to the program's sources
  std::optional<int> scene;            // build index to start in
  std::optional<long> frames;          // stop after this many frames
  std::optional<double> seconds;       // stop after this much simulated time
  double fixedDt = 1.0 / 60.0;         // headless frame length
  unsigned long seed = 1;
  std::string logFile;                 // default: <data-dir>/game.log
  std::string dumpFile;                // write the state document here when the program ends
  std::string scriptFile;              // automation script
  std::string platform = "desktop";    // which platform branches of the game run
  std::string screenshotFile;          // windowed: a PNG of the last frame, written at exit
  bool adsPreview = false;             // interstitials show as a card the player closes
};

// Parses argv. Returns the options, or an exit code when the program should stop at once (help: 0,
// bad arguments: 2, after printing why).
platform::Result<Options> parseOptions(int argc, char** argv, int& exitCode);

}  // namespace app
