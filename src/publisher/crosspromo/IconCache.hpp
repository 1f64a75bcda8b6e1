#pragma once
// The icon cache: one file per advertised app in the data folder, <folder>/<package name>.png, holding
// the icon exactly as downloaded. A file that exists counts as cached; it is never refreshed.
// Only the pre-fetcher (LoadAdIcon) and the cross-promotion icon (MiniADdIcon_script) read and write it.
//
// Size cap: the configuration value "icon_cache_max_bytes" (default 8 MiB, PARKING_ICON_CACHE_MAX_BYTES
// overrides it). After each icon is stored, the least recently used icons beyond the cap are deleted.
// Recency is the file's modification time: a write sets it and readIcon() touches it, so a shown icon
// counts as used. The cache's files are the folder's regular "<safe name>.png" files; nothing else in
// the folder (the settings store, the log, folders, links) is counted or touched.
//
// Package names come from remote documents, so a name only becomes a file name after the allow-list of
// platform::files::isSafeFileName; any other name is refused with one error line and no file is touched.
// Writes are whole or not at all (platform::files::writeWholeFileAtomic). Main thread only.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class Config;
}

namespace crosspromo {

// The folder the cache lives in. Until set (the program sets its data folder; tests a temporary one)
// it is the folder the SDK journals use (platform::sdk::dataDir), else platform::files::defaultDataDir().
void setIconCacheFolder(std::filesystem::path folder);
std::filesystem::path iconCacheFolder();

// The cache file of `packageName`; nullopt, with the error line
// "Icon cache: refused unsafe package name \"<name>\"", when the name fails the allow-list.
std::optional<std::filesystem::path> iconFile(std::string_view packageName);

// Whether the cache file of an (already checked) path exists as a regular file.
bool isCached(const std::filesystem::path& file);

// Writes `bytes` whole as the cache file (creating the folder first), then prunes the cache to its cap.
// False, with an error line, when the folder cannot be made, the write fails or the icon alone is
// larger than the cap; no partial file is ever left.
bool storeIcon(const platform::Config& config, const std::filesystem::path& file, std::string_view bytes);

// The bytes of a cached icon (nullopt when unreadable), marking it as just used.
std::optional<std::string> readIcon(const std::filesystem::path& file);

// The cap in bytes: the configuration's "icon_cache_max_bytes", or 8 MiB when unset or not a whole
// number (then with an error line each time it is read, i.e. once per icon stored).
std::uintmax_t iconCacheCapBytes(const platform::Config& config);

// Deletes the least recently used icons of the cache folder until the rest fit in `capBytes` (the
// most recent are kept). A file that vanishes meanwhile or cannot be deleted is passed over.
void pruneIconCache(std::uintmax_t capBytes);

// Whether `bytes` decode as a picture the game can show (PNG or JPEG within the size limit). A response
// that is not one (an error page served with status 200, say) is never cached: a cached file is never
// refreshed, so a bad one would stay for good.
bool isPicture(std::string_view bytes);

}  // namespace crosspromo
