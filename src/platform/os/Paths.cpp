#include "platform/os/Paths.hpp"

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "platform/files/Files.hpp"

namespace platform::os {

namespace {
// SDL hands out paths it allocated, each ending in the folder separator.
std::filesystem::path takeSdlPath(char* text) {
  if (text == nullptr) return {};
  std::filesystem::path path(text);
  SDL_free(text);
  return path.parent_path();  // drops the empty name after the trailing separator
}
}  // namespace

std::filesystem::path programDir() {
  std::filesystem::path dir = takeSdlPath(SDL_GetBasePath());
  return dir.is_absolute() ? dir : std::filesystem::path();
}

std::filesystem::path preferenceDir(std::string_view app) {
  const std::string name(app);
  // SDL would take a relative value as it is (and create the folder below the working directory).
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const bool relativeXdg = xdg != nullptr && *xdg != '\0' && !std::filesystem::path(xdg).is_absolute();
  if (relativeXdg) return files::defaultDataDir().parent_path() / name;
  // No organisation folder: the data sits directly in the user's data folder, as it always has.
  std::filesystem::path dir = takeSdlPath(SDL_GetPrefPath("", name.c_str()));
  if (dir.is_absolute()) return dir;
  // files::defaultDataDir() is the same Linux rule, with the relative-value and missing-HOME cases.
  return files::defaultDataDir().parent_path() / name;
}

}  // namespace platform::os
