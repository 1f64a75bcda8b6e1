// The game scene as a desktop or phone player meets it: what pauses a level besides the pause button,
// the player's key map at the wheel, and a gamepad (SDL's virtual joystick) parking the car.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <functional>

#include "FlowWorld.hpp"
#include "game/PlayerSettings.hpp"
#include "platform/input/Gamepad.hpp"
#include "platform/input/Input.hpp"
#include "platform/ui/Widgets.hpp"
#include "scenes/GamepadNavigation.hpp"

using namespace flowtest;

namespace {
constexpr double kStep = 1.0 / 60.0 + 1e-6;
}  // namespace

class DesktopFlow : public FlowWorld {
 protected:
  platform::Input& input() { return platform::Input::of(world); }
  void tap(const char* key) {
    input().queueKey(key, true);
    world.frame(kFrame);
    input().queueKey(key, false);
  }
  bool paused() const { return shown("paused") && platform::AudioListener::volume() == 0.0f; }
};

TEST_F(DesktopFlow, FocusLossEscapeBackAndStartEachStartThePauseChain) {
  using platform::GamepadReading;
  const struct {
    const char* what;
    std::function<void()> press;
    bool toggles;  // the same again resumes
  } triggers[] = {
      // The window's focus loss and its minimising both reach the game as this event (see the input
      // tests for SDL's side).
      {"focus lost or minimised", [this] { input().queueBackground(); }, false},
      {"Escape", [this] { tap("escape"); }, true},
      {"the Back key", [this] { tap("back"); }, true},
      {"the gamepad's Start",
       [this] {
         GamepadReading start;
         start.connected = true;
         start.buttons[GamepadReading::Start] = true;
         platform::Gamepads::of(world).setState(start);
         world.frame(kFrame);
         platform::Gamepads::of(world).setState(std::nullopt);
       },
       true},
  };
  for (const auto& t : triggers) {
    SCOPED_TRACE(t.what);
    platform::AudioListener::setVolume(1.0f);  // the last case may have left the game paused
    play(0);
    runUntilDriving();
    const std::size_t adsBefore = adRequests("interstitial").size();
    t.press();
    world.frame(kFrame);
    const double pressed = world.time().time;
    ASSERT_TRUE(paused());
    EXPECT_TRUE(carBody().isKinematic()) << "frozen, as by the pause button";
    // The pause chain: the interstitial of placement 4 two seconds after the press.
    run(2.0f + 2 * kStep);
    const auto ads = adRequests("interstitial");
    ASSERT_EQ(ads.size(), adsBefore + 1);
    EXPECT_EQ(ads.back()["placement"], 4);
    EXPECT_NEAR(ads.back()["t"].get<double>(), pressed + 2.0, 0.05);
    t.press();
    world.frame(kFrame);
    EXPECT_EQ(paused(), !t.toggles) << "pressed again";
    EXPECT_EQ(carBody().isKinematic(), !t.toggles);
  }
}

TEST_F(DesktopFlow, NothingPausesALevelWhoseOutcomeWasTaken) {
  play(0);
  runUntilDriving();
  game::StaticVariables::crashed = true;
  runUntilOutcome(0.3f);
  tap("escape");
  input().queueBackground();
  run(0.2f);
  EXPECT_FALSE(shown("paused"));
  EXPECT_FLOAT_EQ(platform::AudioListener::volume(), 1.0f);
}

TEST_F(DesktopFlow, TheKeyMapDrivesTheCar) {
  game::KeyMap map = game::KeyMap::defaults();
  map.assign(game::Action::Gas, "g");
  game::setKeyMap(world, map);
  play(0);
  EXPECT_EQ(anyNamed("KeysHint")->getComponent<platform::ui::Label>()->text,
            "Keys: steer LEFT/A RIGHT/D, gas G, brake DOWN/S, handbrake SPACE, pause ESCAPE")
      << "the hint under the controls names the player's keys";
  runUntilDriving();
  input().queueKey("up", true);
  run(1.0f);
  EXPECT_LT(std::abs(car().forwardSpeed()), 0.2f) << "the arrow no longer drives";
  input().queueKey("up", false);
  input().queueKey("g", true);
  run(1.0f);
  EXPECT_GT(car().forwardSpeed(), 0.5f) << "the chosen key does";
  input().queueKey("g", false);
}

// SDL's virtual joystick stands in for a gamepad: its stick steers, its triggers drive and brake and X
// holds the handbrake, until the car rests in the bay and the level is won; on the way the markers
// change their shape with their colour.
TEST_F(DesktopFlow, AGamepadParksTheCarInTheBay) {
  ASSERT_TRUE(platform::Gamepads::of(world).enableSdl());
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_NE(stick, nullptr);
  play(0);
  runUntilDriving();
  ASSERT_TRUE(platform::Gamepads::of(world).actions().connected);
  // The stick's position that reads as `steer` past the dead zone; a trigger's axis for its travel.
  const auto stickFor = [](float steer) {
    if (steer == 0.0f) return Sint16{0};
    const float raw =
        std::copysign(platform::kStickDeadZone + std::abs(steer) * (1 - platform::kStickDeadZone), steer);
    return static_cast<Sint16>(std::lround(std::clamp(raw, -1.0f, 1.0f) * 32767.0f));
  };
  const auto triggerFor = [](float travel) {
    return static_cast<Sint16>(std::lround(std::clamp(travel, 0.0f, 1.0f) * 65535.0f - 32768.0f));
  };
  // The markers' shape tells the states apart as their colour does: wide discs in the bay, posts parked.
  const auto markerScale = [&] { return object("Area_Finish_Model_1").transform().localScale(); };
  const glm::vec3 layoutScale = markerScale();
  bool sawDiscs = false;
  const auto parked = runUntil(
      [&] {
        sawDiscs = sawDiscs || (markerScale().x > 2.0f * layoutScale.x && markerScale().y == layoutScale.y);
        const platform::vehicle::CarInputs want = parkInTheBay(car());
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, stickFor(want.steer));
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, triggerFor(want.gas));
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, triggerFor(want.brake));
        SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_X, want.handbrake ? 1 : 0);
        return game::StaticVariables::parked;
      },
      30.0f);
  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(index);
  ASSERT_TRUE(parked) << "car at " << object("PlayerCar").transform().position().z;
  EXPECT_TRUE(sawDiscs) << "in the bay before coming to rest";
  EXPECT_EQ(markerScale(), layoutScale * glm::vec3(1.0f, 16.0f, 1.0f)) << "parked: posts";
  runUntilOutcome(0.3f);
  EXPECT_EQ(game::StaticVariables::currentLevel, 1) << "won";
}

// While the car can be driven the gamepad drives; once paused its D-pad and A work the panel's buttons.
TEST_F(DesktopFlow, TheGamepadWorksTheButtonsOnlyWhileTheCarIsNotDriven) {
  using platform::GamepadReading;
  using B = GamepadReading::Button;
  const auto pad = [&](std::initializer_list<B> held) {
    GamepadReading r;
    r.connected = true;
    for (B b : held) r.buttons[b] = true;
    platform::Gamepads::of(world).setState(r);
    world.frame(kFrame);
    GamepadReading idle;
    idle.connected = true;
    platform::Gamepads::of(world).setState(idle);
    world.frame(kFrame);
    world.frame(kFrame);  // a click's release
  };
  play(0);
  runUntilDriving();
  auto& navigation = *object("GameCanvas").getComponent<scenes::GamepadNavigation>();
  pad({B::DpadDown});
  EXPECT_EQ(navigation.focused(), nullptr) << "driving: no button takes the gamepad";
  pad({B::Start});
  ASSERT_TRUE(paused());
  for (int i = 0; i < 40 && !(navigation.focused() && navigation.focused()->name() == "PauseResumeGame"); ++i)
    pad({B::DpadDown});
  ASSERT_NE(navigation.focused(), nullptr);
  ASSERT_EQ(navigation.focused()->name(), "PauseResumeGame");
  pad({B::A});
  EXPECT_FALSE(paused()) << "A on the focused button resumes";
  EXPECT_EQ(navigation.focused(), nullptr) << "driving again";
  platform::Gamepads::of(world).setState(std::nullopt);
}
