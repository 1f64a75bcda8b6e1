// The gamepad: the mapping from a controller's reading to the game's actions, and SDL's controller
// layer driven through a virtual joystick.
#include "platform/input/Gamepad.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/core/Log.hpp"
#include "platform/input/Input.hpp"
#include "platform/scene/World.hpp"

using platform::GamepadActions;
using platform::GamepadReading;
using B = platform::GamepadReading::Button;

namespace {
// Builds a connected controller with the given buttons held. The connected flag is set here
// because a default reading counts as disconnected.
GamepadReading pad(std::initializer_list<B> held = {}) {
  GamepadReading r;
  r.connected = true;
  for (B b : held) r.buttons[b] = true;
  return r;
}
}  // namespace

TEST(GamepadMapping, SticksTriggersAndButtonsBecomeDrivingInputs) {
  // Expected values are derived from the constant, so tuning the dead zone does not break the
  // table. Past the zone the rest of the travel is stretched to 0..1: with a zone of 0.2, a stick
  // at 0.21 would give 0.01 / 0.8 = 0.0125, and a full push still gives 1. Without the stretch,
  // steering would jump at the edge.
  const float dz = platform::kStickDeadZone;
  const struct {
    const char* what;
    GamepadReading reading;
    float steer, gas, brake;
    bool handbrake;
  } cases[] = {
      {"idle", pad(), 0, 0, 0, false},
      {"stick inside the dead zone",
       [&] {
         auto r = pad();
         r.leftX = dz * 0.9f;
         return r;
       }(),
       0, 0, 0, false},
      {"stick just past it reads near 0",
       [&] {
         auto r = pad();
         r.leftX = -(dz + 0.01f);
         return r;
       }(),
       -0.01f / (1 - dz), 0, 0, false},
      {"stick full right",
       [&] {
         auto r = pad();
         r.leftX = 1.0f;
         return r;
       }(),
       1, 0, 0, false},
      {"triggers give their travel",
       [&] {
         auto r = pad();
         r.rightTrigger = 0.4f;
         r.leftTrigger = 0.25f;
         return r;
       }(),
       0, 0.4f, 0.25f, false},
      {"A is full gas, B full brake", pad({B::A, B::B}), 0, 1, 1, false},
      {"X is the handbrake", pad({B::X}), 0, 0, 0, true},
      {"so is the right shoulder", pad({B::RightShoulder}), 0, 0, 0, true},
  };
  for (const auto& c : cases) {
    // The second argument is the previous reading. An idle one is enough here, because driving
    // inputs depend on the current state.
    const GamepadActions a = platform::mapGamepad(c.reading, pad());
    EXPECT_NEAR(a.steer, c.steer, 1e-5f) << c.what;
    EXPECT_NEAR(a.gas, c.gas, 1e-5f) << c.what;
    EXPECT_NEAR(a.brake, c.brake, 1e-5f) << c.what;
    EXPECT_EQ(a.handbrake, c.handbrake) << c.what;
  }
}

TEST(GamepadMapping, PressesCountOnceAndTheStickNavigatesPastItsThreshold) {
  EXPECT_TRUE(platform::mapGamepad(pad({B::Start}), pad()).pausePressed);
  // A press is a button held now and not in the previous reading, so passing the same state twice
  // gives none.
  EXPECT_FALSE(platform::mapGamepad(pad({B::Start}), pad({B::Start})).pausePressed) << "held, not pressed";
  EXPECT_TRUE(platform::mapGamepad(pad({B::A}), pad()).acceptPressed);
  EXPECT_TRUE(platform::mapGamepad(pad({B::B}), pad()).backPressed);
  EXPECT_EQ(platform::mapGamepad(pad({B::DpadUp}), pad()).navY, 1) << "up is positive";
  EXPECT_EQ(platform::mapGamepad(pad({B::DpadDown}), pad()).navY, -1);
  EXPECT_EQ(platform::mapGamepad(pad({B::DpadLeft}), pad()).navX, -1);
  EXPECT_EQ(platform::mapGamepad(pad({B::DpadLeft, B::DpadRight}), pad()).navX, 0) << "both cancel";
  GamepadReading before = pad(), now = pad();
  // The step comes from crossing the threshold between two readings, here from 0.5 to 0.7. The
  // stick's Y grows downwards while navY grows upwards, hence -1.
  before.leftY = 0.5f;
  now.leftY = 0.7f;  // pushed down past the threshold
  EXPECT_EQ(platform::mapGamepad(now, before).navY, -1);
  EXPECT_EQ(platform::mapGamepad(now, now).navY, 0) << "held there, no second step";
  EXPECT_FALSE(platform::mapGamepad(GamepadReading{}, GamepadReading{}).connected);
}

// SDL's controller layer with a virtual joystick: connecting, reading, disconnecting.
TEST(GamepadSdl, AVirtualControllerIsFoundReadAndLetGo) {
  platform::log::Capture cap;
  platform::World world;
  auto owned = std::make_unique<platform::Gamepads>();
  // The reference stays valid after the move, because moving a unique_ptr transfers ownership
  // without relocating the object. The world must outlive its uses.
  platform::Gamepads& gamepads = *owned;
  world.addSystem(std::move(owned));
  ASSERT_TRUE(gamepads.enableSdl()) << SDL_GetError();
  world.frame(1.0f / 60.0f);
  EXPECT_FALSE(gamepads.actions().connected);

  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  // The setters for virtual axes and buttons need an open joystick handle, so the test opens its
  // own besides whatever the system under test opens.
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_NE(stick, nullptr);
  world.frame(1.0f / 60.0f);
  EXPECT_TRUE(gamepads.actions().connected);
  EXPECT_FLOAT_EQ(gamepads.actions().gas, 0.0f) << "a trigger at rest";
  // A virtual joystick's axes span -1..1; SDL maps a trigger's axis onto 0..1, so 0 is half travel.
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -32767);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_START, 1);
  world.frame(1.0f / 60.0f);
  EXPECT_TRUE(gamepads.actions().connected);
  EXPECT_NEAR(gamepads.actions().steer, -1.0f, 1e-4f);
  // The tolerance is wider than for steering because the axis range is not symmetric around 0, so
  // the middle maps to slightly off one half.
  EXPECT_NEAR(gamepads.actions().gas, 0.5f, 1e-3f);
  EXPECT_TRUE(gamepads.actions().pausePressed);
  // The message is counted after a second connected frame, so logging it on each frame would fail.
  EXPECT_EQ(cap.count("Gamepad connected: Virtual Controller"), 1);
  // Nothing changed on the device, but the previous reading now has Start held, so the press is
  // over.
  world.frame(1.0f / 60.0f);
  EXPECT_FALSE(gamepads.actions().pausePressed) << "still held";

  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(index);
  world.frame(1.0f / 60.0f);
  EXPECT_FALSE(gamepads.actions().connected);
  // The trigger was at half travel when the device went away; the old value must not linger, or
  // the car would keep accelerating.
  EXPECT_FLOAT_EQ(gamepads.actions().gas, 0.0f);
  EXPECT_EQ(cap.count("Gamepad disconnected"), 1);
}

// The window's own events, as SDL reports them, reach the game as one "backgrounded" frame, and the
// Back key has a name.
TEST(WindowEvents, FocusLossMinimisingAndTheBackKeyReachTheGame) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  // The driver variable has to be set before this call, since SDL picks its video driver during
  // initialisation. The dummy driver needs no display.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  platform::World world;
  auto owned = std::make_unique<platform::Input>(platform::Input::Options{.pollSdl = true});
  platform::Input& input = *owned;
  world.addSystem(std::move(owned));
  // Queues an event as SDL would. It returns nothing because ASSERT requires a void function.
  const auto push = [](Uint32 type, Uint8 windowEvent = 0, SDL_Keycode key = 0) {
    SDL_Event e{};
    e.type = type;
    e.window.event = windowEvent;
    if (type == SDL_KEYDOWN || type == SDL_KEYUP) {
      // SDL_Event is a union, so clearing the key part also wipes the type written above, which is
      // why the type is set again.
      e.key = {};
      e.key.type = type;
      e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.sym = key;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  };
  const struct {
    const char* what;
    Uint32 type;
    Uint8 windowEvent;
  } backgrounds[] = {
      {"focus lost", SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST},
      {"minimised", SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED},
      {"sent to the background", SDL_APP_WILLENTERBACKGROUND, 0},
  };
  for (const auto& c : backgrounds) {
    // Each round presses the key anew, because the previous round's loss of focus released it.
    push(SDL_KEYDOWN, 0, SDLK_UP);
    world.frame(1.0f / 60.0f);
    // The key must be seen as held first, otherwise its absence after the event would prove
    // nothing.
    ASSERT_TRUE(input.getKey("up")) << c.what;
    EXPECT_FALSE(input.windowBackgrounded()) << c.what;
    push(c.type, c.windowEvent);
    world.frame(1.0f / 60.0f);
    EXPECT_TRUE(input.windowBackgrounded()) << c.what;
    EXPECT_FALSE(input.getKey("up")) << c.what << ": held keys are let go";
    // No new event is queued, so this frame shows that the flag resets by itself.
    world.frame(1.0f / 60.0f);
    EXPECT_FALSE(input.windowBackgrounded()) << c.what << ": one frame only";
  }
  // This is also a window event, so the type alone is not enough to decide; the kind of window
  // event must be checked.
  push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
  world.frame(1.0f / 60.0f);
  EXPECT_FALSE(input.windowBackgrounded()) << "gaining the focus back is not leaving";
  push(SDL_KEYDOWN, 0, SDLK_AC_BACK);
  world.frame(1.0f / 60.0f);
  EXPECT_TRUE(input.getKeyDown("back"));
  // The name found by asking for a key and the name reported for the first key pressed must agree.
  EXPECT_EQ(input.firstKeyDown(), "back");
  // Balances the SDL_InitSubSystem call above, as SDL counts the users of each subsystem.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
