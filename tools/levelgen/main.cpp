// levelgen: writes the game's level layouts, each checked before it is written (see LevelDesign.hpp).
//   levelgen [--seed N] [--out DIR] [--only INDEX]
// Exit 0 when every level was written, 1 when a level could not be made to pass its checks (nothing is
// written for that level and the reason is printed), 2 for bad arguments.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "LevelDesign.hpp"
#include "platform/files/Files.hpp"

// Walks the level indices in order and, for each one, alternates designLevel() and checkLevel()
// until a layout passes or six variants have been tried. The margin from planFor() stays fixed for
// the level, so a roomier variant is still held to the same promise. A level that is refused or
// can't be written adds to the failure count and the run goes on; that count decides the summary
// and the exit code.
int main(int argc, char** argv) {
  CLI::App cli{"levelgen: writes and checks the level layouts"};
  std::uint32_t seed = 20240611u;
  std::string out = PG_LEVELS_DIR;
  // -1 means every level; the range check below keeps a user from passing it.
  int only = -1;
  cli.add_option("--seed", seed, "Seed of the designs")->capture_default_str();
  cli.add_option("--out", out, "Folder the Level_<n>.json files go to")->capture_default_str();
  cli.add_option("--only", only, "Write only this level index")
      ->check(CLI::Range(0, levelgen::kLevelCount - 1));
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // exit() prints the help or the error and returns 0 for --help, which is no failure; every
    // other parse result becomes 2.
    return cli.exit(e) == 0 ? 0 : 2;
  }
  if (!platform::files::ensureDir(out)) {
    std::fprintf(stderr, "levelgen: cannot use the folder %s\n", out.c_str());
    return 1;
  }
  constexpr int kAttempts = 6;
  int failed = 0;
  for (int i = 0; i < levelgen::kLevelCount; ++i) {
    if (only >= 0 && i != only) continue;
    const levelgen::LevelPlan plan = levelgen::planFor(i);
    levelgen::CheckResult check;
    nlohmann::json layout;
    int attempt = 0;
    const auto began = std::chrono::steady_clock::now();
    // The counter outlives the loop because the report names the variant that passed. After six
    // failures, 0 to 5, check holds the last variant's problem.
    for (; attempt < kAttempts; ++attempt) {
      layout = levelgen::designLevel(i, seed, attempt);
      check = levelgen::checkLevel(layout, plan.margin);
      if (check.ok) break;
      if (only >= 0) std::printf("level %d, variant %d: %s\n", i, attempt, check.problem.c_str());
    }
    if (!check.ok) {
      std::printf("level %3d %-16s margin %.2f  REFUSED: %s\n", i, plan.kind.c_str(),
                  static_cast<double>(plan.margin), check.problem.c_str());
      ++failed;
      continue;
    }
    const auto file = std::filesystem::path(out) / ("Level_" + std::to_string(i) + ".json");
    if (!platform::files::writeWholeFileAtomic(file, layout.dump(1) + "\n")) {
      std::printf("level %3d: could not write %s\n", i, file.string().c_str());
      ++failed;
      continue;
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    std::printf(
        "level %3d %-16s margin %.2f  %2d obstacles  path %5.1f m, %d changes of direction, checked in %.0f "
        "ms%s\n",
        i, plan.kind.c_str(), static_cast<double>(plan.margin), check.obstacles,
        static_cast<double>(check.pathLength), check.cusps, ms,
        attempt > 0 ? (" (variant " + std::to_string(attempt) + ")").c_str() : "");
  }
  // With --only a single level was due, so one failure prints 0 written; a full run with 3
  // failures prints 197.
  std::printf("%d levels written, %d refused\n", (only >= 0 ? 1 : levelgen::kLevelCount) - failed, failed);
  return failed == 0 ? 0 : 1;
}
