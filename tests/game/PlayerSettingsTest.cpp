// The player's stored settings: the key map's text form and the remapping rules, and the volume and
// key map surviving a restart of the store.
#include "game/PlayerSettings.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/audio/AudioSystem.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/World.hpp"
#include "platform/vehicle/DrivingKeys.hpp"

namespace fs = std::filesystem;
using game::Action;
using game::KeyMap;

namespace {
using Keys = std::vector<std::string>;
}  // namespace

TEST(KeyMap, TheStoredTextRoundTripsAndBadPartsFallBackToTheDefaults) {
  const KeyMap defaults = KeyMap::defaults();
  EXPECT_EQ(defaults.encode(),
            "steerLeft=left,a;steerRight=right,d;gas=up,w;brake=down,s;handbrake=space;pause=escape");
  EXPECT_EQ(KeyMap::decode(defaults.encode()), defaults);
  EXPECT_EQ(KeyMap::decode(""), defaults);
  const struct {
    const char* text;
    Action action;
    Keys keys;
  } cases[] = {
      {"gas=g", Action::Gas, {"g"}},
      {"gas=g;brake=b", Action::Brake, {"b"}},
      {"gas=g,h,j", Action::Gas, {"g", "h"}},              // two keys at the most
      {"gas=nosuchkey", Action::Gas, {"up", "w"}},         // no known key: the default
      {"gas=nosuchkey,g", Action::Gas, {"g"}},             // the unknown one is dropped
      {"fly=g;gas=h", Action::Gas, {"h"}},                 // an unknown action is skipped
      {"gas", Action::Gas, {"up", "w"}},                   // no '='
      {"pause=p;;steerLeft=j", Action::SteerLeft, {"j"}},  // an empty entry
      {"gas=up,up", Action::Gas, {"up"}},                  // a key once
      {"handbrake=left shift", Action::Handbrake, {"left shift"}},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyMap::decode(c.text).keys(c.action), c.keys) << c.text;
  EXPECT_EQ(KeyMap::decode("gas=space"), defaults) << "space would both brake the car and drive it";
}

TEST(KeyMap, PickingAKeyTakesItFromTheActionThatHadIt) {
  KeyMap map = KeyMap::defaults();
  ASSERT_TRUE(map.assign(Action::Gas, "g"));
  EXPECT_EQ(map.keys(Action::Gas), Keys{"g"});
  // "s" was the brake's second key: the brake keeps "down".
  ASSERT_TRUE(map.assign(Action::Pause, "s"));
  EXPECT_EQ(map.keys(Action::Pause), Keys{"s"});
  EXPECT_EQ(map.keys(Action::Brake), Keys{"down"});
  // "space" was the handbrake's only key: it takes the gas's old key instead (the two swap).
  ASSERT_TRUE(map.assign(Action::Gas, "space"));
  EXPECT_EQ(map.keys(Action::Handbrake), Keys{"g"});
  EXPECT_FALSE(map.assign(Action::Gas, "no such key"));
  EXPECT_EQ(map.keys(Action::Gas), Keys{"space"});
  EXPECT_EQ(KeyMap::decode(map.encode()), map);
}

class PlayerSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pg-player-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_TRUE(world.service<platform::Prefs>().open(dir_ / "settings.db"));
  }
  void TearDown() override {
    world.service<platform::Prefs>().close();
    platform::AudioListener::setMasterVolume(1.0f);
    fs::remove_all(dir_);
  }
  fs::path dir_;
  platform::World world;
};

TEST_F(PlayerSettingsTest, VolumeAndKeyMapSurviveARestartAndTakeEffect) {
  game::applyStoredPlayerSettings(world);
  EXPECT_FLOAT_EQ(game::soundVolume(world), 1.0f) << "full volume on a fresh install";
  EXPECT_EQ(world.service<platform::vehicle::DrivingKeys>().gas, Keys({"up", "w"}));

  game::setSoundVolume(world, 0.35f);
  KeyMap map = game::keyMap(world);
  map.assign(Action::Gas, "g");
  game::setKeyMap(world, map);
  EXPECT_FLOAT_EQ(platform::AudioListener::masterVolume(), 0.35f);
  EXPECT_FLOAT_EQ(platform::AudioListener::volume(), 1.0f) << "the pause state is another volume";

  // A restart: the store is closed, and a new world opens it again with the mixer at its default.
  world.service<platform::Prefs>().close();
  platform::AudioListener::setMasterVolume(1.0f);
  platform::World restarted;
  ASSERT_TRUE(restarted.service<platform::Prefs>().open(dir_ / "settings.db"));
  EXPECT_EQ(restarted.service<platform::vehicle::DrivingKeys>().gas, Keys({"up", "w"})) << "before reading";
  game::applyStoredPlayerSettings(restarted);
  EXPECT_FLOAT_EQ(platform::AudioListener::masterVolume(), 0.35f);
  EXPECT_EQ(restarted.service<platform::Prefs>().getString(game::kKeyMapKey), map.encode());
  EXPECT_EQ(restarted.service<platform::vehicle::DrivingKeys>().gas, Keys{"g"});
  EXPECT_EQ(game::keyMap(restarted), map);

  game::setSoundVolume(restarted, 7.0f);
  EXPECT_FLOAT_EQ(game::soundVolume(restarted), 1.0f) << "kept within 0..1";
  restarted.service<platform::Prefs>().setFloat(game::kSoundVolumeKey, -3.0f);
  EXPECT_FLOAT_EQ(game::soundVolume(restarted), 0.0f);
  restarted.service<platform::Prefs>().close();
}
