#pragma once
// The icon cache: one file per advertised app in the data folder, <folder>/<package name>.png, holding
// the icon exactly as downloaded. A file that exists counts as cached; it is never refreshed or deleted.
// Only the pre-fetcher (LoadAdIcon) and the cross-promotion icon (MiniADdIcon_script) read and write it.
//
// Package names come from remote documents, so a name only becomes a file name after the allow-list of
// platform::files::isSafeFileName; any other name is refused with one error line and no file is touched.
// Writes are whole or not at all (platform::files::writeWholeFileAtomic). Main thread only.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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

// Writes `bytes` whole as the cache file (creating the folder first). False, with an error line, when
// the folder cannot be made or the write fails; no partial file is ever left.
bool storeIcon(const std::filesystem::path& file, std::string_view bytes);

// Whether `bytes` decode as a picture the game can show (PNG or JPEG within the size limit). A response
// that is not one (an error page served with status 200, say) is never cached: a cached file is never
// refreshed, so a bad one would stay for good.
bool isPicture(std::string_view bytes);

}  // namespace crosspromo
