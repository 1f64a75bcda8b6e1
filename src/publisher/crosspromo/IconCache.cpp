/*
 * Keeps downloaded icons on disk within a byte budget. iconFile() turns a package name into a
 * path, isCached() tests that path, and the caller then either reads it through readIcon() or
 * hands new bytes to storeIcon(), which writes them and prunes the folder. The folder setting is
 * the state held in memory; which icons exist and how recently they were used is read from the
 * file system when needed, so there is no index to keep in step.
 */
#include "publisher/crosspromo/IconCache.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/Config.hpp"
#include "platform/core/Log.hpp"
#include "platform/files/Files.hpp"
#include "platform/render/Texture.hpp"
#include "platform/sdk/Journal.hpp"

namespace crosspromo {

namespace {
std::optional<std::filesystem::path>& folderSetting() {
  static std::optional<std::filesystem::path> folder;
  return folder;
}
}  // namespace

void setIconCacheFolder(std::filesystem::path folder) {
  // An empty path brings back the default lookup of iconCacheFolder() instead of naming the
  // working directory.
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
  // The error-code overload turns a file system failure into false instead of an exception.
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec);
}

bool storeIcon(const platform::Config& config, const std::filesystem::path& file, std::string_view bytes) {
  const std::uintmax_t cap = iconCacheCapBytes(config);
  // Tested before the write: as the newest file, an icon above the cap would be the first not to
  // fit, and pruning would then delete it and every older icon with it.
  if (bytes.size() > cap) {
    platform::log::error("Icon cache: " + file.filename().string() + " (" + std::to_string(bytes.size()) +
                         " bytes) is larger than the cache's cap of " + std::to_string(cap) +
                         " bytes; not cached");
    return false;
  }
  if (!platform::files::ensureDir(file.parent_path())) return false;
  if (!platform::files::writeWholeFileAtomic(file, bytes)) return false;
  pruneIconCache(cap);
  return true;
}

bool isPicture(std::string_view bytes) {
  const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return static_cast<bool>(platform::decodeImage(view));
}

}  // namespace crosspromo

namespace crosspromo {

namespace {
constexpr std::uintmax_t kDefaultCapBytes = 8u * 1024u * 1024u;
}  // namespace

std::optional<std::string> readIcon(const std::filesystem::path& file) {
  auto bytes = platform::files::readWholeFile(file);
  if (bytes) {
    // Recency for the cap; a file that cannot be touched merely looks older than it is.
    std::error_code ec;
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now(), ec);
  }
  return bytes;
}

std::uintmax_t iconCacheCapBytes(const platform::Config& config) {
  const auto text = config.text("icon_cache_max_bytes");
  if (!text) return kDefaultCapBytes;
  std::uintmax_t cap = 0;
  const char* end = text->data() + text->size();
  const auto [last, ec] = std::from_chars(text->data(), end, cap);
  // Trailing text such as "8MB", a minus sign and a number too large for the type all end here;
  // "0" is accepted and leaves no room for an icon that has any bytes.
  if (ec != std::errc() || last != end) {
    platform::log::error("Icon cache: icon_cache_max_bytes is not a whole number of bytes; 8 MiB apply");
    return kDefaultCapBytes;
  }
  return cap;
}

void pruneIconCache(std::uintmax_t capBytes) {
  struct Icon {
    std::filesystem::path path;
    std::filesystem::file_time_type used;
    std::uintmax_t bytes;
  };
  std::vector<Icon> icons;
  std::error_code ec;
  // A folder that does not exist sets ec, so the loop is skipped and nothing is pruned.
  for (std::filesystem::directory_iterator it(iconCacheFolder(), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::filesystem::path& path = it->path();
    if (path.extension() != ".png" || !platform::files::isSafeFileName(path.stem().string())) continue;
    std::error_code fileEc;
    // symlink_status() does not follow links, so a link to a picture is not taken for a regular
    // file.
    if (!std::filesystem::is_regular_file(it->symlink_status(fileEc))) continue;
    const auto used = std::filesystem::last_write_time(path, fileEc);
    if (fileEc) continue;
    const auto bytes = std::filesystem::file_size(path, fileEc);
    if (fileEc) continue;
    icons.push_back({path, used, bytes});
  }
  // Most recent first; the name settles ties so the outcome does not depend on the listing's order.
  std::ranges::sort(icons, [](const Icon& a, const Icon& b) {
    return a.used != b.used ? a.used > b.used : a.path < b.path;
  });
  // From the first icon that does not fit on, every older one goes too.
  std::uintmax_t kept = 0;
  bool full = false;
  for (const Icon& icon : icons) {
    // With a cap of 100 and sizes 60, 50 and 10 from newest to oldest, 60 stays, 110 exceeds the
    // cap, and the 10 goes as well although it would still fit.
    full = full || kept + icon.bytes > capBytes;
    if (!full) {
      kept += icon.bytes;
      continue;
    }
    std::error_code removeEc;
    if (std::filesystem::remove(icon.path, removeEc))
      platform::log::info("Icon cache: dropped the least recently used " + icon.path.filename().string());
  }
}

}  // namespace crosspromo
