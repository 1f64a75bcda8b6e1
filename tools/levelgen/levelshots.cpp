// levelshots: pictures of levels in the game's window (run it under a display, e.g. xvfb-run):
//   levelshots --out DIR LEVEL...
// For each level: the game scene with the automatic driver, a picture from the intro camera after
// 1.5 s ("Level_<n>_intro.png"), and once the driver has planned, one from straight above the lot with
// the planned path on the ground ("Level_<n>_above.png"). Exit 1 when a picture could not be written.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/Options.hpp"
#include "app/Systems.hpp"
#include "autopilot/GameSession.hpp"
#include "game/StaticVariables.hpp"
#include "platform/core/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/RenderSystem.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/World.hpp"
#include "scenes/GameScene.hpp"
#include "scenes/Scenes.hpp"

namespace {

void runFor(platform::World& world, double seconds) {
  const double until = world.time().time + seconds;
  while (world.time().time < until) world.frame(1.0f / 60.0f);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"levelshots: pictures of levels from the intro camera and from above"};
  std::string out = ".";
  std::vector<int> levels;
  cli.add_option("--out", out, "Folder for the pictures")->capture_default_str();
  cli.add_option("levels", levels, "Level indices")->required()->check(CLI::Range(0, 199));
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e) == 0 ? 0 : 2;
  }
  std::filesystem::create_directories(out);
  const auto data = std::filesystem::temp_directory_path() / "pg-levelshots";
  std::filesystem::create_directories(data);
  platform::Resources::setAssetsRoot(PG_ASSETS_DIR);
  int failed = 0;
  for (int level : levels) {
    platform::World world;
    world.service<platform::Prefs>().open(data / "settings.db");
    app::Options options;
    options.headless = false;
    const app::Services services = app::installSystems(world, options, std::nullopt);
    if (!services.render || !services.render->windowed()) {
      std::fprintf(stderr, "levelshots: no window (is there a display?)\n");
      return 1;
    }
    scenes::registerScenes(world);
    game::StaticVariables::currentLevel = level;
    world.loadSceneNow(scenes::kGameSceneLeft);
    autopilot::Autopilot& driver = autopilot::attachToGame(world, true);
    runFor(world, 1.5);
    const std::string base = (std::filesystem::path(out) / ("Level_" + std::to_string(level))).string();
    failed += !services.render->saveScreenshot(base + "_intro.png");

    // Once the path is planned: a camera straight above the middle of the lot.
    for (int i = 0; i < 900 && driver.state() == autopilot::Autopilot::State::WaitingForEngine; ++i)
      world.frame(1.0f / 60.0f);
    runFor(world, 0.5);
    const autopilot::LevelGeometry* lot = driver.level();
    glm::vec2 lo(-10.0f), hi(10.0f);
    if (lot) {
      lo = glm::min(glm::vec2(lot->start.x, lot->start.z), glm::vec2(lot->bay.x, lot->bay.z)) -
           glm::vec2(7.0f);
      hi = glm::max(glm::vec2(lot->start.x, lot->start.z), glm::vec2(lot->bay.x, lot->bay.z)) +
           glm::vec2(7.0f);
    }
    const glm::vec2 middle = (lo + hi) * 0.5f;
    const float span = std::max(hi.x - lo.x, (hi.y - lo.y) * 1.2f);
    platform::GameObject& eye = world.createObject("OverviewCamera");
    auto& camera = eye.addComponent<platform::Camera>();
    camera.fieldOfView = 50.0f;
    camera.depth = 100.0f;
    eye.transform().setPosition({middle.x, span * 0.5f / std::tan(glm::radians(25.0f)) + 2.0f, middle.y});
    eye.transform().setEulerAngles({90.0f, 0.0f, 0.0f});
    world.frame(1.0f / 60.0f);
    world.frame(1.0f / 60.0f);
    failed += !services.render->saveScreenshot(base + "_above.png");
    std::printf("level %d: %s_intro.png, %s_above.png (driver %s)\n", level, base.c_str(), base.c_str(),
                autopilot::Autopilot::stateName(driver.state()));
  }
  return failed == 0 ? 0 : 1;
}
