// The game scene through the program itself, headless, on the hand-made layouts of tests/flows/assets:
// the command line that starts it, and scripted clicks on its buttons read back from --dump, the log
// and ads.jsonl.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/prefs/Prefs.hpp"

namespace fs = std::filesystem;

namespace {

// Runs the built game as a child process for each check. What a test knows about a run comes from
// its exit code and the files it leaves in dir_, so nothing of the game's state is shared with the
// test.
class GameProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep the folders of tests that run in parallel apart.
    dir_ = fs::temp_directory_path() / ("pg-gameprogram-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier process with the same id would bring its stored settings along,
    // so it is removed first.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Returns the game's exit code, or -1 if the shell did not exit normally. Paths are quoted for
  // the shell, but args goes in as it is. stderr is kept in a file so that a failed check can
  // print it.
  int run(const std::string& args) {
    const std::string cmd = std::string(PG_GAME_BINARY) + " --headless --assets '" + PG_FLOW_ASSETS +
                            "' --data-dir '" + dir_.string() + "' --dump '" + (dir_ / "dump.json").string() +
                            "' " + args + " > /dev/null 2> '" + (dir_ / "stderr.txt").string() + "'";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A file that does not exist reads as an empty string, not as an error.
  std::string read(const std::string& file) const {
    std::ifstream in(dir_ / file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Parses the file anew at each call and throws if the last run left no valid dump, so the tests
  // check run() first.
  nlohmann::json dump() const { return nlohmann::json::parse(read("dump.json")); }
  bool hasObject(const nlohmann::json& doc, const std::string& path) const {
    for (const auto& o : doc["objects"])
      if (o["path"] == path) return true;
    return false;
  }
  // The pointer leads into doc, so doc has to be a named variable that outlives it; a temporary
  // from dump() would leave it dangling. Null means no object has exactly this path.
  const nlohmann::json* objectAt(const nlohmann::json& doc, const std::string& path) const {
    for (const auto& o : doc["objects"])
      if (o["path"] == path) return &o;
    return nullptr;
  }
  // Prepares a setting before run(), in the database the game opens in its data folder. The store
  // is closed here so that the child process finds the value written.
  void store(const std::string& key, int value) {
    platform::Prefs store;
    store.open(dir_ / "settings.db");
    store.setInt(key, value);
    store.close();
  }
  // The temporary stream closes at the end of the statement, so the whole script is on disk before
  // the game reads it. A second call replaces the first script.
  void script(const std::string& text) { std::ofstream(dir_ / "script.txt") << text; }
  std::string scriptArg() const { return "--script '" + (dir_ / "script.txt").string() + "'"; }

  fs::path dir_;
};

}  // namespace

// The way on from the consent screen waits on its pictures, which load beside the frames, so it is
// checked in-process with live waits (StartupFlowTest); here only where a plain start begins.
TEST_F(GameProgram, APlainStartOpensTheStartUpScene) {
  // The start-up scene probes the connection: here it asks a closed local port, never the internet.
  ::setenv("PARKING_CONNECTIVITY_PROBE_URL", "http://127.0.0.1:9/", 1);
  // The variable set above is inherited by the shell and the game, since std::system passes this
  // process's environment on.
  ASSERT_EQ(run("--seconds 1"), 0) << read("stderr.txt");
  ::unsetenv("PARKING_CONNECTIVITY_PROBE_URL");
  EXPECT_EQ(dump()["scene"]["name"], "Startup");
}

TEST_F(GameProgram, LevelAndSteerStartTheGameSceneOfThatSideAtThatLevel) {
  struct Case {
    const char* args;
    int scene;
    const char* name;
    int level;
    int steer;
  };
  // The side decides the scene: left is steer 0 in scene 2, right is steer 1 in scene 3. Levels
  // outside the range, 250 and -4, fall back to level 0 and do not stop the program.
  const Case cases[] = {
      {"--level 1", 2, "GameLeft", 1, 0},
      {"--level 1 --steer right", 3, "GameRight", 1, 1},
      {"--level 0 --steer left", 2, "GameLeft", 0, 0},
      {"--level 250", 2, "GameLeft", 0, 0},
      {"--level -4", 2, "GameLeft", 0, 0},
  };
  for (const Case& c : cases) {
    // The dump is written at the end of a run, and two frames are enough for the scene and its
    // level object to exist.
    ASSERT_EQ(run(std::string(c.args) + " --frames 2"), 0) << c.args << "\n" << read("stderr.txt");
    const auto doc = dump();
    EXPECT_EQ(doc["scene"]["buildIndex"], c.scene) << c.args;
    EXPECT_EQ(doc["scene"]["name"], c.name) << c.args;
    EXPECT_EQ(doc["StaticVariables"]["currentLevel"], c.level) << c.args;
    EXPECT_EQ(doc["StaticVariables"]["steerPosition"], c.steer) << c.args;
    EXPECT_TRUE(hasObject(doc, "Level_" + std::to_string(c.level))) << c.args;
  }
  // A bad level is corrected, but an unknown side is refused with a failing exit code.
  EXPECT_NE(run("--level 0 --steer middle"), 0);
}

TEST_F(GameProgram, ContinueStartsAtTheStoredProgressAndSide) {
  // No level or side is given on the command line below, so level 1 and GameRight can come from
  // these two values alone.
  store("currentLevel", 1);
  store("steerPosition", 1);
  ASSERT_EQ(run("--continue --frames 2"), 0) << read("stderr.txt");
  const auto doc = dump();
  EXPECT_EQ(doc["scene"]["name"], "GameRight");
  EXPECT_EQ(doc["StaticVariables"]["currentLevel"], 1);
  EXPECT_TRUE(hasObject(doc, "Level_1"));
}

TEST_F(GameProgram, ScriptedPauseRunsItsChainAndMainMenuOpensTheMenu) {
  // The second click waits until 4.5 s so that the interstitial due at about 3.0 s is recorded
  // before the scene is left.
  script("at 1.0 click PauseResumeGame\nat 4.5 click MainMenu\n");
  ASSERT_EQ(run("--level 0 --seconds 5 " + scriptArg()), 0) << read("stderr.txt");
  const auto doc = dump();
  EXPECT_EQ(doc["scene"]["name"], "Menu") << "the click at 4.5 s opened the main menu";
  // The click lands at 1.0 s and takes effect at its release a frame later; the ad comes 2 s after.
  std::istringstream ads(read("ads.jsonl"));
  int interstitials = 0;
  for (std::string line; std::getline(ads, line);) {
    const auto j = nlohmann::json::parse(line);
    // The file records every kind of ad request, so the banner and other entries are passed over.
    if (j["kind"] != "interstitial") continue;
    ++interstitials;
    EXPECT_EQ(j["placement"], 4);
    EXPECT_NEAR(j["t"].get<double>(), 3.0, 0.05);
  }
  // Exactly one: opening the menu in the last half second must not add another.
  EXPECT_EQ(interstitials, 1);
  EXPECT_EQ(read("game.log").find("Scene not found"), std::string::npos);
  EXPECT_EQ(objectAt(doc, "GameCanvas/paused"), nullptr) << "the game scene is gone";
}

TEST_F(GameProgram, AStartedLevelPlaysTheStoryHeadless) {
  ASSERT_EQ(run("--level 0 --seconds 8"), 0) << read("stderr.txt");
  const auto doc = dump();
  const auto* engine = objectAt(doc, "Engine");
  ASSERT_NE(engine, nullptr);
  // The 8 s are long enough for the sitting and the start camera to end; the next test gives its
  // first key at 4.2 s.
  EXPECT_TRUE((*engine)["components"]["Engine"]["sittingEnded"].get<bool>());
  EXPECT_TRUE((*engine)["components"]["Engine"]["startCameraEnded"].get<bool>());
  EXPECT_TRUE((*objectAt(doc, "PlayerCar"))["components"]["CarController"]["engineRunning"].get<bool>());
  EXPECT_TRUE(hasObject(doc, "Main Camera")) << "a root object after the hand-over";
  std::istringstream analytics(read("analytics.jsonl"));
  // The file holds one JSON object per line. value() with a default lets lines without an event
  // field pass instead of throwing.
  bool started = false;
  for (std::string line; std::getline(analytics, line);)
    started = started || nlohmann::json::parse(line).value("event", "") == "LevlStarted1";
  EXPECT_TRUE(started);
}

TEST_F(GameProgram, ScriptedKeysDriveIntoTheBayAndWinTheLevel) {
  // Gas from the moment the car is handed over, then coast, then the handbrake: the car comes to rest
  // on the bay's centre 14 m ahead.
  script("at 4.2 key down up\nat 5.6 key up up\nat 8.0 key down space\n");
  ASSERT_EQ(run("--level 0 --seconds 15 " + scriptArg()), 0) << read("stderr.txt");
  const auto doc = dump();
  // Winning level index 0 moves the current level to 1, in memory here and in the stored settings
  // below. The card's text counts from 1, so it says COMPLETED LEVEL 1 for the level just
  // finished.
  EXPECT_EQ(doc["StaticVariables"]["currentLevel"], 1);
  EXPECT_EQ(doc["prefs"]["currentLevel"]["value"], 1);
  EXPECT_EQ(
      (*objectAt(doc, "GameCanvas/egCompleted/CompletedCard/TextCompleted"))["components"]["Label"]["text"],
      "COMPLETED LEVEL 1");
  EXPECT_TRUE((*objectAt(doc, "GameCanvas/egCompleted/ButtonNextLevel"))["active"].get<bool>());
  const auto* marker = objectAt(doc, "Level_0/Area_Finish_Model_1");
  ASSERT_NE(marker, nullptr);
  const auto color = (*marker)["components"]["MeshRenderer"]["materials"][0]["colors"]["_Color"];
  // Index 1 is the second colour channel, green.
  EXPECT_NEAR(color[1].get<double>(), 0.85, 1e-4) << "green";

  // The event at 3.2 s after the poll, the interstitial 1.5 s after the event.
  double eventAt = -1;
  std::istringstream analytics(read("analytics.jsonl"));
  for (std::string line; std::getline(analytics, line);) {
    const auto j = nlohmann::json::parse(line);
    if (j.value("event", "") == "LevelCompleted1") eventAt = j["t"].get<double>();
  }
  // The start value of -1 turns a missing event into a failure here, before it can spoil the time
  // difference below.
  ASSERT_GT(eventAt, 0.0);
  std::istringstream ads(read("ads.jsonl"));
  double adAt = -1;
  for (std::string line; std::getline(ads, line);) {
    const auto j = nlohmann::json::parse(line);
    if (j["kind"] == "interstitial" && j["placement"] == 6) adAt = j["t"].get<double>();
  }
  // Both times come from the same run's clock. If no interstitial with placement 6 was recorded,
  // adAt is still -1 and the difference is negative, so the check fails.
  EXPECT_NEAR(adAt - eventAt, 1.5, 0.02);
  EXPECT_NE(read("game.log").find("INFO Analytics: LevelCompleted1"), std::string::npos);
}

TEST_F(GameProgram, AScriptedClickOpensTheTestDriveWithItsAidsCameraAndHelpAndEscapeReturns) {
  // The test drive is given 1 s to load before F1 is pressed, and the key is held for 0.1 s so
  // that press and release fall into different frames.
  script("at 0.5 click ButtonTestDrive\nat 1.5 key down f1\nat 1.6 key up f1\n");
  ASSERT_EQ(run("--scene 1 --seconds 2 " + scriptArg()), 0) << read("stderr.txt");
  const auto doc = dump();
  EXPECT_EQ(doc["scene"]["name"], "TestDrive");
  // A missing object gives an empty list, so the checks below fail with the script's name and do
  // not dereference null.
  auto scripts = [&](const std::string& path) {
    const auto* o = objectAt(doc, path);
    return o ? (*o)["scripts"] : nlohmann::json::array();
  };
  auto has = [](const nlohmann::json& list, const char* name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  for (const char* aid : {"CarPhysics", "TractionHelper", "CarControllerAlt", "SoundController"})
    EXPECT_TRUE(has(scripts("TestCar"), aid)) << aid;
  EXPECT_TRUE(has(scripts("TestCar/RearWing"), "Wing"));
  EXPECT_TRUE(has(scripts("Main Camera"), "CameraController"));
  EXPECT_TRUE(has(scripts("FrameRate"), "ShowFps"));
  const auto* help = objectAt(doc, "Help");
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE((*help)["components"]["CGUI"]["showHelp"].get<bool>()) << "F1 opened the list";
  EXPECT_EQ((*help)["components"]["CGUI"]["rows"][0], "WASD / arrows - drive");

  // Replaces the first script and starts a new run, which also overwrites the dump; doc still
  // holds the first run's.
  script("at 0.5 click ButtonTestDrive\nat 1.5 key down escape\nat 1.6 key up escape\n");
  ASSERT_EQ(run("--scene 1 --seconds 2 " + scriptArg()), 0) << read("stderr.txt");
  EXPECT_EQ(dump()["scene"]["name"], "Menu");
}

TEST_F(GameProgram, ScriptedClicksStoreTheConsentAndThePrivacyAcceptanceAndReportThem) {
  ::setenv("PARKING_CONNECTIVITY_PROBE_URL", "http://127.0.0.1:9/", 1);
  // The clicks follow the screens: OK at 1.0 s, then 6 s of splash bring the menu at about 7 s, so
  // the privacy button is pressed at 8.0 s, with a second to spare.
  script(
      "at 0.5 click ButtonTick\nat 1.0 click ButtonConsentOkTicked\n"  // the menu opens at 7 s
      "at 8.0 click ButtonLink\nat 8.5 click ButtonAccept\n");
  ASSERT_EQ(run("--seconds 9.5 " + scriptArg()), 0) << read("stderr.txt");
  ::unsetenv("PARKING_CONNECTIVITY_PROBE_URL");
  // Opened after the game has exited, so it shows what was really written to disk.
  platform::Prefs stored;
  stored.open(dir_ / "settings.db");
  EXPECT_EQ(stored.getInt("ConsentAd", -1), 1);
  EXPECT_EQ(stored.getInt("PrivacyAccepted", -1), 1);
  stored.close();
  std::vector<bool> consents;
  std::istringstream ads(read("ads.jsonl"));
  for (std::string line; std::getline(ads, line);) {
    const auto j = nlohmann::json::parse(line);
    if (j["kind"] == "init") consents.push_back(j["consent"].get<bool>());
  }
  // The order of the records carries the meaning: the first is the start before any answer and the
  // last is the menu's, which reads the stored consent.
  ASSERT_GE(consents.size(), 3u) << "start-up, after OK, and the menu";
  EXPECT_FALSE(consents.front()) << "nothing was given at the start";
  EXPECT_TRUE(consents.back()) << "the ticked OK gave consent";
  // Searches the raw text, so it relies on the log being written without spaces around the colon.
  EXPECT_NE(read("analytics.jsonl").find("\"event\":\"PrivacyAccepted\""), std::string::npos);
  EXPECT_EQ(dump()["scene"]["name"], "Menu");
}
