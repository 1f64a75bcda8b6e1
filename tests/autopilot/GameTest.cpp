// The automatic driver in the game itself: parking-game --headless --level N --autopilot, on the
// shipped levels (a sample over the difficulty curve, one CTest test each so they run side by side),
// twice on one level for determinism, and on a hand-made level whose bay is walled in.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// What one finished run left behind, read into memory. The dump stays null when the game wrote
// none, and the exit code stays -1 when the run did not exit normally.
struct GameRun {
  int exitCode = -1;
  std::string summary;  // standard output: the one summary line
  std::string log;      // standard error
  nlohmann::json dump;
};

// A file that is missing or cannot be opened reads as an empty string, which play() uses to tell
// that there is no dump.
std::string readFile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the program to its end in a fresh data folder and collects its output. The name must differ
// between runs that may overlap, as it sets their folders apart along with the process id. The
// arguments are passed unquoted so that the shell splits them; without an assets folder the game
// finds its own.
GameRun play(const std::string& name, const std::string& args, const std::string& assets = "") {
  const fs::path dir =
      fs::temp_directory_path() / ("pg-autopilot-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string cmd = std::string(PG_GAME_BINARY) + " --headless --autopilot --data-dir '" +
                          dir.string() + "' --dump '" + (dir / "dump.json").string() + "'" +
                          (assets.empty() ? "" : " --assets '" + assets + "'") + " " + args + " > '" +
                          (dir / "out.txt").string() + "' 2> '" + (dir / "err.txt").string() + "'";
  const int status = std::system(cmd.c_str());
  GameRun r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.summary = readFile(dir / "out.txt");
  r.log = readFile(dir / "err.txt");
  const std::string dump = readFile(dir / "dump.json");
  // With exceptions turned off, a broken dump becomes a discarded value instead of throwing, and
  // the is_object() checks in the tests then catch it.
  if (!dump.empty()) r.dump = nlohmann::json::parse(dump, nullptr, false);
  fs::remove_all(dir);
  return r;
}

// Finds an object of the dump by its full path, or returns null. The pointer leads into the given
// dump, so the GameRun that holds it must outlive it.
const nlohmann::json* object(const nlohmann::json& dump, const std::string& path) {
  if (!dump.is_object() || !dump.contains("objects")) return nullptr;
  for (const auto& o : dump["objects"])
    if (o.value("path", "") == path) return &o;
  return nullptr;
}

// Returns -1 when the summary has no such time. Two unreadable summaries would then compare equal,
// which is why the determinism test first asks for more than 5 seconds.
double gameSecondsOf(const std::string& summary) {
  std::smatch m;
  if (!std::regex_search(summary, m, std::regex(R"(after ([0-9.]+) s of game time)"))) return -1.0;
  return std::stod(m[1]);
}

struct Sample {
  int level;
  const char* kind;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Sample; without it a failing parameter would be printed as raw bytes.
void PrintTo(const Sample& s, std::ostream* out) {
  *out << "level " << s.level << " (" << s.kind << ")";
}

class ShippedLevel : public ::testing::TestWithParam<Sample> {};

}  // namespace

TEST_P(ShippedLevel, IsWonByTheAutomaticDriver) {
  const Sample s = GetParam();
  const GameRun r = play("level" + std::to_string(s.level), "--level " + std::to_string(s.level));
  EXPECT_EQ(r.exitCode, 0) << r.summary << "\n" << r.log;
  EXPECT_TRUE(std::regex_search(r.summary,
                                std::regex("^level " + std::to_string(s.level) +
                                           ": won after [0-9.]+ s of game time, [0-9.]+ s of wall time\n$")))
      << r.summary;
  EXPECT_EQ(r.log.find("Autopilot: no path"), std::string::npos);
  // The level controller took the win: the level index moved on by one.
  ASSERT_TRUE(r.dump.is_object());
  EXPECT_EQ(r.dump["StaticVariables"]["parked"], true);
  EXPECT_EQ(r.dump["StaticVariables"]["crashed"], false);
  // This holds for the last sample too: winning level 199 is expected to leave the index at 200.
  EXPECT_EQ(r.dump["StaticVariables"]["currentLevel"], s.level + 1);
}

// The first and the last level, and each kind of manoeuvre along the curve.
INSTANTIATE_TEST_SUITE_P(Sample, ShippedLevel,
                         ::testing::Values(Sample{0, "straight"}, Sample{20, "turn"}, Sample{40, "reverse"},
                                           Sample{60, "angled 45"}, Sample{63, "angled 135"},
                                           Sample{85, "parallel"}, Sample{100, "slalom"},
                                           Sample{121, "garage"}, Sample{167, "tight garage"},
                                           Sample{173, "tight parallel"}, Sample{184, "angled slalom"},
                                           Sample{190, "dead end"}, Sample{196, "pillared garage"},
                                           Sample{199, "last"}),
                         [](const ::testing::TestParamInfo<Sample>& param) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique, so the level number is used and not the kind, which can
                           // contain spaces.
                           return "Level" + std::to_string(param.param.level);
                         });

TEST(AutopilotGame, TheSameLevelTwiceEndsAtTheSameTimeAndPose) {
  const GameRun a = play("twice-a", "--level 57");
  const GameRun b = play("twice-b", "--level 57");
  ASSERT_EQ(a.exitCode, 0) << a.summary;
  ASSERT_EQ(b.exitCode, 0) << b.summary;
  EXPECT_GT(gameSecondsOf(a.summary), 5.0);
  // Compared without a tolerance, like the positions below: a run must repeat exactly, so even a
  // tiny drift between the two is a failure.
  EXPECT_EQ(gameSecondsOf(a.summary), gameSecondsOf(b.summary));
  const auto* carA = object(a.dump, "PlayerCar");
  const auto* carB = object(b.dump, "PlayerCar");
  ASSERT_TRUE(carA && carB);
  EXPECT_EQ((*carA)["position"], (*carB)["position"]);
  const auto* pilotA = object(a.dump, "Autopilot");
  const auto* pilotB = object(b.dump, "Autopilot");
  ASSERT_TRUE(pilotA && pilotB);
  EXPECT_EQ((*pilotA)["components"]["Autopilot"]["car"], (*pilotB)["components"]["Autopilot"]["car"])
      << "the same heading too";
  EXPECT_EQ(a.dump["time"], b.dump["time"]);
}

TEST(AutopilotGame, ABayWalledInIsReportedAndNothingIsTouched) {
  // The time limit is what ends this run, since the car neither parks nor crashes. The status for
  // that is 2, where a win gives 0.
  const GameRun r = play("walled", "--level 0 --seconds 40", PG_AUTOPILOT_ASSETS);
  EXPECT_EQ(r.exitCode, 2) << r.summary << "\n" << r.log;
  EXPECT_TRUE(
      std::regex_search(r.summary, std::regex(R"(^level 0: neither after 40\.[0-9]+ s of game time)")))
      << r.summary;
  EXPECT_NE(r.log.find("ERROR Autopilot: no path into the bay: no path leads into the bay"),
            std::string::npos)
      << r.log;
  ASSERT_TRUE(r.dump.is_object());
  EXPECT_EQ(r.dump["StaticVariables"]["crashed"], false);
  EXPECT_EQ(r.dump["StaticVariables"]["parked"], false);
  const auto* pilot = object(r.dump, "Autopilot");
  ASSERT_NE(pilot, nullptr);
  EXPECT_EQ((*pilot)["components"]["Autopilot"]["state"], "no path");
  // The car still stands on its start marker.
  const auto* car = object(r.dump, "PlayerCar");
  ASSERT_NE(car, nullptr);
  // Entries 0 and 2 are x and z, and the start marker is at the origin. The height in entry 1 is
  // not checked.
  EXPECT_NEAR((*car)["position"][0].get<double>(), 0.0, 0.05);
  EXPECT_NEAR((*car)["position"][2].get<double>(), 0.0, 0.05);
}
