#pragma once
// Whole-file access and the game's data folder. Every write is whole or not at all: a reader sees either
// the old content or the new one, also after a power cut or a kill in the middle of the write.
// Blocking calls; any thread.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::files {

// The whole content of a regular file; nullopt when it is absent, not a regular file or unreadable.
// Writes no log line: callers decide whether absence is an error.
std::optional<std::string> readWholeFile(const std::filesystem::path& file);

// Replaces `file` with `bytes`: a temporary file in the same folder is written, flushed and fsynced,
// renamed over `file`, and the folder is fsynced so the rename itself survives a power cut.
// On failure: false, one error line, the old file untouched and no temporary file left behind. (Only a
// failing fsync of the folder after the rename reports false with the new content already in place.)
// The new file has mode 0600.
bool writeWholeFileAtomic(const std::filesystem::path& file, std::string_view bytes);

// The allow-list for file names that come from outside (remote documents, stored text): ASCII letters,
// digits, '.', '_' and '-'; not empty, not "." or "..". A safe name never leaves its folder.
bool isSafeFileName(std::string_view name);

// $XDG_DATA_HOME/parking-game when that variable holds an absolute path, else
// $HOME/.local/share/parking-game (the home folder from the user database when HOME is unset).
std::filesystem::path defaultDataDir();

// Creates `dir` and its missing parents. True when it exists as a folder afterwards; otherwise false and
// one error line.
bool ensureDir(const std::filesystem::path& dir);

// Hands what was written so far to lasting storage where the file system lives in memory: in the web
// build the data folder is the browser's IndexedDB file system, copied out (asynchronously, one copy at a
// time, a further one queued while one runs) after each call. Nothing to do on the desktop, where every
// write already reached the disk.
void persistWrites();

}  // namespace platform::files
