/*
 * Drives the input system through whole world frames: a test queues events or loads a timed
 * script, runs a frame and then reads phases, edges, axes and positions. A further frame usually
 * follows, to show that what belonged to one frame has gone while held state stays. Most tests use
 * a helper that owns the world and keeps a pointer to its input system. The ImGui and SDL tests
 * set those libraries up before the world and shut them down after it is gone. Log captures count
 * the error lines that bad scripts and unknown names produce.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.hpp"
#include "platform/input/Input.hpp"

using namespace platform;

namespace {

// Script times map to frames through this step: a line at 0.02 falls in the second frame, which
// covers about 0.0167 to 0.0333 s.
constexpr float kFrame = 1.0f / 60.0f;

// The world owns the input system; `input` is a plain pointer to it, valid for as long as `world`
// lives.
struct InputWorld {
  World world;
  Input* input = nullptr;
  InputWorld() {
    auto system = std::make_unique<Input>();
    // Taken before the move, which leaves `system` null.
    input = system.get();
    world.addSystem(std::move(system));
  }
  void frame() { world.frame(kFrame); }
  // The ASSERT returns from this helper alone: after a parse error the test counts as failed but
  // runs on, without the script.
  void script(const char* text) {
    auto parsed = AutomationScript::parse(text);
    ASSERT_TRUE(parsed) << parsed.error();
    input->setScript(std::move(*parsed));
  }
};

// One value per frame to compare: how many touches there are, and the phase, position and delta of
// the first. A single EXPECT_EQ can then check a whole run of frames.
struct Seen {
  int count;
  TouchPhase phase;
  glm::vec2 position;
  glm::vec2 delta;
  bool operator==(const Seen&) const = default;
};

// gtest picks this up to print readable values when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << s.count << " " << touchPhaseName(s.phase) << " (" << s.position.x << ", " << s.position.y
            << ") d(" << s.delta.x << ", " << s.delta.y << ")";
}

// {0, Ended} stands for an empty list, the phase being a mere filler; {1, Ended} is a finger
// lifting in this frame. The early return keeps touch(0) from being asked of an empty list.
Seen firstTouch(const Input& input) {
  if (input.touchCount() == 0) return {0, TouchPhase::Ended, {}, {}};
  const Touch t = input.touch(0);
  return {input.touchCount(), t.phase, t.position, t.deltaPosition};
}

}  // namespace

TEST(Input, TouchPhasesFollowAScriptedSequence) {
  InputWorld w;
  // Frames end at 1/60 s steps: 0.04 falls in frame 3, 0.09 in frame 6.
  w.script(
      "at 0 touch 1 began 100 100\n"
      "at 0.04 touch 1 moved 110 95\n"
      "at 0.09 touch 1 ended 110 95\n");
  std::vector<Seen> seen;
  for (int i = 0; i < 7; ++i) {
    w.frame();
    seen.push_back(firstTouch(*w.input));
  }
  // One row per frame. The third has the delta (110 - 100, 95 - 100) = (10, -5), and the frames
  // after it fall back to Stationary with no delta. The lifted touch is still listed in row six
  // and gone in row seven.
  const std::vector<Seen> expected = {
      {1, TouchPhase::Began, {100, 100}, {0, 0}},
      {1, TouchPhase::Stationary, {100, 100}, {0, 0}},
      {1, TouchPhase::Moved, {110, 95}, {10, -5}},
      {1, TouchPhase::Stationary, {110, 95}, {0, 0}},
      {1, TouchPhase::Stationary, {110, 95}, {0, 0}},
      {1, TouchPhase::Ended, {110, 95}, {0, 0}},
      {0, TouchPhase::Ended, {}, {}},
  };
  EXPECT_EQ(seen, expected);
}

TEST(Input, ATouchThatBeginsAndEndsInOneFrameIsSeenInBothPhases) {
  InputWorld w;
  // Both lines are due in the first frame, yet a touch has one phase per frame, so the end shows
  // one frame later. It carries the movement with it: x goes from 5 to 8, a delta of 3.
  w.script("at 0 touch 3 began 5 5\nat 0 touch 3 ended 8 5\n");
  w.frame();
  EXPECT_EQ(firstTouch(*w.input), (Seen{1, TouchPhase::Began, {5, 5}, {0, 0}}));
  w.frame();
  EXPECT_EQ(firstTouch(*w.input), (Seen{1, TouchPhase::Ended, {8, 5}, {3, 0}}));
  EXPECT_EQ(w.input->touch(0).fingerId, 3);
  w.frame();
  EXPECT_EQ(w.input->touchCount(), 0);
}

// Events fed between quiet frames (no script, no poller): what a frame marks lasts that frame only, a
// held touch turns stationary and stays listed, and the first event after a run of quiet frames counts.
TEST(Input, EdgesEndAndTouchesAgeAcrossQuietFrames) {
  InputWorld w;
  // Lets some frames pass with nothing to do, so the events below arrive at a system that has been
  // idle.
  for (int i = 0; i < 3; ++i) w.frame();
  w.input->queueKey("space", true);
  w.input->queuePointerMove({40, 30});
  w.input->queueWheel(1.0f);
  w.input->queueTouch(2, TouchPhase::Began, {7, 9});
  w.frame();
  EXPECT_TRUE(w.input->getKeyDown("space"));
  // The pointer starts at x = 0 and a unit of motion counts 0.1, so the move to 40 reads 4.0. One
  // wheel step reads 0.1 in the same way.
  EXPECT_FLOAT_EQ(w.input->getAxis("Mouse X"), 4.0f);
  EXPECT_FLOAT_EQ(w.input->getAxis("Mouse ScrollWheel"), 0.1f);
  EXPECT_EQ(firstTouch(*w.input), (Seen{1, TouchPhase::Began, {7, 9}, {0, 0}}));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("quiet frame " + std::to_string(i + 1));
    w.frame();
    EXPECT_FALSE(w.input->getKeyDown("space"));
    // No release was queued, so the key stays held although its down edge lasted one frame.
    EXPECT_TRUE(w.input->getKey("space"));
    EXPECT_FLOAT_EQ(w.input->getAxis("Mouse X"), 0.0f);
    EXPECT_FLOAT_EQ(w.input->getAxis("Mouse ScrollWheel"), 0.0f);
    EXPECT_EQ(firstTouch(*w.input), (Seen{1, TouchPhase::Stationary, {7, 9}, {0, 0}}));
  }
  w.input->queueTouch(2, TouchPhase::Ended, {7, 9});
  w.frame();
  EXPECT_EQ(firstTouch(*w.input), (Seen{1, TouchPhase::Ended, {7, 9}, {0, 0}}));
  w.frame();
  EXPECT_EQ(w.input->touchCount(), 0);
  EXPECT_TRUE(w.input->rawTouches().empty());
  for (int i = 0; i < 3; ++i) w.frame();
  // The release also comes after idle frames, and its up edge must last exactly one frame, like
  // the press.
  w.input->queueKey("space", false);
  w.frame();
  EXPECT_TRUE(w.input->getKeyUp("space"));
  w.frame();
  EXPECT_FALSE(w.input->getKeyUp("space"));
  EXPECT_FALSE(w.input->anyKey());
}

TEST(Input, WithMultiTouchOffOnlyTheFirstFingerCounts) {
  InputWorld w;
  w.input->setMultiTouchEnabled(false);
  log::Capture cap;
  w.script(
      "at 0 touch 0 began 10 10\n"
      "at 0 touch 1 began 50 50\n"
      "at 0.02 touch 1 moved 60 50\n"
      "at 0.02 touch 0 ended 10 10\n"
      "at 0.05 touch 1 ended 60 50\n"
      "at 0.07 touch 1 began 70 70\n");
  // Finger 0 began first and takes the single place. The argument of touch() is a position in the
  // list, not a finger id.
  w.frame();
  ASSERT_EQ(w.input->touchCount(), 1);
  EXPECT_EQ(w.input->touch(0).fingerId, 0);
  w.frame();  // finger 0 ends; finger 1's move and end are ignored, not reported
  ASSERT_EQ(w.input->touchCount(), 1);
  EXPECT_EQ(w.input->touch(0).phase, TouchPhase::Ended);
  // These are frames 3 to 5. The second "began" of finger 1, at 0.07, falls in frame 5 (0.067 to
  // 0.083 s); finger 0 has gone by then, so this time finger 1 is accepted.
  for (int i = 0; i < 3; ++i) w.frame();
  ASSERT_EQ(w.input->touchCount(), 1);
  EXPECT_EQ(w.input->touch(0).fingerId, 1);
  EXPECT_EQ(w.input->touch(0).phase, TouchPhase::Began);
  // Events of an ignored finger must not be reported as out of order either.
  EXPECT_EQ(cap.countErrors(), 0);
}

TEST(Input, TouchEventsOutOfOrderWriteOneErrorEach) {
  InputWorld w;
  log::Capture cap;
  // Finger 4 moves without having begun, and finger 5 begins again while it is down. Neither
  // faulty line adds a touch, so finger 5 alone is left at the end.
  w.script("at 0 touch 4 moved 1 1\nat 0 touch 5 began 1 1\nat 0.02 touch 5 began 2 2\n");
  w.frame();
  w.frame();
  EXPECT_EQ(cap.count("Automation script line 1: touch 4 moved before it began"), 1);
  EXPECT_EQ(cap.count("Automation script line 3: touch 5 began twice"), 1);
  EXPECT_EQ(w.input->touchCount(), 1);
}

TEST(Input, MouseAxesFollowPointerMotionScaledLikeADesktopMouse) {
  InputWorld w;
  // Gets a frame of its own to set the starting point; otherwise the jump to (100, 100) would be
  // part of the motion measured next.
  w.input->queuePointerMove({100, 100});
  w.frame();
  w.input->queuePointerMove({120, 90});
  w.input->queuePointerMove({130, 80});  // several moves in a frame add up
  w.frame();
  // From (100, 100) to (130, 80) is 30 and -20 units, which at 0.1 per unit gives 3.0 and -2.0.
  EXPECT_FLOAT_EQ(w.input->getAxis("Mouse X"), 3.0f);
  EXPECT_FLOAT_EQ(w.input->getAxis("Mouse Y"), -2.0f);
  EXPECT_EQ(w.input->mousePosition(), glm::vec2(130, 80));
  w.frame();
  EXPECT_FLOAT_EQ(w.input->getAxis("Mouse X"), 0.0f);
  EXPECT_FLOAT_EQ(w.input->getAxis("Mouse Y"), 0.0f);

  w.input->queueWheel(2.0f);
  w.frame();
  EXPECT_FLOAT_EQ(w.input->getAxis("Mouse ScrollWheel"), 0.2f);
  w.frame();
  EXPECT_FLOAT_EQ(w.input->getAxis("Mouse ScrollWheel"), 0.0f);

  // An unknown axis reads as 0 and is logged at the first read only, hence two reads and one
  // expected line.
  log::Capture cap;
  EXPECT_FLOAT_EQ(w.input->getAxis("Horizontal"), 0.0f);
  EXPECT_FLOAT_EQ(w.input->getAxis("Horizontal"), 0.0f);
  EXPECT_EQ(cap.count("Unknown input axis: Horizontal"), 1) << "one line per unknown name, not per read";
}

TEST(Input, KeysAndButtonsReportPressHoldAndRelease) {
  InputWorld w;
  // The times fall in frames 1, 2 and 4. Frame 3 has no events, which shows that the up edges of
  // frame 2 do not linger.
  w.script(
      "at 0 key down left shift\nat 0 pointer down 10 10\n"
      "at 0.02 key up left shift\nat 0.02 pointer up 10 10\n"
      "at 0.06 pointer down 20 20\nat 0.06 pointer up 20 20\n");
  w.frame();
  EXPECT_TRUE(w.input->getKeyDown("left shift"));
  EXPECT_TRUE(w.input->getKey("left shift"));
  EXPECT_TRUE(w.input->getMouseButtonDown(0));
  EXPECT_TRUE(w.input->getMouseButton(0));
  EXPECT_FALSE(w.input->getMouseButton(1));
  w.frame();
  EXPECT_FALSE(w.input->getKeyDown("left shift"));
  EXPECT_FALSE(w.input->getKey("left shift"));
  EXPECT_TRUE(w.input->getKeyUp("left shift"));
  EXPECT_FALSE(w.input->getMouseButton(0));
  EXPECT_TRUE(w.input->getMouseButtonUp(0));
  w.frame();
  EXPECT_FALSE(w.input->getKeyUp("left shift"));
  EXPECT_FALSE(w.input->getMouseButtonUp(0));
  w.frame();  // a click within one frame reads as both down and up, and not held
  EXPECT_TRUE(w.input->getMouseButtonDown(0));
  EXPECT_TRUE(w.input->getMouseButtonUp(0));
  EXPECT_FALSE(w.input->getMouseButton(0));

  // The two getters share the one-time report: a name asked of both is logged once.
  log::Capture cap;
  EXPECT_FALSE(w.input->getKey("hyperspace"));
  EXPECT_FALSE(w.input->getKeyDown("hyperspace"));
  EXPECT_EQ(cap.count("Unknown key name: hyperspace"), 1);
}

TEST(Input, TouchSimulationIsOffUnlessAsked) {
  InputWorld w;
  w.input->queuePointerButton(0, true, {50, 50});
  w.frame();
  EXPECT_EQ(w.input->touchCount(), 0) << "the pointer is no touch by default";
  // Released before the simulation is switched on, so that the next press is a new one.
  w.input->queuePointerButton(0, false, {50, 50});
  w.frame();

  w.input->setTouchSimulation(true);
  w.input->queuePointerButton(0, true, {50, 50});
  w.frame();
  EXPECT_EQ(firstTouch(*w.input), (Seen{1, TouchPhase::Began, {50, 50}, {0, 0}}));
  w.input->queuePointerMove({60, 40});
  w.frame();
  // With the button held, pointer motion becomes a moved touch with the delta (60 - 50, 40 - 50).
  EXPECT_EQ(firstTouch(*w.input), (Seen{1, TouchPhase::Moved, {60, 40}, {10, -10}}));
  w.input->queuePointerButton(0, false, {60, 40});
  w.frame();
  EXPECT_EQ(firstTouch(*w.input), (Seen{1, TouchPhase::Ended, {60, 40}, {0, 0}}));
}

TEST(Input, ScriptQuitAndClicksWithoutAUi) {
  InputWorld w;
  log::Capture cap;
  // The click fails with a log line in frame 1 and the script carries on: the quit at 0.02 takes
  // effect in frame 2, not earlier.
  w.script("at 0 click Play\nat 0.02 quit\n");
  w.frame();
  EXPECT_EQ(cap.count("Automation script line 1: no UI system to click \"Play\""), 1);
  EXPECT_FALSE(w.world.quitRequested());
  w.frame();
  EXPECT_TRUE(w.world.quitRequested());
}

TEST(Input, PointerReachesImGuiWithYDownAndShortClicksHeldForAFrame) {
  // The context must exist before the world's frames feed it. The inner block ends the world
  // before the context is destroyed.
  ImGui::CreateContext();
  {
    InputWorld w;
    w.input->setScreenSize({800, 600});
    w.input->queuePointerButton(0, true, {200, 150});
    w.input->queuePointerButton(0, false, {200, 150});
    w.frame();
    const ImGuiIO& io = ImGui::GetIO();
    EXPECT_FLOAT_EQ(io.MousePos.x, 200.0f);
    // Input counts y from the bottom and ImGui from the top: 600 - 150 = 450.
    EXPECT_FLOAT_EQ(io.MousePos.y, 450.0f);
    EXPECT_TRUE(io.MouseDown[0]) << "ImGui samples the button once a frame and must see the click";
    // The release was queued in the same frame as the press and reaches ImGui one frame later.
    w.frame();
    EXPECT_FALSE(io.MouseDown[0]);
  }
  ImGui::DestroyContext();
}

TEST(Input, AWorldWithoutInputReadsAsIdle) {
  World world;
  // Without an input system in the world, of() still gives an object to read from, so callers need
  // no check of their own.
  const Input& input = Input::of(world);
  EXPECT_FALSE(input.getMouseButton(0));
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_EQ(input.acceleration(), glm::vec3(0.0f));
}

// SDL's own event queue, as a windowed run polls it (SDL's dummy video driver needs no display).
TEST(Input, SdlEventsBecomeTheGamesInput) {
  // SDL reads this variable when the video system starts, so it has to be set before SDL_Init.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  {
    World world;
    Input::Options options;
    options.pollSdl = true;
    auto system = std::make_unique<Input>(options);
    Input& input = *system;
    world.addSystem(std::move(system));
    int toggles = 0;
    input.setFullscreenToggle([&] { ++toggles; });

    // Takes the event by value because SDL_PushEvent wants a non-const pointer. SDL copies the
    // event into its queue, so the structs below can be changed and pushed again.
    const auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F11;
    push(key);
    key.key.keysym.sym = SDLK_a;
    push(key);
    key.key.repeat = 1;  // auto-repeat is no new press
    push(key);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_RIGHT;
    button.button.x = 300;
    button.button.y = 100;  // SDL counts from the top
    push(button);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.touchId = 7;
    finger.tfinger.fingerId = 123456789;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    push(finger);
    SDL_Event fromMouse = finger;  // SDL's touch copy of the mouse: pointer and touches stay separate
    // -1 is SDL's touch id for touches made up from the mouse. Were this event let through, the
    // touch count below would be 2.
    fromMouse.tfinger.touchId = -1;
    fromMouse.tfinger.fingerId = 5;
    push(fromMouse);
    world.frame(kFrame);

    // F11 calls the toggle and is still reported as an ordinary key.
    EXPECT_EQ(toggles, 1);
    EXPECT_TRUE(input.getKeyDown("f11"));
    EXPECT_TRUE(input.getKeyDown("a"));
    // SDL numbers the right button 3; here it is 1.
    EXPECT_TRUE(input.getMouseButtonDown(1));
    // The y axis is turned over in a screen 720 high: 720 - 100 = 620.
    EXPECT_EQ(input.mousePosition(), glm::vec2(300, 620));
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).fingerId, 0) << "SDL's finger ids become small numbers";
    // SDL gives finger positions as fractions of the window: 0.5 * 1280 = 640 and (1 - 0.25) * 720
    // = 540.
    EXPECT_EQ(input.touch(0).position, glm::vec2(640, 540));

    finger.type = SDL_FINGERUP;
    push(finger);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    world.frame(kFrame);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
    // No SDL_KEYUP was pushed, so the key is still held when the focus goes.
    EXPECT_TRUE(input.getKey("a"));
    EXPECT_TRUE(world.quitRequested());

    // Losing the focus lets go of everything held.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(focus);
    world.frame(kFrame);
    // Neither got an up event from SDL; the focus loss alone produces the up edges, so code
    // waiting for a release still sees one.
    EXPECT_TRUE(input.getKeyUp("a"));
    EXPECT_TRUE(input.getMouseButtonUp(1));
  }
  SDL_Quit();
}
