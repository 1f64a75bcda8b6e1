/*
 * Maps package names to icon files and tests, writes and vets them. Callers get their path from
 * iconFile, the one place where the name is checked; isCached and storeIcon use the path as given.
 */
#include "crosspromo/IconCache.hpp"

#include <cstdint>
#include <span>
#include <system_error>
#include <utility>

#include "platform/core/Log.hpp"
#include "platform/files/Files.hpp"
#include "platform/render/Texture.hpp"
#include "platform/sdk/Journal.hpp"

namespace crosspromo {

namespace {
// Built on first use, so the setting also works when touched during another file's static
// initialisation.
std::optional<std::filesystem::path>& folderSetting() {
  static std::optional<std::filesystem::path> folder;
  return folder;
}
}  // namespace

void setIconCacheFolder(std::filesystem::path folder) {
  // An empty path clears the setting, which brings the fallback folders back.
  if (folder.empty())
    folderSetting().reset();
  else
    folderSetting() = std::move(folder);
}

std::filesystem::path iconCacheFolder() {
  if (folderSetting()) return *folderSetting();
  if (auto dir = platform::sdk::dataDir()) return *dir;
  return platform::files::defaultDataDir();
}

std::optional<std::filesystem::path> iconFile(std::string_view packageName) {
  if (!platform::files::isSafeFileName(packageName)) {
    platform::log::error("Icon cache: refused unsafe package name \"" + std::string(packageName) + "\"");
    return std::nullopt;
  }
  return iconCacheFolder() / (std::string(packageName) + ".png");
}

bool isCached(const std::filesystem::path& file) {
  // With an error_code, a path that can't be queried counts as not cached instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec);
}

bool storeIcon(const std::filesystem::path& file, std::string_view bytes) {
  if (!platform::files::ensureDir(file.parent_path())) return false;
  return platform::files::writeWholeFileAtomic(file, bytes);
}

bool isPicture(std::string_view bytes) {
  const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return static_cast<bool>(platform::decodeImage(view));
}

}  // namespace crosspromo
