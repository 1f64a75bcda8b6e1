// The icon cache's size cap: least recently used icons go first, nothing else in the folder is touched.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Config.hpp"
#include "platform/core/Log.hpp"
#include "publisher/crosspromo/IconCache.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Each test gets its own temporary folder, which is itself the cache folder. Age is simulated
// through file modification times, so no test has to wait.
class IconCacheCap : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so it needs a writable string, and
    // pattern holds the real path afterwards.
    std::string pattern = (fs::temp_directory_path() / "pg-iconcap-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    crosspromo::setIconCacheFolder(dir_);
  }
  void TearDown() override {
    crosspromo::setIconCacheFolder({});
    fs::remove_all(dir_);
  }
  // A file of `bytes` bytes last used `age` ago.
  void put(const std::string& name, std::size_t bytes, std::chrono::seconds age) {
    // The temporary stream closes at the end of this statement. The time must be set after that,
    // or the write itself would make the file new again.
    std::ofstream(dir_ / name, std::ios::binary) << std::string(bytes, 'x');
    fs::last_write_time(dir_ / name, fs::file_time_type::clock::now() - age);
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::ranges::sort(names);
    return names;
  }

  fs::path dir_;
  platform::Config config;
  platform::log::Capture log;
};

TEST_F(IconCacheCap, AnOverfullCacheKeepsTheMostRecentlyUsedIconsWithinTheCap) {
  // Ages fall from 600 s for app0 to 300 s for app5, so app0 is the least recently used.
  for (int i = 0; i < 6; ++i)
    put("com.app" + std::to_string(i) + ".png", 1000, std::chrono::seconds(600 - i * 60));
  // Not icons of the cache: left alone whatever their size or age.
  put("settings.db", 50000, 3600s);
  put("game.log", 50000, 3600s);
  put("not safe.png", 50000, 3600s);
  fs::create_directory(dir_ / "folder.png");

  // Six icons of 1000 bytes make 6000, so app0, app1 and app2 must go to reach 3000. The 150000
  // bytes of other files do not count towards the cap.
  crosspromo::pruneIconCache(3000);
  EXPECT_EQ(files(), (std::vector<std::string>{"com.app3.png", "com.app4.png", "com.app5.png", "folder.png",
                                               "game.log", "not safe.png", "settings.db"}));
  EXPECT_EQ(log.count("Icon cache: dropped the least recently used com.app0.png"), 1);

  // Showing an icon makes it the most recent.
  ASSERT_TRUE(crosspromo::readIcon(dir_ / "com.app3.png"));
  // After the read the order from oldest is app4, app5, app3, so a cap of 2000 drops app4 and
  // keeps the older but just read app3.
  crosspromo::pruneIconCache(2000);
  EXPECT_EQ(files(), (std::vector<std::string>{"com.app3.png", "com.app5.png", "folder.png", "game.log",
                                               "not safe.png", "settings.db"}));

  fs::remove_all(dir_);  // a missing folder prunes nothing and fails nothing
  crosspromo::pruneIconCache(0);
  EXPECT_EQ(log.countErrors(), 0);
}

TEST_F(IconCacheCap, StoringAnIconPrunesToTheConfiguredCap) {
  config.loadFromJson({{"icon_cache_max_bytes", 2500}});
  EXPECT_EQ(crosspromo::iconCacheCapBytes(config), 2500u);
  put("com.old.png", 1000, 120s);
  put("com.older.png", 1000, 240s);
  // The new icon brings the folder to 3000 bytes against a cap of 2500. Dropping com.older.png,
  // the oldest, leaves 2000.
  ASSERT_TRUE(crosspromo::storeIcon(config, dir_ / "com.new.png", std::string(1000, 'n')));
  EXPECT_EQ(files(), (std::vector<std::string>{"com.new.png", "com.old.png"}));

  // An icon larger than the whole cap is not cached at all.
  EXPECT_FALSE(crosspromo::storeIcon(config, dir_ / "com.huge.png", std::string(3000, 'h')));
  // The refused icon must not push out the ones already stored.
  EXPECT_EQ(files(), (std::vector<std::string>{"com.new.png", "com.old.png"}));
  EXPECT_EQ(log.countErrors(), 1);
}

TEST_F(IconCacheCap, TheCapComesFromTheConfigurationWithItsOverrideAndDefault) {
  EXPECT_EQ(crosspromo::iconCacheCapBytes(config), 8u * 1024 * 1024) << "unset";
  config.loadFromJson({{"icon_cache_max_bytes", 4096}});
  ::setenv("PARKING_ICON_CACHE_MAX_BYTES", "1500", 1);
  EXPECT_EQ(crosspromo::iconCacheCapBytes(config), 1500u);
  ::setenv("PARKING_ICON_CACHE_MAX_BYTES", "lots", 1);
  // An unreadable override gives the built-in default of 8 MiB, not the 4096 from the
  // configuration, and logs one error.
  EXPECT_EQ(crosspromo::iconCacheCapBytes(config), 8u * 1024 * 1024);
  EXPECT_EQ(log.countErrors(), 1);
  ::unsetenv("PARKING_ICON_CACHE_MAX_BYTES");
  // The variable belongs to the whole process, so it is removed again for later tests. The
  // configured value then applies at once.
  EXPECT_EQ(crosspromo::iconCacheCapBytes(config), 4096u);
}

}  // namespace
