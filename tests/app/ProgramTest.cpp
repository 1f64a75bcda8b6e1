// Runs the real program headless, as CI and the automatic driver do, and checks what it leaves behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("pg-program-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process id can come round again, so a directory left by an aborted run is emptied first;
    // otherwise an old dump.json could pass for this run's.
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
  // 2 s in steps of 0.05 s make 40 frames.
  EXPECT_EQ(dump()["frames"], 40);
}

TEST_F(ProgramTest, ScriptedQuitEndsTheRunAndEveryLogLineHasTheHouseFormat) {
  writeScript("# stop after half a second\nat 0.5 quit\n");
  ASSERT_EQ(run("--frames 1000 --script '" + (dir_ / "script.txt").string() + "' --dump '" +
                (dir_ / "dump.json").string() + "'"),
            0);
  // 0.5 s at 60 frames a second is frame 30, with one frame of slack for rounding. Far fewer than
  // the 1000 frames allowed, so it was the script that ended the run.
  EXPECT_NEAR(dump()["frames"].get<int>(), 30, 1);
  const std::regex line(R"(\[\d+\.\d{3}\] (INFO|ERROR) .*)");
  std::istringstream log(read(dir_ / "game.log"));
  int lines = 0;
  for (std::string l; std::getline(log, l); ++lines) EXPECT_TRUE(std::regex_match(l, line)) << l;
  // An empty log would pass the loop above without a single check.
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
  // The program inherits this process's environment through std::system, so the variable has to be
  // set before the run.
  ASSERT_EQ(run("--frames 1"), 0);
  ::unsetenv("PARKING_CIPHER_PASSPHRASE");
  const std::string log = read(dir_ / "game.log");
  EXPECT_EQ(log.find("very-secret-pass"), std::string::npos);
  // This shows that the passphrase did reach the configuration; without it, the missing secret
  // would prove nothing.
  EXPECT_NE(log.find("cipher_passphrase = (set)"), std::string::npos);
}

// The stored value of `key`, or nullopt while the store has no such row yet (or cannot be read).
static std::optional<int> storedInt(const fs::path& file, const char* key) {
  sqlite3* db = nullptr;
  std::optional<int> value;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
      if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int(st, 0);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return value;
}

// SIGTERM and SIGINT end a run that would otherwise go on for months of game time: promptly, through the
// normal shutdown (the dump is written, the log's last line names the signal), with the shell's status for a
// signal, and the store whole with what the menu wrote.
TEST_F(ProgramTest, StopSignalsEndAHeadlessRunCleanly) {
  for (const auto& [signal, name, status] : {std::tuple{SIGTERM, "SIGTERM", 143}, {SIGINT, "SIGINT", 130}}) {
    SCOPED_TRACE(name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const std::string dataDir = dir_.string(), dumpFile = (dir_ / "dump.json").string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::freopen("/dev/null", "w", stderr);
      ::execl(PG_GAME_BINARY, PG_GAME_BINARY, "--headless", "--scene", "1", "--seconds", "10000000",
              "--data-dir", dataDir.c_str(), "--dump", dumpFile.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // The menu's first start stores the starting tokens: the game is well under way then.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!storedInt(dir_ / "settings.db", "tokenBalance") && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(::kill(child, signal), 0);
    int wstatus = 0;
    pid_t done = 0;
    const auto stopBy = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((done = ::waitpid(child, &wstatus, WNOHANG)) == 0 && std::chrono::steady_clock::now() < stopBy)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done == 0) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &wstatus, 0);
      FAIL() << "still running 30 s after " << name;
    }
    ASSERT_TRUE(WIFEXITED(wstatus)) << "ended by the signal itself, not by the game";
    EXPECT_EQ(WEXITSTATUS(wstatus), status);
    const std::string log = read(dir_ / "game.log");
    EXPECT_NE(log.find(std::string("frames (") + name + ")"), std::string::npos) << log;
    EXPECT_TRUE(dump()["prefs"].is_object());
    EXPECT_EQ(storedInt(dir_ / "settings.db", "tokenBalance"), 10);
    EXPECT_EQ(storedInt(dir_ / "settings.db", "onetime"), 1);
  }
}

// A display whose driver offers no OpenGL 3.3 core context (one that offers only 3.0): one error line
// that says so, on standard error and in the log, and status 1 before the game starts, instead of a
// run with no window at full speed.
TEST_F(ProgramTest, NoUsableGlContextExitsWithStatusOneAndOneLine) {
  if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
  const char* source = std::getenv("PG_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const fs::path errFile = dir_ / "stderr.txt";
  // The driver's failed context creation leaks inside a module it has unloaded again, which no leak
  // suppression can name; the game's own exit status is what this test reads (tests/with-display
  // exits with it).
  const std::string cmd = "MESA_GL_VERSION_OVERRIDE=3.0 ASAN_OPTIONS=detect_leaks=0 '" + std::string(source) +
                          "/tests/with-display' '" + std::string(PG_GAME_BINARY) + "' --data-dir '" +
                          dir_.string() + "' --frames 100000 > /dev/null 2> '" + errFile.string() + "'";
  const int status = std::system(cmd.c_str());
  const std::string err = read(errFile);
  ASSERT_TRUE(WIFEXITED(status)) << err;
  EXPECT_EQ(WEXITSTATUS(status), 1) << err;
  const auto errorLines = [](const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
      if (l.find(" ERROR ") != std::string::npos) lines.push_back(l);
    return lines;
  };
  const std::string log = read(dir_ / "game.log");
  for (const std::string& text : {err, log}) {
    const auto lines = errorLines(text);
    ASSERT_EQ(lines.size(), 1u) << text;
    EXPECT_NE(lines[0].find("No usable window (Window: no OpenGL 3.3 core context"), std::string::npos)
        << lines[0];
  }
  EXPECT_EQ(log.find("Scene loaded"), std::string::npos) << "the game never started";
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
