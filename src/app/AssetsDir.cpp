#include "app/AssetsDir.hpp"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/os/Paths.hpp"

namespace app {

namespace fs = std::filesystem;

namespace {
bool holdsConfig(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "config.json", ec);
}

// Whether `inner` lies inside `outer` (both made absolute and free of . and ..; no link is followed, so
// a program reached through a link to the build tree still counts as inside it).
bool isInside(const fs::path& inner, const fs::path& outer) {
  if (inner.empty() || outer.empty()) return false;
  const fs::path a = fs::absolute(inner).lexically_normal();
  const fs::path b = fs::absolute(outer).lexically_normal();
  auto ai = a.begin();
  for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
    if (bi->empty()) continue;  // the empty name after a trailing separator
    if (ai == a.end() || *ai != *bi) return false;
  }
  return true;
}
}  // namespace

AssetsLookup findAssets(const AssetsSearch& search) {
  AssetsLookup out;
  for (const fs::path& named : {search.given, search.fromEnv}) {
    if (named.empty()) continue;
    out.tried.push_back(named);
    out.chosen = named;
    return out;
  }
  std::vector<fs::path> candidates;
  if (!search.programDir.empty()) {
    candidates.push_back(search.programDir / "assets");
    candidates.push_back((search.programDir / search.installedAssets).lexically_normal());
  }
  if (isInside(search.programDir, search.buildDir)) candidates.push_back(search.checkoutAssets);
  for (const fs::path& dir : candidates) {
    out.tried.push_back(dir);
    if (holdsConfig(dir)) {
      out.chosen = dir;
      break;
    }
  }
  return out;
}

AssetsSearch assetsSearchHere(const fs::path& given) {
  AssetsSearch search;
  search.given = given;
  if (const char* env = std::getenv(kAssetsEnv); env != nullptr) search.fromEnv = env;
  search.programDir = platform::os::programDir();
  search.buildDir = PG_BUILD_DIR;
  search.checkoutAssets = PG_CHECKOUT_ASSETS_DIR;
  search.installedAssets = PG_INSTALLED_ASSETS;
  return search;
}

std::optional<std::string> assetsProblem(const fs::path& dir) {
  std::error_code ec;
  const fs::file_status status = fs::status(dir, ec);
  if (!fs::exists(status)) return "does not exist";
  if (!fs::is_directory(status)) return "is not a folder";
  // Listing the folder is what the game does with it (levels, publisher files); a folder without read
  // or search permission fails here instead of later as an empty level.
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr) return "cannot be read";
  ::closedir(listing);
  std::ifstream config(dir / "config.json");
  if (!config || !fs::is_regular_file(dir / "config.json", ec)) return "holds no readable config.json";
  return std::nullopt;
}

}  // namespace app
