/*
 * Pins how the game's typed keys map onto the preference store: exact names, defaults, the ranges
 * reads are held to, and the result when a key holds another type. The fixture opens a new
 * database in a temporary directory before each test that uses it, and closes it before deleting
 * that directory. The tests then go through game::read and game::write on one side and the Prefs
 * service on the other, so a disagreement between the two layers shows. Tables drive the integer
 * cases, and order matters there: a default can only be read before the first write to its key.
 */
#include "game/StoredKeys.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <limits>
#include <set>
#include <string>

#include "game/StaticVariables.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/World.hpp"

namespace fs = std::filesystem;

namespace {

class StoredKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so it needs a writable buffer, and afterwards the
    // string holds the real directory name. Each test therefore starts with no stored keys.
    std::string pattern = (fs::temp_directory_path() / "pg-keys-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_TRUE(world.service<platform::Prefs>().open(dir_ / "settings.db"));
  }
  void TearDown() override {
    // The store lets go of its file before the directory is removed.
    world.service<platform::Prefs>().close();
    fs::remove_all(dir_);
  }
  fs::path dir_;
  platform::World world;
};

TEST(StaticVariables, StartAtZero) {
  EXPECT_FALSE(game::StaticVariables::crashed);
  EXPECT_FALSE(game::StaticVariables::parked);
  EXPECT_EQ(game::StaticVariables::currentLevel, 0);
  EXPECT_EQ(game::StaticVariables::steerPosition, 0);
}

// The integer keys as the game's table lists them: exact name (keys are case-sensitive) and default.
TEST_F(StoredKeysTest, IntKeysHaveTheirNamesAndDefaults) {
  // Control is the one row whose default is not 0, so it alone tells a key's own default from a
  // plain zero.
  const struct {
    const game::IntKey& key;
    std::string_view name;
    int def;
  } table[] = {
      {game::kCurrentLevel, "currentLevel", 0},
      {game::kTokenBalance, "tokenBalance", 0},
      {game::kOnetime, "onetime", 0},
      {game::kSkipCount, "skipCount", 0},
      {game::kDay, "day", 0},
      {game::kConsent, "consent", 0},
      {game::kIsPicking, "ispicking", 0},
      {game::kCb, "cb", 0},
      {game::kSteerPosition, "steerPosition", 0},
      {game::kControl, "Control", 2},
      {game::kAutoTopCamera, "autotopcamera", 0},
      {game::kConsentAd, "ConsentAd", 0},
      {game::kPrivacyAccepted, "PrivacyAccepted", 0},
      {game::kCoins, "Coins", 0},
      {game::kDiamonds, "Diamonds", 0},
      {game::kGems, "Gems", 0},
  };
  // Seeded with the three keys that are not integers, so an integer key that reuses one of their
  // names is caught as well.
  std::set<std::string_view> names{game::kCarColorSelected.name, game::kCpp.name, game::kGameId.name};
  // Rows write 101, 102 and so on up to 116: no two alike, none equal to a default, and the first
  // within currentLevel's upper limit of 200, so it reads back unchanged.
  int value = 100;
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.key.name, row.name);
    EXPECT_EQ(game::read(world, row.key), row.def);
    game::write(world, row.key, ++value);
    // Read by the table's literal name, which proves where the write went; the next line proves
    // that the key finds it again.
    EXPECT_EQ(world.service<platform::Prefs>().getInt(row.name), value);
    EXPECT_EQ(game::read(world, row.key), value);
    EXPECT_TRUE(names.insert(row.key.name).second) << "two keys share a name";
  }
  // 3 seeded names plus 16 rows. A new integer key needs a row above and a higher count here.
  EXPECT_EQ(names.size(), 19u);  // every key of the table, each once
}

// A store edited from outside can hold any 32-bit value; the keys that feed arithmetic read within
// their range, the others (only ever compared) read as stored.
TEST_F(StoredKeysTest, HostileIntegersReadWithinTheirKeysRange) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  const struct {
    const game::IntKey& key;
    int stored;
    int read;
  } table[] = {
      {game::kCurrentLevel, kMax, 200},
      {game::kCurrentLevel, 201, 200},
      {game::kCurrentLevel, -1, 0},
      {game::kCurrentLevel, kMin, 0},
      {game::kCurrentLevel, 137, 137},
      {game::kTokenBalance, kMax, game::kCounterLimit},
      {game::kTokenBalance, -3, 0},
      {game::kTokenBalance, 7, 7},
      {game::kSkipCount, kMax, game::kCounterLimit},
      {game::kSkipCount, kMin, 0},
      {game::kCoins, kMax, game::kRewardLimit},
      {game::kGems, kMin, -game::kRewardLimit},
      {game::kDiamonds, -2, -2},
      {game::kDay, kMax, kMax},
      {game::kSteerPosition, kMin, kMin},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(std::string(row.key.name) + " = " + std::to_string(row.stored));
    // Stored directly, past game::write, as an outside edit would be. For currentLevel 201 reads
    // as 200 and -1 as 0, while 137 is untouched; the reward keys have a range on both sides of
    // zero, so -2 survives.
    world.service<platform::Prefs>().setInt(row.key.name, row.stored);
    EXPECT_EQ(game::read(world, row.key), row.read);
  }
}

TEST_F(StoredKeysTest, KeyHoldingAnotherTypeReadsAsItsDefault) {
  // The text would parse as 1, but the expected value is the default 2: a string is not converted
  // to a number.
  world.service<platform::Prefs>().setString("Control", "1");
  EXPECT_EQ(game::read(world, game::kControl), 2);
  world.service<platform::Prefs>().setInt("GameId", 5);
  EXPECT_EQ(game::read(world, game::kGameId), "");
}

// This key has no default of its own. With cb at 4 and nothing stored, the fallback 0 gives 0 and
// the fallback cb gives 4, so the first read must not store its fallback. Once 7 is stored, the
// fallback is ignored.
TEST_F(StoredKeysTest, CarColorSelectedDefaultComesFromTheCaller) {
  EXPECT_EQ(game::kCarColorSelected.name, "CarColorSelected");
  game::write(world, game::kCb, 4);
  EXPECT_EQ(game::read(world, game::kCarColorSelected, 0), 0);                             // main menu
  EXPECT_EQ(game::read(world, game::kCarColorSelected, game::read(world, game::kCb)), 4);  // game scene
  game::write(world, game::kCarColorSelected, 7);
  EXPECT_EQ(game::read(world, game::kCarColorSelected, game::read(world, game::kCb)), 7);
}

TEST_F(StoredKeysTest, GameIdAndColourKeys) {
  EXPECT_EQ(game::kGameId.name, "GameId");
  EXPECT_EQ(game::read(world, game::kGameId), "");
  game::write(world, game::kGameId, "g42");
  EXPECT_EQ(world.service<platform::Prefs>().getString("GameId"), "g42");

  EXPECT_EQ(game::kCpp.name, "cpp");
  EXPECT_EQ(game::read(world, game::kCpp), glm::vec4(0.0f));
  game::write(world, game::kCpp, {0.25f, 0.5f, 0.75f, 1.0f});
  // The colour is kept as a string of fixed length. Its four components are exact binary
  // fractions, so they can be compared without a tolerance.
  EXPECT_EQ(world.service<platform::Prefs>().getString("cpp").size(), 24u);
  EXPECT_EQ(game::read(world, game::kCpp), glm::vec4(0.25f, 0.5f, 0.75f, 1.0f));
}

}  // namespace
