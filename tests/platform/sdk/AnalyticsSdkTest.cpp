#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdk/EventAnalyticsSdk.hpp"
#include "platform/sdk/JournalFixture.hpp"
#include "platform/sdk/StartupAnalyticsSdk.hpp"

using namespace platform::sdk;

TEST(EventAnalyticsSdk, RecordsEachEventWithTheGameTime) {
  sdktest::TempDataDir data;
  double now = 3.2;
  EventAnalyticsSdk sdk([&] { return now; });
  ASSERT_TRUE(sdk.logEvent("LevelCompleted1").ok());
  now = 7.25;
  ASSERT_TRUE(sdk.logEvent("PrivacyAccepted").ok());
  const std::vector<nlohmann::json> expected = {
      {{"t", 3.2}, {"sdk", "events"}, {"event", "LevelCompleted1"}},
      {{"t", 7.25}, {"sdk", "events"}, {"event", "PrivacyAccepted"}},
  };
  EXPECT_EQ(data.lines(EventAnalyticsSdk::kJournalFile), expected);
}

TEST(EventAnalyticsSdk, RefusesNamesItCannotReport) {
  sdktest::TempDataDir data;
  EventAnalyticsSdk sdk([] { return 0.0; });
  struct Case {
    std::string name;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"LevlStarted3", true},
      {"NativeAd_OnScene2", true},
      {std::string(40, 'a'), true},
      {"Level Done 1", false},
      {"", false},
      {std::string(41, 'a'), false},
      {"1stLevel", false},
      {"Level-1", false},
      {"Level\"1\n", false},
  };
  int accepted = 0;
  for (const auto& c : cases) {
    const auto r = sdk.logEvent(c.name);
    EXPECT_EQ(r.ok(), c.accepted) << c.name;
    if (!r.ok()) {
      EXPECT_NE(r.error().find("refused"), std::string::npos) << r.error();
    }
    accepted += c.accepted;
  }
  EXPECT_EQ(data.lines(EventAnalyticsSdk::kJournalFile).size(), static_cast<std::size_t>(accepted));
}

TEST(EventAnalyticsSdk, DependencyCheckAnswersOnItsOwnThreadAndRepairsAMissingFolder) {
  sdktest::TempDataDir data;
  const auto missing = data.path() / "not-yet" / "there";
  struct Case {
    std::optional<std::filesystem::path> dir;
    DependencyStatus expected;
  };
  const auto plainFile = data.path() / "plain-file";
  std::ofstream(plainFile) << "x";
  const std::vector<Case> cases = {
      {data.path(), DependencyStatus::Available},
      {missing, DependencyStatus::Available},
      {std::nullopt, DependencyStatus::UnavailableMissing},
      {plainFile, DependencyStatus::UnavailablePermission},
  };
  EventAnalyticsSdk sdk([] { return 0.0; });
  for (const auto& c : cases) {
    setDataDir(c.dir.value_or(std::filesystem::path{}));
    std::optional<DependencyStatus> answer;
    std::thread::id answeredOn;
    sdk.checkAndFixDependencies([&](DependencyStatus s) {
      answer = s;
      answeredOn = std::this_thread::get_id();
    });
    sdk.waitForDependencyCheck();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, c.expected) << dependencyStatusName(c.expected);
    EXPECT_NE(answeredOn, std::this_thread::get_id());
  }
  EXPECT_TRUE(std::filesystem::is_directory(missing));
}

TEST(StartupAnalyticsSdk, RecordsTheSessionAndItsEventsButNeverTheKey) {
  sdktest::TempDataDir data;
  const std::string key = "K7Q2M9X4T1B8N6R3W5ZP";
  StartupAnalyticsSdk sdk([] { return 0.5; });
  EXPECT_EQ(sdk.logEvent("Early"), RecordStatus::SessionNotStarted);
  ASSERT_TRUE(
      sdk.start({.crashReporting = true, .logging = false, .logLevel = SdkLogLevel::Verbose}, key).ok());
  sdk.setUserAge(36);
  sdk.setGender(UserGender::Female);
  sdk.setReportLocation(true);
  EXPECT_EQ(sdk.logEvent("GameStarted"), RecordStatus::Recorded);
  EXPECT_EQ(sdk.logEvent("GameRegistered", {{"Status", "Registered"}}, true), RecordStatus::Recorded);
  EXPECT_EQ(sdk.endTimedEvent("GameRegistered"), RecordStatus::Recorded);

  const nlohmann::json user = {{"age", 36}, {"gender", "female"}, {"location", true}};
  const std::vector<nlohmann::json> expected = {
      {{"t", 0.5},
       {"sdk", "startup"},
       {"session", "start"},
       {"crash_reporting", true},
       {"log_level", "verbose"}},
      {{"t", 0.5}, {"sdk", "startup"}, {"event", "GameStarted"}, {"user", user}},
      {{"t", 0.5},
       {"sdk", "startup"},
       {"event", "GameRegistered"},
       {"params", {{"Status", "Registered"}}},
       {"timed", "begin"},
       {"user", user}},
      {{"t", 0.5}, {"sdk", "startup"}, {"event", "GameRegistered"}, {"timed", "end"}, {"duration", 0.0}},
  };
  EXPECT_EQ(data.lines("analytics.jsonl"), expected);
  EXPECT_EQ(data.text("analytics.jsonl").find(key), std::string::npos);

  EXPECT_TRUE(sdk.start({}, key).ok()) << "a second start keeps the running session";
  EXPECT_EQ(data.lines("analytics.jsonl").size(), expected.size());
}

TEST(StartupAnalyticsSdk, WithoutAKeyTheSessionDoesNotStart) {
  sdktest::TempDataDir data;
  StartupAnalyticsSdk sdk([] { return 0.0; });
  EXPECT_FALSE(sdk.start({}, "").ok());
  EXPECT_FALSE(sdk.started());
  EXPECT_EQ(sdk.logEvent("GameStarted"), RecordStatus::SessionNotStarted);
  EXPECT_TRUE(data.lines("analytics.jsonl").empty());
}
