#pragma once
// Where the game's shipped files (config.json, Resources/, StreamingAssets/, fonts/) are found at run
// time, and whether a folder is usable as such. Blocking (a few file-system calls); main thread.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

// The environment variable that names the asset folder when --assets does not.
inline constexpr const char* kAssetsEnv = "PARKING_ASSETS";

struct AssetsLookup {
  std::filesystem::path chosen;              // empty when no candidate holds the game's files
  std::vector<std::filesystem::path> tried;  // every folder looked at, in order
};

// What to look at. `given` (--assets) and `fromEnv` (kAssetsEnv) are taken as they are when not empty,
// the first before the second, without looking further: the player asked for that folder. Otherwise the
// first of these holding a config.json: <programDir>/assets (a portable unpacked copy),
// <programDir>/<installedAssets> (the installed layout, ../share/parking-game), and the checkout's
// assets/ only when the program runs from inside the build tree `buildDir`.
struct AssetsSearch {
  std::filesystem::path given;
  std::filesystem::path fromEnv;
  std::filesystem::path programDir;
  std::filesystem::path buildDir;
  std::filesystem::path checkoutAssets;
  std::filesystem::path installedAssets = "../share/parking-game";  // relative to programDir
};
AssetsLookup findAssets(const AssetsSearch& search);

// The search of this build: the command line's folder, $PARKING_ASSETS, the program's folder from the
// system, and the build tree and checkout this program was compiled in.
AssetsSearch assetsSearchHere(const std::filesystem::path& given);

// Why `dir` cannot serve as the asset folder ("does not exist", "is not a folder", "cannot be read",
// "holds no readable config.json"), or nullopt when it can.
std::optional<std::string> assetsProblem(const std::filesystem::path& dir);

}  // namespace app
