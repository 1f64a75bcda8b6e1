// Where the game looks for its shipped files, and which folders it refuses.
#include "app/AssetsDir.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Gives each test an empty scratch folder under the system's temporary one. The process id in its
// name keeps test processes running side by side apart; tests within one process reuse the name,
// which works because they run one after another and each clears the folder first.
class AssetsDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("pg-assets-" + std::to_string(::getpid()));
    // A run that was killed may have left files under the same process id, and a stale config.json
    // would make a folder look fitting. Removing a path that does not exist is no error.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  // A folder that holds the game's files (a config.json is what marks it).
  fs::path assetsAt(const fs::path& relative) {
    fs::create_directories(root_ / relative);
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before any lookup can read it.
    std::ofstream(root_ / relative / "config.json") << "{}";
    return root_ / relative;
  }
  fs::path root_;
};

}  // namespace

TEST_F(AssetsDirTest, TheFirstFittingPlaceWinsInTheDocumentedOrder) {
  // All three candidates exist throughout, so a row shows which one is preferred and not merely
  // which one is there.
  const fs::path beside = assetsAt("portable/assets");
  const fs::path shared = assetsAt("usr/share/parking-game");
  const fs::path checkout = assetsAt("checkout/assets");
  fs::create_directories(root_ / "usr/bin");
  fs::create_directories(root_ / "checkout/build/src/app");
  const struct {
    const char* what;
    // The rows fill this in order with the --assets value, the environment variable's value, the
    // program's folder, the build directory and the checkout's assets. An empty path means not
    // given.
    app::AssetsSearch search;
    fs::path chosen;
  } cases[] = {
      {"--assets is taken as given, even when it does not exist",
       {root_ / "missing", beside, root_ / "portable", {}, checkout},
       root_ / "missing"},
      {"the environment variable comes next", {{}, shared, root_ / "portable", {}, checkout}, shared},
      {"a portable copy beside the program", {{}, {}, root_ / "portable", {}, checkout}, beside},
      {"the installed layout", {{}, {}, root_ / "usr/bin", root_ / "checkout/build", checkout}, shared},
      {"the checkout, from inside its build tree",
       {{}, {}, root_ / "checkout/build/src/app", root_ / "checkout/build", checkout},
       checkout},
      {"a build directory given with a trailing separator",
       {{}, {}, root_ / "checkout/build/src/app", root_ / "checkout/build/", checkout},
       checkout},
      {"never the checkout from outside the build tree",
       {{}, {}, root_ / "elsewhere/bin", root_ / "checkout/build", checkout},
       {}},
      {"a sibling whose name only starts like the build tree",
       {{}, {}, root_ / "checkout/build-other", root_ / "checkout/build", checkout},
       {}},
      {"no program folder and nothing named", {{}, {}, {}, root_ / "checkout/build", checkout}, {}},
  };
  for (const auto& c : cases) {
    const app::AssetsLookup found = app::findAssets(c.search);
    EXPECT_EQ(found.chosen, c.chosen) << c.what;
  }
  const app::AssetsLookup none =
      app::findAssets({{}, {}, root_ / "elsewhere/bin", root_ / "checkout/build", checkout});
  // From elsewhere/bin the lookup tries assets beside the program, then share/parking-game one
  // level up. Paths compare by their text, so an entry spelled with ".." would not match, and the
  // order counts too.
  const std::vector<fs::path> tried = {root_ / "elsewhere/bin/assets",
                                       root_ / "elsewhere/share/parking-game"};
  EXPECT_EQ(none.tried, tried) << "the message names every folder looked at";
}

TEST_F(AssetsDirTest, AFolderWithoutTheGamesFilesIsRefusedWithTheReason) {
  std::ofstream(root_ / "plain-file") << "x";
  fs::create_directories(root_ / "empty");
  // A folder named config.json exists but cannot be read as a file, so a mere test for existence
  // would wrongly accept it.
  fs::create_directories(root_ / "config-is-folder/config.json");
  const struct {
    fs::path dir;
    std::optional<std::string> problem;
  } cases[] = {
      {root_ / "nonexistent", "does not exist"},
      {root_ / "plain-file", "is not a folder"},
      {root_ / "empty", "holds no readable config.json"},
      {root_ / "config-is-folder", "holds no readable config.json"},
      {assetsAt("good"), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(app::assetsProblem(c.dir), c.problem) << c.dir;
}
