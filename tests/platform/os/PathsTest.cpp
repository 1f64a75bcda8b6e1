// The preference folder follows the user's data folder rules; the program's own folder is absolute.
#include "platform/os/Paths.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ScopedEnv.hpp"

namespace fs = std::filesystem;

TEST(PreferenceDir, FollowsXdgDataHomeAndIgnoresARelativeValue) {
  const fs::path root = fs::temp_directory_path() / ("pg-pref-" + std::to_string(::getpid()));
  // Removes what an earlier run with the same process id may have left.
  fs::remove_all(root);
  fs::create_directories(root / "home");
  // HOME points below `root` for the whole test, so the fallback path is made there and not in the
  // user's own folder.
  ScopedEnv home("HOME", (root / "home").c_str());
  {
    ScopedEnv xdg("XDG_DATA_HOME", (root / "xdg").c_str());
    const fs::path dir = platform::os::preferenceDir("parking-game");
    EXPECT_EQ(dir, root / "xdg" / "parking-game");
    EXPECT_TRUE(fs::is_directory(dir)) << "the system's answer comes with the folder made";
  }
  // The cast gives both list entries the type const char*, which the loop needs to deduce its
  // list. Null stands for an unset variable; it and a relative path both lead to .local/share
  // below HOME.
  for (const char* ignored : {static_cast<const char*>(nullptr), "relative/dir"}) {
    ScopedEnv xdg("XDG_DATA_HOME", ignored);
    EXPECT_EQ(platform::os::preferenceDir("parking-game"),
              root / "home" / ".local" / "share" / "parking-game")
        << (ignored ? ignored : "(unset)");
  }
  EXPECT_FALSE(fs::exists("relative")) << "nothing is made below the working directory";
  fs::remove_all(root);
}

TEST(ProgramDir, IsTheFolderOfThisTestProgram) {
  const fs::path dir = platform::os::programDir();
  ASSERT_TRUE(dir.is_absolute()) << dir;
  // /proc/self/exe is Linux's link to the running program. Both sides are made canonical, so a
  // symbolic link in the path cannot make equal folders differ.
  EXPECT_EQ(fs::canonical(dir), fs::canonical("/proc/self/exe").parent_path());
}
