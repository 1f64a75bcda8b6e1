/*
 * Checks the analytics code through the log lines it writes and the events that reach the journal.
 * Design events are sent by direct static calls, while the start-up scripts are placed on objects
 * and driven by frames. Several tests change state that belongs to the whole process, namely the
 * current level, the data folder and an environment variable, so they set what they need before
 * the script runs.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "AdsWorld.hpp"
#include "game/StaticVariables.hpp"
#include "platform/core/Config.hpp"
#include "platform/sdk/EventAnalyticsSdk.hpp"
#include "publisher/ads/AnalyticsInit.hpp"
#include "publisher/ads/CustomAnalytics.hpp"
#include "publisher/ads/StartupAnalytics.hpp"
#include "publisher/ads/starting_analytics.hpp"

using namespace adstest;
using ads::CustomAnalytics;
using platform::log::Capture;
using platform::log::Level;

namespace {

// Adds nothing to the base and gives these tests their own suite name. The ad SDK is absent, since
// nothing here calls installSdk().
struct Analytics : AdsWorld {};

}  // namespace

TEST_F(Analytics, DesignEventsAreSentWithSpacesReplacedAndLogged) {
  struct Case {
    const char* given;
    const char* sent;
  };
  const std::vector<Case> cases = {
      {"LevelCompleted1", "LevelCompleted1"},
      {"LevelFailed200", "LevelFailed200"},
      {"Level Done 1", "Level_Done_1"},
  };
  // Collects the sent names over all rows, because the journal keeps growing while each row has
  // its own capture.
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    Capture cap;
    CustomAnalytics::logDesignEvent(world, c.given);
    EXPECT_EQ(texts(cap), std::vector<std::string>{std::string("Analytics: ") + c.sent});
    expected.push_back(c.sent);
  }
  EXPECT_EQ(events(), expected);
}

// The hyphen in the name makes the event refused. The refusal is logged at Info level, not as an
// error, and nothing is journaled. The size is asserted first because the next lines read entry 0.
TEST_F(Analytics, ARefusedEventIsOneOrdinaryLineAndTheCallerGoesOn) {
  Capture cap;
  CustomAnalytics::logDesignEvent(world, "Level-1");
  ASSERT_EQ(cap.entries().size(), 1u);
  EXPECT_TRUE(cap.entries()[0].text.starts_with("Analytics: Error in Analytics: ")) << cap.entries()[0].text;
  EXPECT_EQ(cap.entries()[0].level, Level::Info);
  EXPECT_TRUE(events().empty());
}

TEST_F(Analytics, PrivacyAcceptedIsSent) {
  CustomAnalytics::logprivacy(world);
  EXPECT_EQ(events(), std::vector<std::string>{"PrivacyAccepted"});
}

// The event carries the level number plus one, so currentLevel 2 gives LevlStarted3. Three frames
// of 0.25 s make 0.75 s with nothing sent, and the fourth reaches 1.0 s, the time in the journal
// line.
TEST_F(Analytics, TheLevelStartEventGoesOutOneSecondAfterTheScriptIsEnabled) {
  game::StaticVariables::currentLevel = 2;
  world.registerScene(2, "game", [](platform::World& w) {
    w.createObject("Analytics").addComponent<ads::starting_analytics>();
  });
  ASSERT_TRUE(world.loadSceneNow(2));
  Capture cap;
  frames(3, 0.25f);
  EXPECT_TRUE(events().empty());
  frames(1, 0.25f);
  // The level is static, so it is put back for later tests, but only after the frame that sends
  // the event.
  game::StaticVariables::currentLevel = 0;
  EXPECT_EQ(texts(cap), (std::vector<std::string>{"Analytics: LevlStarted3", "Level start analytics sent"}));
  const auto lines = data.lines("analytics.jsonl");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], (nlohmann::json{{"t", 1.0}, {"sdk", "events"}, {"event", "LevlStarted3"}}));
}

TEST_F(Analytics, TheDependencyCheckAnswerOnlyWritesLogLines) {
  struct Case {
    bool withDataDir;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {true, {"Event analytics ready"}},
      {false,
       {"Event analytics will not be used", "Event analytics dependencies unresolved: UnavailableMissing"}},
  };
  for (const auto& c : cases) {
    // The folder is set before the case's own world is made, so each check is answered afresh for
    // that folder.
    platform::sdk::setDataDir(c.withDataDir ? data.path() : std::filesystem::path{});
    platform::World local;
    local.createObject("AnalyticsInit").addComponent<ads::AnalyticsInit>();
    Capture cap;
    local.frame(kFrame);
    // Waits for the answer, so its lines are in the capture before they are compared.
    local.service<platform::sdk::EventAnalyticsSdk>().waitForDependencyCheck();
    EXPECT_EQ(texts(cap), c.lines);
    // Every expected line is logged at Error level, even the one that says analytics is ready.
    EXPECT_EQ(cap.countErrors(), static_cast<int>(c.lines.size()));
  }
}

// The environment variable is removed first, so a value set on the machine cannot take the place
// of the configured key.
TEST_F(Analytics, StartupAnalyticsStartsWithTheConfiguredKeyAndNeverWritesIt) {
  ::unsetenv("PARKING_ANALYTICS_API_KEY");
  const std::string key = "Q4W8E2R6T1Y9U3I7O5PZ";
  world.service<platform::Config>().loadFromJson(
      {{"analytics_api_key", key}, {"secret_names", {"analytics_api_key"}}});
  world.registerScene(0, "start-up", [](platform::World& w) {
    w.createObject("Startup").addComponent<ads::StartupAnalytics>();
  });
  Capture cap;
  ASSERT_TRUE(world.loadSceneNow(0));
  frames(1);

  for (const char* line : {"AgentVersion: 1", "ReleaseVersion: 1.0.0-offline",
                           "Startup event GameStarted: Recorded", "Startup event GameRegistered: Recorded"})
    EXPECT_EQ(cap.count(line), 1) << line;
  EXPECT_EQ(cap.countErrors(), 0);
  EXPECT_FALSE(cap.contains(key)) << "the API key reached the log";
  // Searches the raw journal text instead of parsed fields, so the key would be found wherever it
  // was written.
  EXPECT_EQ(data.text("analytics.jsonl").find(key), std::string::npos) << "the API key reached the journal";

  const auto lines = data.lines("analytics.jsonl");
  // The four lines are read by position below: session start, user details, event parameters, end
  // of the timed event.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].at("session"), "start");
  EXPECT_EQ(lines[0].at("crash_reporting"), true);
  EXPECT_EQ(lines[1].at("user"), (nlohmann::json{{"age", 36}, {"gender", "female"}, {"location", true}}));
  EXPECT_EQ(lines[2].at("params"),
            (nlohmann::json{{"Author", "Offline start-up analytics"}, {"Status", "Registered"}}));
  EXPECT_EQ(lines[3].at("timed"), "end");
}

// With no key the session never starts, so GameStarted answers SessionNotStarted. The failure
// counts as exactly one error and no event is journaled.
TEST_F(Analytics, StartupAnalyticsWithoutAKeyReportsItAndRecordsNothing) {
  ::unsetenv("PARKING_ANALYTICS_API_KEY");
  world.createObject("Startup").addComponent<ads::StartupAnalytics>();
  Capture cap;
  frames(1);
  EXPECT_EQ(cap.countErrors(), 1);
  EXPECT_EQ(cap.count("Startup event GameStarted: SessionNotStarted"), 1);
  EXPECT_TRUE(events().empty());
}
