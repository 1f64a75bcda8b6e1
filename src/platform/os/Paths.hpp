#pragma once
// Folders the operating system assigns to the game, found the portable way (SDL's base and preference
// paths). Blocking, cheap (a few system calls); any thread.
#include <filesystem>
#include <string_view>

namespace platform::os {

// The folder holding the running program (its absolute path), or an empty path when the system cannot
// tell.
std::filesystem::path programDir();

// The per-user folder for the application's settings and saves: $XDG_DATA_HOME/<app> (else
// ~/.local/share/<app>) on Linux, the roaming application data on Windows, Application Support on macOS.
// SDL creates the folder when it answers; callers still make sure it exists. Where the system's answer is
// unusable (no home folder, a relative XDG_DATA_HOME, which the base-directory rules say to ignore) the Linux
// rule is applied by hand.
std::filesystem::path preferenceDir(std::string_view app);

}  // namespace platform::os
