/*
 * Turns argv into a filled Options, or into an error plus an exit code. The options are registered
 * first, bound by reference to fields of the result or to local strings, some with checks that run
 * during the parse. Values that depend on the outcome are filled in only after a successful parse:
 * the folders, the log file, the autopilot's time limit and the window size.
 */
#include "app/Options.hpp"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "app/AssetsDir.hpp"
#include "platform/os/Paths.hpp"

namespace app {

// The header's extern declarations give these constants external linkage; a const at namespace
// scope would otherwise be private to this file.
const char* const kProductName = PG_PRODUCT_NAME;
const char* const kProductVersion = PG_PRODUCT_VERSION;

platform::Result<Options> parseOptions(int argc, char** argv, int& exitCode) {
  Options o;
  CLI::App cli{"parking-game: park the car in the marked bay without touching anything"};
  cli.footer(
      "Exit status: 0 when the run ends (--frames, --seconds, a quit); with --autopilot 0 won, 1 lost, 2\n"
      "neither; 1 when no window with an OpenGL 3.3 core context can be opened; 2 for a refused argument;\n"
      "128 + N after signal N (143 SIGTERM, 130 SIGINT), which end the run cleanly in every mode.");
  // CLI11 keeps references to these strings and writes to them during the parse, so they have to
  // live until then. One that is still empty afterwards selects the default.
  std::string dataDir, assetsDir;
  cli.set_version_flag("--version", std::string(kProductName) + " " + kProductVersion,
                       "Print the product's name and version and exit");
  cli.add_flag("--headless", o.headless,
               "No window, no GPU, no audio; fixed frame time, as fast as possible");
  cli.add_option("--data-dir", dataDir,
                 "Folder for settings, log and caches (default $XDG_DATA_HOME/parking-game)");
  cli.add_option("--assets", assetsDir,
                 "Folder holding config.json, Resources/ and StreamingAssets/ (default $PARKING_ASSETS, "
                 "else beside the program or in its share/parking-game folder)");
  // Zero is a valid build index, whereas the frame and second limits below have to be above zero.
  cli.add_option("--scene", o.scene, "Build index of the scene to start in")->check(CLI::NonNegativeNumber);
  cli.add_option("--frames", o.frames, "Exit 0 after this many frames")->check(CLI::PositiveNumber);
  cli.add_option("--seconds", o.seconds, "Exit 0 after this many seconds of simulated time")
      ->check(CLI::PositiveNumber);
  cli.add_option("--fixed-dt", o.fixedDt, "Length of a headless frame in seconds")
      ->capture_default_str()
      ->check(CLI::Range(1e-4, 1.0));
  cli.add_option("--seed", o.seed, "Seed of the random source")->capture_default_str();
  cli.add_option("--log-file", o.logFile, "Log file (default <data-dir>/game.log)");
  cli.add_option("--dump", o.dumpFile, "Write the game's state as JSON to this file when the program ends");
  cli.add_option("--script", o.scriptFile, "Automation script: timed clicks, keys, pointer and touch events");
  cli.add_option("--platform", o.platform, "Which platform branches of the game run")
      ->capture_default_str()
      ->check(CLI::IsMember({"android", "desktop"}));
  cli.add_option("--screenshot", o.screenshotFile, "Windowed: write a PNG of the last frame here at exit");
  std::string windowSize;
  cli.add_option("--window-size", windowSize, "Windowed: the window's size in points, WxH (default 1280x720)")
      ->check([](const std::string& text) -> std::string {
        int w = 0, h = 0;
        char x = 0, rest = 0;
        // The fourth conversion catches trailing characters: "1280x720" yields 3 and passes, while
        // "1280x720p" yields 4 and "1280x" yields 2, so both are refused. Sides of exactly 240 and
        // 7680 pass.
        if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || x != 'x' || w < 240 || h < 240 ||
            w > 7680 || h > 7680)
          return "expected WxH with each side from 240 to 7680, such as 720x1280";
        return {};
      });
  cli.add_option("--frame-stats", o.frameStatsFile,
                 "Write what each frame cost (times, draw calls, triangles, GL state changes) here at exit");
  cli.add_flag("--ads-preview", o.adsPreview, "Show each interstitial as a plain card the player closes");
  cli.add_option("--level", o.level, "Start the game scene at this level index (0 is the first level)");
  cli.add_option("--steer", o.steer,
                 "Steering wheel side of the game scene: left (scene 2) or right (scene 3)")
      ->check(CLI::IsMember({"left", "right"}));
  cli.add_flag("--continue", o.continueProgress,
               "Start the game scene at the stored level and steering side");
  cli.add_option("--level-auto-test", o.levelAutoTest,
                 "Test: put the car into the finish area after this many seconds")
      ->check(CLI::NonNegativeNumber);
  cli.add_flag(
      "--autopilot", o.autopilot,
      "The automatic driver parks the car; exit 0 won, 1 lost, 2 neither after --seconds (default 180)");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help prints and ends with 0; every refused argument ends with 2 after saying why.
    exitCode = cli.exit(e, std::cout, std::cerr) == 0 ? 0 : 2;
    // Help and version requests reach this return too, with exitCode 0, so a caller has to read
    // exitCode and not take the error alone as a refused argument.
    return platform::Error{e.what()};
  }
  o.dataDir = dataDir.empty() ? platform::os::preferenceDir("parking-game") : std::filesystem::path(dataDir);
  AssetsLookup assets = findAssets(assetsSearchHere(assetsDir));
  o.assetsDir = std::move(assets.chosen);
  o.assetsTried = std::move(assets.tried);
  // This has to follow the choice of data folder, from which the default path is built: --data-dir
  // /tmp/a gives /tmp/a/game.log.
  if (o.logFile.empty()) o.logFile = (o.dataDir / "game.log").string();
  // This tests whether a limit was given, not its value, so an explicit --seconds 30 is kept.
  if (o.autopilot && !o.seconds) o.seconds = 180.0;
  if (!windowSize.empty())
    std::sscanf(windowSize.c_str(), "%dx%d", &o.windowWidth, &o.windowHeight);  // checked above
  exitCode = 0;
  return o;
}

}  // namespace app
