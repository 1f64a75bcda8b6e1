// Runs the real program headless, as CI and the automatic driver do, and checks what it leaves behind.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("pg-program-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the game with these arguments; returns its exit code, its standard error in `err`.
  int run(const std::string& args, std::string* err = nullptr) {
    const fs::path errFile = dir_ / "stderr.txt";
    const std::string cmd = std::string(PG_GAME_BINARY) + " --headless --data-dir '" + dir_.string() + "' " +
                            args + " > /dev/null 2> '" + errFile.string() + "'";
    const int status = std::system(cmd.c_str());
    if (err) *err = read(errFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  nlohmann::json dump() { return nlohmann::json::parse(read(dir_ / "dump.json")); }
  void writeScript(const std::string& text) { std::ofstream(dir_ / "script.txt") << text; }

  fs::path dir_;
};

}  // namespace

TEST_F(ProgramTest, RunsTheGivenFramesAndDumpsStateAndStoredKeys) {
  ASSERT_EQ(run("--frames 12 --dump '" + (dir_ / "dump.json").string() + "'"), 0);
  const auto doc = dump();
  EXPECT_EQ(doc["frames"], 12);
  EXPECT_NEAR(doc["time"].get<double>(), 12.0 / 60.0, 1e-5);
  EXPECT_EQ(doc["StaticVariables"]["currentLevel"], 0);
  EXPECT_TRUE(doc["prefs"].is_object());
  EXPECT_TRUE(doc["objects"].is_array());
  EXPECT_TRUE(fs::exists(dir_ / "settings.db"));
}

TEST_F(ProgramTest, SecondsCountSimulatedTimeAtTheFixedFrameLength) {
  ASSERT_EQ(run("--seconds 2 --fixed-dt 0.05 --dump '" + (dir_ / "dump.json").string() + "'"), 0);
  EXPECT_EQ(dump()["frames"], 40);
}

TEST_F(ProgramTest, ScriptedQuitEndsTheRunAndEveryLogLineHasTheHouseFormat) {
  writeScript("# stop after half a second\nat 0.5 quit\n");
  ASSERT_EQ(run("--frames 1000 --script '" + (dir_ / "script.txt").string() + "' --dump '" +
                (dir_ / "dump.json").string() + "'"),
            0);
  EXPECT_NEAR(dump()["frames"].get<int>(), 30, 1);
  const std::regex line(R"(\[\d+\.\d{3}\] (INFO|ERROR) .*)");
  std::istringstream log(read(dir_ / "game.log"));
  int lines = 0;
  for (std::string l; std::getline(log, l); ++lines) EXPECT_TRUE(std::regex_match(l, line)) << l;
  EXPECT_GT(lines, 0);
}

TEST_F(ProgramTest, BadScriptOrOptionIsRefusedBeforeTheGameStarts) {
  writeScript("at 0.1 key down space\n\nat soon click PauseResumeGame\n");
  std::string err;
  EXPECT_EQ(run("--script '" + (dir_ / "script.txt").string() + "'", &err), 2);
  EXPECT_NE(err.find("line 3"), std::string::npos) << err;
  EXPECT_EQ(run("--fixed-dt 0", &err), 2);
  EXPECT_NE(err.find("fixed-dt"), std::string::npos) << err;
  for (const char* size : {"720", "720x", "x1280", "100x1280", "720x1280x3", "720*1280", "8000x720"}) {
    EXPECT_EQ(run(std::string("--window-size ") + size + " --frames 1", &err), 2) << size;
    EXPECT_NE(err.find("window-size"), std::string::npos) << err;
  }
  EXPECT_EQ(run("--window-size 720x1280 --frames 1"), 0) << "a phone held upright";
  EXPECT_EQ(run("--help"), 0);
}

TEST_F(ProgramTest, SecretsOfTheConfigurationNeverReachTheLog) {
  ::setenv("PARKING_CIPHER_PASSPHRASE", "very-secret-pass", 1);
  ASSERT_EQ(run("--frames 1"), 0);
  ::unsetenv("PARKING_CIPHER_PASSPHRASE");
  const std::string log = read(dir_ / "game.log");
  EXPECT_EQ(log.find("very-secret-pass"), std::string::npos);
  EXPECT_NE(log.find("cipher_passphrase = (set)"), std::string::npos);
}

TEST_F(ProgramTest, VersionAndAMissingAssetFolder) {
  const fs::path out = dir_ / "stdout.txt";
  const int status =
      std::system((std::string(PG_GAME_BINARY) + " --version > '" + out.string() + "' 2>&1").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read(out), std::string("Park It Right ") + PG_GAME_VERSION + "\n");

  std::string err;
  EXPECT_EQ(run("--frames 1 --assets /nonexistent", &err), 1);
  EXPECT_NE(err.find("/nonexistent"), std::string::npos) << err;
  ::setenv("PARKING_ASSETS", (dir_ / "no-such-folder").c_str(), 1);
  EXPECT_EQ(run("--frames 1", &err), 1) << "the environment variable is taken as given";
  ::unsetenv("PARKING_ASSETS");
  EXPECT_NE(err.find((dir_ / "no-such-folder").string()), std::string::npos) << err;
  EXPECT_EQ(run("--frames 1"), 0) << "from the build tree the checkout's assets serve";
}
