// The frames a player feels, each figure against its goal, in one run:
//  1. planning: the longest frame of levels 178, 183, 188 and 193 played headless by the automatic
//     driver (the whole game world, frames of 1/60 s, from the scene's start to the win), goal 16.7 ms;
//     with --levels A-B, the same for every level of that range (to size the planner's slice);
//  2. first screen: from exec to the end of the first presented frame of a first start (the consent
//     page), against bench_bare_gl (SDL2 + GL, one cleared frame), five of each in turns, medians: goal
//     at most 2.5 times; and the main-thread CPU of the menu's first frame after the splash (the frame
//     that loads the menu, from a first start whose consent is given by a script): goal 150 ms;
//  3. memory: the peak resident size of a windowed run of the menu and of level 100 (120 frames each)
//     against the bare program's: goal at most 1.6 times;
//  4. draw calls, triangles and GL state changes of the last of those frames, for the menu and levels
//     0, 100 and 193 (view, shadow map and GUI together): goal at most 150 draw calls.
// The windowed parts need a display (Xvfb and Mesa's llvmpipe here). One core, Release:
//   cmake --preset release && cmake --build build/release --target bench_smooth
//   xvfb-run -a taskset -c 3 build/release/bench/bench_smooth [--levels A-B] [--headless-only]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/Options.hpp"
#include "app/Systems.hpp"
#include "autopilot/Autopilot.hpp"
#include "autopilot/GameSession.hpp"
#include "game/StaticVariables.hpp"
#include "platform/core/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/World.hpp"
#include "scenes/GameScene.hpp"
#include "scenes/Scenes.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;

double msSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct LevelFrames {
  double longestMs = 0.0;  // the longest frame, the scene's load excluded (it happens before the first)
  double planningLongestMs = 0.0;  // the longest frame while the driver plans
  int planningFrames = 0;
  long longestFrame = 0;
  const char* longestState = "";  // the driver's state after the longest frame
  bool won = false;
};

// The level played headless from the game scene's start to its outcome, each frame timed.
LevelFrames playLevel(int level) {
  platform::World world;
  world.service<platform::Prefs>().open(std::filesystem::temp_directory_path() / "pg-bench-smooth" /
                                        "settings.db");
  app::Options options;
  options.headless = true;
  app::installSystems(world, options, std::nullopt);
  scenes::registerScenes(world);
  game::StaticVariables::currentLevel = level;
  world.loadSceneNow(scenes::kGameSceneLeft);
  autopilot::Autopilot& driver = autopilot::attachToGame(world, false);
  autopilot::OutcomeWatch outcome(world);
  LevelFrames f;
  while (world.time().time < 180.0) {
    const bool planning = driver.state() == autopilot::Autopilot::State::Planning;
    const auto t0 = Clock::now();
    world.frame(kFrame);
    const double ms = msSince(t0);
    if (ms > f.longestMs) {
      f.longestMs = ms;
      f.longestFrame = world.time().frameCount;
      f.longestState = autopilot::Autopilot::stateName(driver.state());
    }
    if (planning) {
      f.planningLongestMs = std::max(f.planningLongestMs, ms);
      ++f.planningFrames;
    }
    if (outcome.read() != autopilot::Outcome::Playing) break;
  }
  f.won = autopilot::gameOutcome(world) == autopilot::Outcome::Won;
  return f;
}

void planningFrames(const std::vector<int>& levels, bool summary) {
  std::printf("planning: the longest frame of a level played headless by the automatic driver\n");
  double worst = 0.0;
  int over = 0;
  for (const int level : levels) {
    const LevelFrames f = playLevel(level);
    worst = std::max(worst, f.longestMs);
    over += f.longestMs > 16.7;
    std::printf(
        "  level %3d: longest frame %6.2f ms (goal <= 16.7 ms: %s); while planning %6.2f ms over %d frames; "
        "the longest: frame %ld, %s%s\n",
        level, f.longestMs, f.longestMs <= 16.7 ? "met" : "MISSED", f.planningLongestMs, f.planningFrames,
        f.longestFrame, f.longestState, f.won ? "" : "; NOT WON");
  }
  if (summary)
    std::printf("  all %zu levels: worst frame %.2f ms, %d over 16.7 ms\n", levels.size(), worst, over);
}

// ---------------------------------------------------------------- windowed runs

std::int64_t monotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct ChildRun {
  std::int64_t startNs = 0;  // just before the fork
  int exitCode = -1;
  long peakKiB = 0;  // the child's largest resident size
  std::string out;   // standard output
};

// Runs the program with its arguments, standard error thrown away, and waits for it.
ChildRun runChild(const std::vector<std::string>& args) {
  ChildRun r;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return r;
  r.startNs = monotonicNs();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], 1);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    r.out.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.peakKiB = usage.ru_maxrss;
  return r;
}

nlohmann::json readJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(text.str(), nullptr, false);
}

struct Scratch {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pg-bench-smooth-" + std::to_string(::getpid()));
  Scratch() { std::filesystem::create_directories(dir); }
  ~Scratch() { std::filesystem::remove_all(dir); }
  // A fresh data folder: a first start.
  std::string freshData(const std::string& name) const {
    const auto d = dir / name;
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d.string();
  }
};

// A windowed game run with --frame-stats; the frames' records, and the run.
struct GameRun {
  ChildRun child;
  nlohmann::json frames;
};
GameRun runGame(const Scratch& scratch, const std::string& name, std::vector<std::string> args) {
  const std::string stats = (scratch.dir / (name + ".json")).string();
  std::vector<std::string> all{PG_GAME_BINARY, "--data-dir", scratch.freshData(name), "--frame-stats", stats};
  all.insert(all.end(), args.begin(), args.end());
  GameRun g;
  g.child = runChild(all);
  const nlohmann::json doc = readJson(stats);
  g.frames = doc.is_object() ? doc["frames"] : nlohmann::json::array();
  return g;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

const char* verdict(bool met) {
  return met ? "met" : "MISSED";
}

// Exec to the end of the first presented frame, game against bare program, in turns.
void firstScreen(const Scratch& scratch) {
  std::vector<double> bare, game;
  for (int i = 0; i < 5; ++i) {
    const ChildRun b = runChild({PG_BARE_BINARY});
    if (b.exitCode == 0) bare.push_back(static_cast<double>(std::stoll(b.out) - b.startNs) / 1e6);
    const GameRun g = runGame(scratch, "first", {"--frames", "1"});
    if (!g.frames.empty())
      game.push_back(static_cast<double>(g.frames[0]["endNs"].get<std::int64_t>() - g.child.startNs) / 1e6);
  }
  const double b = median(bare), g = median(game);
  std::printf("first screen: exec to the first presented frame (the consent page), medians of 5 in turns\n");
  std::printf("  bare SDL2 + GL program %.1f ms, game %.1f ms: %.2f times (goal <= 2.5: %s)\n", b, g,
              b > 0 ? g / b : 0.0, verdict(b > 0 && g / b <= 2.5));
}

// The frame that loads the menu after the splash, from a first start whose consent a script gives.
void menuFirstFrame(const Scratch& scratch) {
  const auto script = scratch.dir / "consent.txt";
  std::ofstream(script) << "at 0.3 click ButtonConsentOk\n";
  const GameRun g = runGame(scratch, "menu-after-splash", {"--seconds", "7.5", "--script", script.string()});
  double cpu = -1.0, wall = -1.0;
  for (const auto& f : g.frames)
    if (f["scene"] == 1) {
      cpu = f["cpuMs"].get<double>();
      wall = f["wallMs"].get<double>();
      break;
    }
  std::printf(
      "menu: the first frame after the splash (it loads the menu): %.1f ms of main-thread CPU (goal <= 150 "
      "ms: %s), %.1f ms of wall time\n",
      cpu, verdict(cpu >= 0.0 && cpu <= 150.0), wall);
}

// Peak memory and the last frame's GL work of windowed runs.
void memoryAndDrawCalls(const Scratch& scratch) {
  const ChildRun bare = runChild({PG_BARE_BINARY});
  const double bareMiB = static_cast<double>(bare.peakKiB) / 1024.0;
  std::printf("memory: peak resident size of a windowed run of 120 frames (bare program %.1f MiB)\n",
              bareMiB);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool memory;
  };
  const Case cases[] = {{"menu", {"--scene", "1"}, true},
                        {"level 0", {"--level", "0"}, false},
                        {"level 100", {"--level", "100"}, true},
                        {"level 193", {"--level", "193"}, false}};
  std::vector<std::string> drawLines;
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--frames", "120"});
    const GameRun g = runGame(scratch, "run", args);
    const double mib = static_cast<double>(g.child.peakKiB) / 1024.0;
    if (c.memory)
      std::printf("  %-9s %6.1f MiB: %.2f times the bare program (goal <= 1.6: %s)\n", c.name, mib,
                  bareMiB > 0 ? mib / bareMiB : 0.0, verdict(bareMiB > 0 && mib / bareMiB <= 1.6));
    if (g.frames.empty()) {
      drawLines.push_back(std::string("  ") + c.name + ": no frames");
      continue;
    }
    const auto& f = g.frames.back();
    const int calls =
        f["drawCalls"].get<int>() + f["shadowDrawCalls"].get<int>() + f["guiDrawCalls"].get<int>();
    char line[256];
    std::snprintf(
        line, sizeof line,
        "  %-9s %4d draw calls (view %d, shadow map %d, GUI %d; goal <= 150: %s), %ld triangles, %d "
        "GL state changes",
        c.name, calls, f["drawCalls"].get<int>(), f["shadowDrawCalls"].get<int>(),
        f["guiDrawCalls"].get<int>(), verdict(calls <= 150), f["triangles"].get<long>(),
        f["stateChanges"].get<int>());
    drawLines.push_back(line);
  }
  std::printf("draw calls: the last of 120 windowed frames\n");
  for (const std::string& l : drawLines) std::printf("%s\n", l.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> levels{178, 183, 188, 193};
  bool range = false, headlessOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless-only") == 0) headlessOnly = true;
    if (std::strcmp(argv[i], "--levels") == 0 && i + 1 < argc) {
      int a = 0, b = 0;
      if (std::sscanf(argv[++i], "%d-%d", &a, &b) == 2) {
        levels.clear();
        for (int l = a; l <= b; ++l) levels.push_back(l);
        range = true;
      }
    }
  }
  platform::log::setStderr(false);
  platform::Resources::setAssetsRoot(PG_ASSETS_DIR);
  const auto data = std::filesystem::temp_directory_path() / "pg-bench-smooth";
  std::filesystem::create_directories(data);
  planningFrames(levels, range);
  if (range || headlessOnly) return 0;
  const Scratch scratch;
  firstScreen(scratch);
  menuFirstFrame(scratch);
  memoryAndDrawCalls(scratch);
  return 0;
}
