#pragma once
// The command line of parking-game (`parking-game --help` lists every option).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Result.hpp"

namespace app {

struct Options {
  bool headless = false;
  std::filesystem::path dataDir;    // default: the system's preference folder for parking-game
  std::filesystem::path assetsDir;  // default: as app/AssetsDir.hpp finds it; empty when none was found
  std::optional<int> scene;         // build index to start in
  std::optional<long> frames;       // stop after this many frames
  std::optional<double> seconds;    // stop after this much simulated time
  double fixedDt = 1.0 / 60.0;      // headless frame length
  unsigned long seed = 1;
  std::string logFile;               // default: <data-dir>/game.log
  std::string dumpFile;              // write the state document here when the program ends
  std::string scriptFile;            // automation script
  std::string platform = "desktop";  // which platform branches of the game run
  std::string screenshotFile;        // windowed: a PNG of the last frame, written at exit
  std::string frameStatsFile;        // what each frame cost (FrameStats.hpp), written at exit
  int windowWidth = 1280;            // windowed: the window's size in points (--window-size WxH)
  int windowHeight = 720;
  bool adsPreview = false;  // interstitials show as a card the player closes
  // Start in the game scene at this level index, as if the main menu had set it (scene 2, or 3 when
  // the steering side is right), unless --scene names the scene.
  std::optional<int> level;
  std::optional<std::string> steer;  // "left" or "right": the steering side, as the menu would set it
  // Start in the game scene at the stored progress: the level index from "currentLevel" and the side
  // from "steerPosition", as the menu's Play would (until the menu exists).
  bool continueProgress = false;
  // The level controller's automatic test move: the car is put into the finish area this many seconds
  // after the game scene starts (a check of the win by eye).
  std::optional<float> levelAutoTest;
  // The automatic driver parks the car; the program exits when the level is won (0) or lost (1), or
  // with 2 after --seconds (180 s of game time unless given) with neither.
  bool autopilot = false;
  // The folders the asset search looked at, in order, for the message when it found none.
  std::vector<std::filesystem::path> assetsTried;
};

// The product's name and version, as --version prints them and the window's title shows the name.
extern const char* const kProductName;
extern const char* const kProductVersion;

// Parses argv. Returns the options, or an exit code when the program should stop at once (help and
// --version: 0, bad arguments: 2, after printing why).
platform::Result<Options> parseOptions(int argc, char** argv, int& exitCode);

}  // namespace app
