/*
 * Checks the help overlay and the frame rate readout in a world that has only input and UI systems
 * and no real window. Input events are queued and take effect in the next frame, so each test
 * queues first, steps the world, and then reads the rows, the cursor state or the label. The
 * readout tests choose frame times that binary floating point holds exactly, because they check
 * the very edge of the refresh interval.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "overlay/CGUI.hpp"
#include "overlay/ShowFps.hpp"
#include "platform/input/Input.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/UiSystem.hpp"
#include "platform/ui/Widgets.hpp"

using namespace platform;
using overlay::CGUI;
using overlay::ShowFps;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A headless 1280 x 720 window with input and the UI (one GUI unit is one pixel).
struct OverlayWorld {
  World world;
  Input* input = nullptr;

  OverlayWorld() {
    // The plain pointer is taken before the move, since the world owns the system afterwards; it
    // stays usable for as long as the world keeps that system.
    auto in = std::make_unique<Input>();
    input = in.get();
    world.addSystem(std::move(in));
    world.addSystem(std::make_unique<ui::UiSystem>());
  }
  void frame(int count = 1, float dt = kFrame) {
    for (int i = 0; i < count; ++i) world.frame(dt);
  }
  // Press and release go into separate frames, so the scripts see the key down for one whole
  // frame. A tap therefore advances the world by two frames.
  void tap(const char* key) {
    input->queueKey(key, true);
    frame();
    input->queueKey(key, false);
    frame();
  }
  // The centre of GUI row `index` (30 units each from the top) in window pixels, y up.
  static glm::vec2 rowCentre(int index) {
    // Row 0 is centred at 720 - 15 = 705 and row 9 at 720 - 285 = 435; 125 is half of the 250 unit
    // row width.
    return {125.0f, 720.0f - (30.0f * static_cast<float>(index) + 15.0f)};
  }
};

std::vector<std::string> texts(const CGUI& help) {
  std::vector<std::string> out;
  for (const auto& row : help.rows()) out.emplace_back(row.text);
  return out;
}

}  // namespace

TEST(HelpOverlay, F1TogglesBetweenTheHintAndTheFullList) {
  OverlayWorld w;
  auto& help = w.world.createObject("Help").addComponent<CGUI>();
  w.frame();
  EXPECT_EQ(texts(help), std::vector<std::string>{"F1 - show/hide help"});

  w.tap("f1");
  ASSERT_TRUE(help.helpShown());
  const std::vector<std::string> full{"WASD - move",    "E - get in the car",   "Q - get out the car",
                                      "Space - sprint", "Escape - show cursor", "R - reload level",
                                      "In car:",        "F - float/land",       "Middle mouse - handbrake",
                                      "Space - jump"};
  EXPECT_EQ(texts(help), full);
  for (std::size_t i = 0; i < help.rows().size(); ++i)
    EXPECT_FLOAT_EQ(help.rows()[i].y, 30.0f * static_cast<float>(i)) << help.rows()[i].text;

  w.tap("f1");
  EXPECT_FALSE(help.helpShown());
  EXPECT_EQ(texts(help), std::vector<std::string>{"F1 - show/hide help"});

  // Holding F1 toggles once, on the press.
  w.input->queueKey("f1", true);
  w.frame(2);
  EXPECT_TRUE(help.helpShown());
  w.input->queueKey("f1", false);
  w.frame();
  EXPECT_TRUE(help.helpShown());
}

TEST(HelpOverlay, DrawsOneButtonPerRowAt250By30) {
  OverlayWorld w;
  w.world.createObject("Help").addComponent<CGUI>();
  // Hits are tested against the buttons of the frame before, so one frame must already have drawn
  // them when the first pointer move arrives.
  w.frame(2);
  // The GUI takes presses where last frame's buttons were.
  auto over = [&](glm::vec2 p) {
    w.input->queuePointerMove(p);
    w.frame();
    return w.input->pointerOverUi();
  };
  EXPECT_TRUE(over(OverlayWorld::rowCentre(0)));
  EXPECT_FALSE(over(OverlayWorld::rowCentre(1))) << "collapsed: one row only";
  EXPECT_FALSE(over({260.0f, 705.0f})) << "rows are 250 wide";

  w.tap("f1");
  // The full list has ten rows, so index 9 is the last button and index 10 lies just below it.
  EXPECT_TRUE(over(OverlayWorld::rowCentre(9)));
  EXPECT_FALSE(over(OverlayWorld::rowCentre(10)));
}

TEST(HelpOverlay, PointerLocksWhileThePrimaryButtonIsHeldAndEscapeFreesIt) {
  OverlayWorld w;
  w.world.createObject("Help").addComponent<CGUI>();
  w.frame();
  const glm::vec2 inTheView{700.0f, 300.0f};  // away from the overlay, so the press is the game's

  w.input->queuePointerButton(0, true, inTheView);
  w.frame();
  EXPECT_EQ(w.input->cursorLockMode(), CursorLockMode::Locked);
  EXPECT_FALSE(w.input->cursorVisible());

  w.input->queueKey("escape", true);
  w.frame();
  EXPECT_EQ(w.input->cursorLockMode(), CursorLockMode::None) << "Escape is applied after the button";
  EXPECT_TRUE(w.input->cursorVisible());

  w.input->queueKey("escape", false);
  // No new button event is queued here. The lock returns because it follows the held button and
  // not the moment of the press.
  w.frame();
  EXPECT_EQ(w.input->cursorLockMode(), CursorLockMode::Locked) << "the button is still held";
}

TEST(HelpOverlay, RReloadsTheCurrentScene) {
  OverlayWorld w;
  int builds = 0;
  w.world.registerScene(0, "Start", [](World&) {});
  // The scene under test has index 2 and not the first index, so a reload that went back to the
  // start scene would show up in the checks below.
  w.world.registerScene(2, "Game", [&builds](World& world) {
    ++builds;
    world.createObject("Help").addComponent<CGUI>();
  });
  ASSERT_TRUE(w.world.loadSceneNow(2));
  w.frame();
  w.tap("r");
  w.frame();
  // One build comes from loadSceneNow and one from the key. A higher count would mean that a
  // single tap reloaded more than once.
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(w.world.activeScene()->buildIndex, 2);
}

TEST(FpsReadout, FormatsMillisecondsAndFramesPerSecond) {
  struct Case {
    int frames;
    double seconds;
    const char* text;
  };
  // The rate is frames over seconds and the milliseconds are 1000 over the rate: 30 frames in 1.5
  // s give 20 and 50.0. With no frames that would divide by zero; the expected 100000000.0 equals
  // 1000 / 0.00001, a lower limit on the rate in that division.
  for (const Case& c : {Case{60, 1.0, "16.7ms 60.00FPS"}, Case{30, 1.5, "50.0ms 20.00FPS"},
                        Case{7, 1.02, "145.7ms 6.86FPS"}, Case{0, 1.1, "100000000.0ms 0.00FPS"}})
    EXPECT_EQ(overlay::fpsReadout(c.frames, c.seconds), c.text) << c.frames << " frames in " << c.seconds;
}

TEST(FpsReadout, RefreshesOnlyAfterMoreThanAnIntervalOfRealTime) {
  OverlayWorld w;
  auto& fps = w.world.createObject("Stats").addComponent<ShowFps>();
  // Quarter-second frames keep the clock exact: start at t, then t + 0.25 ... t + 1.0.
  w.frame(5, 0.25f);
  EXPECT_EQ(fps.label(), nullptr) << "exactly one second is not yet more than one";
  EXPECT_EQ(w.world.find(ShowFps::kDisplayName), nullptr);

  // The sixth frame brings the time to 1.25 s, past the interval: 6 / 1.25 = 4.80 frames per
  // second and 1250 / 6 = 208.3 ms.
  w.frame(1, 0.25f);
  ASSERT_NE(fps.label(), nullptr);
  // Six frames (the starting one too) over 1.25 s.
  EXPECT_EQ(fps.label()->text, "208.3ms 4.80FPS");
  EXPECT_NE(w.world.find(ShowFps::kDisplayName), nullptr);

  // Scaled time does not matter: with the game paused, real time still drives the refresh.
  w.world.setTimeScale(0.0f);
  w.frame(4, 0.25f);
  EXPECT_EQ(fps.label()->text, "208.3ms 4.80FPS") << "one second since the last refresh: not yet";
  // An eighth of a second is enough to pass the interval. The frame count began again at the last
  // refresh, so this window holds 4 + 1 frames and 1.125 / 5 gives 225.0 ms.
  w.frame(1, 0.125f);
  EXPECT_EQ(fps.label()->text, "225.0ms 4.44FPS") << "five frames over 1.125 s";
}

TEST(FpsReadout, DisablingRemovesTheDisplayAndTheNextRefreshMakesANewOne) {
  OverlayWorld w;
  auto& fps = w.world.createObject("Stats").addComponent<ShowFps>();
  w.frame(6, 0.25f);
  ASSERT_NE(w.world.find(ShowFps::kDisplayName), nullptr);

  fps.setEnabled(false);
  EXPECT_EQ(w.world.find(ShowFps::kDisplayName), nullptr) << "gone at once";
  EXPECT_EQ(fps.label(), nullptr);
  // Eight frames are 2 s, well past the interval, so an enabled script would have made a display
  // by now.
  w.frame(8, 0.25f);
  EXPECT_EQ(w.world.find(ShowFps::kDisplayName), nullptr) << "a disabled script makes none";

  fps.setEnabled(true);
  // Five frames are 1.25 s, more than one interval even when counted from the moment of enabling.
  w.frame(5, 0.25f);
  ASSERT_NE(w.world.find(ShowFps::kDisplayName), nullptr);
  ASSERT_NE(fps.label(), nullptr);
  // Objects are counted by name because find would return a display even if a second one had been
  // left behind.
  int displays = 0;
  for (GameObject* o : w.world.objects())
    if (o->name() == ShowFps::kDisplayName) ++displays;
  EXPECT_EQ(displays, 1);
}
