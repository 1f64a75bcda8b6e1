// The result of a won level and the menu's LEVELS screen, headless, on the hand-made layouts of
// tests/flows/assets (Level_0, Level_1 and Level_2: the bay 14 m straight ahead of the start).
#include <gtest/gtest.h>

#include "FlowWorld.hpp"
#include "game/LevelStars.hpp"
#include "level/LevelResult.hpp"
#include "menu/LevelSelect.hpp"
#include "platform/input/Input.hpp"
#include "platform/ui/Widgets.hpp"
#include "scenes/MenuScene.hpp"

using namespace flowtest;
using game::StaticVariables;

namespace {

class LevelsFlow : public FlowWorld {
 protected:
  void click(std::string name) {
    platform::Input::of(world).queueClick(std::move(name));
    world.frame(kFrame);
    world.frame(kFrame);
  }
  menu::LevelSelect& levels() { return *object("MenuCanvas").getComponent<menu::LevelSelect>(); }
  level::LevelResult& result() { return *object("GameCanvas").getComponent<level::LevelResult>(); }
  int stored(const std::string& key) { return world.service<platform::Prefs>().getInt(key, -999); }
  // Wins the level being played: the level controller's automatic test move puts the car in the bay.
  double winWithTheTestMove() {
    const double poll = runUntilOutcome(12.0f);
    world.frame(kFrame);  // the result is read in the frame after the poll
    return poll;
  }
};

}  // namespace

TEST_F(LevelsFlow, AWinShowsTheResultStoresTheStarsAndTheLevelsScreenShowsThem) {
  scenes::gameSceneSwitches(world).levelAutoTest = true;
  scenes::gameSceneSwitches(world).levelAutoTestWaitTime = 6.0f;
  play(0);
  const double poll = winWithTheTestMove();
  ASSERT_TRUE(StaticVariables::parked);
  ASSERT_TRUE(result().taken());
  // The test move puts the car's origin on the bay's, lined up: full marks.
  EXPECT_NEAR(result().result().offCentre, 0.0f, 0.02f);
  EXPECT_NEAR(result().result().headingError, 0.0f, 0.1f);
  EXPECT_EQ(result().result().stars, 3);
  EXPECT_GT(result().result().seconds, 0.5f) << "from the engine's start to the win";
  EXPECT_EQ(stored("levelStars0"), 3);
  EXPECT_EQ(stored("currentLevel"), 1);
  runUntil([&] { return world.time().time > poll + 5.05; }, 6.0f);
  EXPECT_NE(object("CompletedSubtitle").getComponent<platform::ui::Label>()->text.find("OFF CENTRE 0.00"),
            std::string::npos);
  EXPECT_EQ(object("egCompleted").getComponent<platform::ui::Image>()->color.a, 0.0f)
      << "the parked car stays in view";

  click("MainMenu");
  ASSERT_TRUE(runUntil([&] { return world.activeScene()->buildIndex == scenes::kMenuScene; }, 0.5f));
  world.frame(kFrame);
  click("ButtonLevels");
  ASSERT_TRUE(shown("panelLevels"));
  EXPECT_FALSE(shown("panelMain"));
  EXPECT_EQ(levels().lastPlayable(), 1);
  const auto stars = [&] {
    nlohmann::json d;
    levels().describe(d);
    return d["stars"];
  }();
  EXPECT_EQ(stars[0], 3);
  EXPECT_EQ(stars[1], 0) << "level 2 is open but not won yet";
  EXPECT_EQ(object("LevelTile0Label").getComponent<platform::ui::Label>()->text, "1");
  // A worse result never replaces a better one.
  EXPECT_EQ(game::recordStars(world, 0, 1), 3);
  EXPECT_EQ(stored("levelStars0"), 3);
}

TEST_F(LevelsFlow, LevelThreeReplayedFromTheLevelsScreenKeepsTheProgress) {
  world.service<platform::Prefs>().setInt("currentLevel", 10);
  world.loadSceneNow(scenes::kMenuScene);
  world.frame(kFrame);
  click("ButtonLevels");
  // Locked tiles do nothing.
  click("LevelTile15");
  EXPECT_TRUE(shown("panelLevels"));
  EXPECT_EQ(StaticVariables::currentLevel, 10);

  scenes::gameSceneSwitches(world).levelAutoTest = true;
  scenes::gameSceneSwitches(world).levelAutoTestWaitTime = 6.0f;
  click("LevelTile2");
  EXPECT_EQ(StaticVariables::currentLevel, 2);
  EXPECT_TRUE(shown("loadingforads")) << "as Play does";
  ASSERT_TRUE(runUntil([&] { return find("Level_2") != nullptr; }, 3.0f));
  EXPECT_EQ(adRequests("interstitial").size(), 1u) << "the Play interstitial";
  winWithTheTestMove();
  EXPECT_EQ(StaticVariables::currentLevel, 3) << "next level follows the replayed one";
  EXPECT_EQ(stored("currentLevel"), 10) << "the stored progress is not lowered";
  EXPECT_EQ(stored("levelStars2"), 3);
}

TEST(LevelStarsTest, StarsFollowHowCloseToTheCentreAndTheBaysAxisTheCarStands) {
  struct Case {
    float offCentre, heading;
    int stars;
  };
  for (const Case c : {Case{0.0f, 0.0f, 3}, Case{0.29f, 3.9f, 3}, Case{0.3f, 0.0f, 2}, Case{0.1f, 4.0f, 2},
                       Case{0.59f, 7.9f, 2}, Case{0.6f, 1.0f, 1}, Case{0.2f, 14.0f, 1}, Case{1.3f, 0.0f, 1}})
    EXPECT_EQ(game::starsFor(c.offCentre, c.heading), c.stars) << c.offCentre << " " << c.heading;
  EXPECT_EQ(game::starsKey(41), "levelStars41");
}
