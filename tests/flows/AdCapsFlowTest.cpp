// Interstitial caps in whole levels, headless, on the hand-made layouts of tests/flows/assets (the bay
// 14 m straight ahead of the start), with the pacing of the shipped configuration.
#include <gtest/gtest.h>

#include "FlowWorld.hpp"
#include "platform/input/Input.hpp"

using namespace flowtest;

TEST_F(FlowWorld, TwoWinsThirtySecondsApartShowTheFirstInterstitialAndCapTheSecond) {
  // The shipped pacing, with a short session delay so the first win may show its ad.
  auto doc = nlohmann::json::parse(R"({"ads_interstitial_session_delay_seconds": 5,
                                       "ads_interstitial_interval_seconds": 90,
                                       "ads_interstitial_hold_until_win": ["2"],
                                       "ads_interstitial_win_placement": 6})");
  world.service<platform::Config>().loadFromJson(doc);
  scenes::gameSceneSwitches(world).levelAutoTest = true;
  scenes::gameSceneSwitches(world).levelAutoTestWaitTime = 6.0f;
  play(0);
  const double first = runUntilOutcome(12.0f);
  run(5.1f);
  ASSERT_EQ(adRequests("interstitial").size(), 1u);
  EXPECT_FALSE(adRequests("interstitial")[0].contains("capped"));

  // The next level is won 30 s after the first.
  scenes::gameSceneSwitches(world).levelAutoTestWaitTime = 30.0f - 5.1f;
  platform::Input::of(world).queueClick("ButtonNextLevel");
  ASSERT_TRUE(runUntil([&] { return find("Level_1") != nullptr; }, 0.5f));
  const double second = runUntilOutcome(40.0f);
  EXPECT_NEAR(second - first, 30.0, 0.3);
  run(5.1f);
  const auto ads = adRequests("interstitial");
  ASSERT_EQ(ads.size(), 2u) << "the game's requests stay as they are";
  EXPECT_EQ(ads[1]["placement"], 6);
  EXPECT_EQ(ads[1].value("capped", ""), "interval");
  EXPECT_EQ(log.count("Ad capped: interstitial for placement 6 (interval)"), 1);
  EXPECT_TRUE(shown("ButtonNextLevel")) << "the chain goes on as for an unfilled ad";
  EXPECT_EQ(world.service<platform::Prefs>().getInt("adsPlayerHasWon", 0), 1);
}
