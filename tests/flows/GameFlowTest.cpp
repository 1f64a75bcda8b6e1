// Whole levels of the game scene, headless, on the hand-made layouts of tests/flows/assets:
// Level_0, Level_1, Level_2 and Level_199 have the bay 14 m straight ahead of the start and a barrier across
// the lane 5 m behind it; Level_5 is not JSON, Level_6 has a bad node, Level_7 does not exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "FlowWorld.hpp"
#include "character/CharacterInteraction.hpp"
#include "character/DriverAnimator.hpp"
#include "game/StoredKeys.hpp"
#include "level/PlayerCar.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/input/Input.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/ui/Widgets.hpp"
#include "platform/vehicle/CarSceneManager.hpp"
#include "platform/vehicle/CarSettings.hpp"
#include "platform/vehicle/FollowCamera.hpp"
#include "scenes/MenuScene.hpp"

using namespace flowtest;
using game::StaticVariables;
using platform::vehicle::CarInputs;

namespace {

// Plays whole levels and checks what the player sees, hears and has stored at each moment. A test
// loads a level with play, brings about an outcome by driving, by clicks, by the auto-test
// switches or by setting the static flags, and takes the poll that noticed it as the zero point
// for the panels, events and ads that follow. All times are game time, read after whole frames, so
// kStep, one frame plus a hair, is the tolerance for "on time". The flags, the level index and the
// listener's volume are static and outlive a scene; FlowWorld sets them back for each test.
constexpr double kStep = 1.0 / 60.0 + 1e-6;

}  // namespace

// Adds exact timing and marker colours to FlowWorld. runTo takes an absolute game time where run
// takes a duration, so deadlines counted from one poll do not add up the overshoot of each wait,
// and a time already passed runs no frame.
class GameFlow : public FlowWorld {
 protected:
  // Steps frames until the game time reaches `t`.
  void runTo(double t) {
    while (world.time().time < t - 1e-6) world.frame(kFrame);
  }
  glm::vec4 marker(int i) {
    // A marker that is not there gives -1 in every channel instead of a null access. No colour
    // with channels from 0 to 1 comes nearer than 2 to that, so markersAre turns false when even
    // one marker is gone.
    platform::GameObject* m = find("Area_Finish_Model_" + std::to_string(i));
    return m ? m->getComponent<platform::MeshRenderer>()->sharedMaterial()->color() : glm::vec4(-1.0f);
  }
  bool markersAre(const glm::vec4& c) {
    for (int i = 1; i <= 4; ++i)
      if (glm::length(marker(i) - c) > 1e-5f) return false;
    return true;
  }
  level::PlayerCar& playerCarScript() { return *object("PlayerCar").getComponent<level::PlayerCar>(); }
  // Only queues the click; the button acts in a later frame. Callers therefore step frames until
  // the effect shows, and take that frame's time as the moment of the press.
  void click(std::string name) { platform::Input::of(world).queueClick(std::move(name)); }
};

// ---------------------------------------------------------------- the level of the story

TEST_F(GameFlow, DriverGetsInTheEngineStartsAtSteeringTheCameraHandsOverAndTheCarParks) {
  play(0);
  ASSERT_NE(find("Level_0"), nullptr) << "the layout is loaded";
  EXPECT_EQ(object("PlayerCar").transform().position(), glm::vec3(0.0f, 0.45f, 0.0f))
      << "0.45 above the marker";
  EXPECT_FALSE(car().engineRunning());

  auto& animator = *driver().animator.get();
  auto& follow = *object("Main Camera").getComponent<platform::vehicle::FollowCamera>();
  auto& manager = *object("CarSceneManager").getComponent<platform::vehicle::CarSceneManager>();
  auto& intro = *object("Main Camera").getComponent<platform::Animator>();
  EXPECT_FALSE(follow.enabled());
  EXPECT_FALSE(manager.enabled());

  // -1 stands for "not seen yet", and each time is taken once, in the first frame where its
  // condition holds. An event that never comes keeps -1 and fails the comparisons below, since the
  // other side of each is a positive time.
  double sent = -1, steering = -1, engineOn = -1, handOver = -1, managerOn = -1;
  while (world.time().time < 9.0) {
    world.frame(kFrame);
    const double t = world.time().time;
    if (sent < 0 && engine().driverSent()) sent = t;
    if (steering < 0 && animator.isInState(character::kSteeringState)) steering = t;
    if (engineOn < 0 && car().engineRunning()) engineOn = t;
    if (handOver < 0 && follow.enabled()) handOver = t;
    if (managerOn < 0 && manager.enabled()) managerOn = t;
  }
  // The first poll, 0.1 s in, finds the driver in the car's zone and sends them to the door.
  EXPECT_NEAR(sent, 0.1, kStep);
  ASSERT_GT(steering, sent) << "the driver walks, gets in and holds the wheel";
  // The engine starts at the first poll that sees "Steering"; the driver's rig goes to the seat.
  ASSERT_GT(engineOn, 0.0);
  EXPECT_GE(engineOn, steering);
  EXPECT_LE(engineOn - steering, 0.1 + kStep);
  EXPECT_TRUE(engine().driverSeated());
  // The character hangs under a rig, so the seat is checked on its parent: the rig has no offset
  // left from DriverDoorStart, which moves with the car.
  EXPECT_EQ(driver().transform().parent()->localPosition(), glm::vec3(0.0f));
  EXPECT_EQ(driver().transform().parent()->parent()->gameObject().name(), "DriverDoorStart")
      << "riding in the car";
  // The intro's end hands the camera to the follow camera; 0.5 s later the damping, the orbit limit
  // and the scene manager.
  EXPECT_NEAR(handOver, 3.5, 0.05);
  EXPECT_FALSE(intro.enabled());
  EXPECT_EQ(object("Main Camera").transform().parent(), nullptr) << "detached from the intro's rig";
  EXPECT_NEAR(managerOn - handOver, 0.5, kStep);
  EXPECT_FLOAT_EQ(follow.rotationDamping(), 3.0f);
  EXPECT_FLOAT_EQ(follow.lowestVerticalOrbitAngle(), 5.0f);
  EXPECT_EQ(manager.playerCar(), &car());

  // The player drives up to the bay and stops in it.
  bool sawRed = false;
  // The markers are read in the stop condition because it runs after every frame. Red lasts only
  // from entering the bay until the car rests, so a check after the loop would find green.
  const auto parked = drive([&] { return parkInTheBay(car()); },
                            [&] {
                              sawRed = sawRed || markersAre(level::PlayerCar::kRed);
                              return StaticVariables::parked;
                            },
                            30.0f);
  ASSERT_TRUE(parked) << "car at " << object("PlayerCar").transform().position().z;
  EXPECT_TRUE(sawRed) << "red while inside and not yet at rest";
  EXPECT_TRUE(markersAre(playerCarScript().colorGreen));
  // Polls come 0.1 s apart, so a limit of 0.2 s leaves room for one even if the car parked just
  // after the last.
  const double poll = runUntilOutcome(0.2f);
  EXPECT_LE(poll - *parked, 0.1 + kStep);
  EXPECT_EQ(StaticVariables::currentLevel, 1);
  EXPECT_EQ(world.service<platform::Prefs>().getInt("currentLevel", -1), 1);
  EXPECT_TRUE(carBody().isKinematic()) << "frozen while parked";
  EXPECT_FALSE(shown("uiControls"));
  runTo(poll + 3.05);
  // The text counts levels from 1 and names the level just played: index 0 gives "LEVEL 1",
  // although currentLevel has already moved on to 1.
  EXPECT_EQ(engine().textCompleted->text, "COMPLETED LEVEL 1");
}

TEST_F(GameFlow, TheCopiedSteeringFollowsTheCar) {
  play(0);
  runUntilDriving();
  // The stop condition never holds, so this steers at full lock for the whole second and the empty
  // result is of no interest.
  drive([] { return CarInputs{.steer = 1.0f}; }, [] { return false; }, 1.0f);
  EXPECT_GT(car().appliedSteering(), 0.5f);
  EXPECT_FLOAT_EQ(driver().steering, car().appliedSteering())
      << "copied at every poll, and the car holds its lock";
}

// ---------------------------------------------------------------- winning

TEST_F(GameFlow, AWinShowsThePanelSendsTheEventAsksForTheAdAndRevealsTheButtonsOnTime) {
  // With the auto test on, the level is won without anyone driving: the car gets no input here,
  // yet it counts as parked once the wait time is over. Both switches are set before the level
  // loads.
  scenes::gameSceneSwitches(world).levelAutoTest = true;
  scenes::gameSceneSwitches(world).levelAutoTestWaitTime = 6.0f;
  play(0);
  run(5.9f);
  EXPECT_FALSE(StaticVariables::parked);
  const double poll = runUntilOutcome();
  EXPECT_GT(poll, 6.0);
  EXPECT_TRUE(markersAre(playerCarScript().colorGreen));
  EXPECT_EQ(StaticVariables::currentLevel, 1);
  EXPECT_EQ(world.service<platform::Prefs>().getInt("currentLevel", -1), 1);
  EXPECT_EQ(find("Player_Position"), nullptr) << "the start marker goes with the outcome";
  EXPECT_FALSE(shown("uiControls"));

  // Deadlines are checked from both sides. runTo can overshoot by almost a frame, so 2.98 stops
  // before 2.98 + 0.0167 = 2.9967, still short of 3.0, while 3.0 + kStep stops at least a full
  // frame after the deadline. A value closer to 3.0 than a frame could step over it and make the
  // first check fail.
  runTo(poll + 2.98);
  EXPECT_FALSE(shown("egCompleted"));
  runTo(poll + 3.0 + kStep);
  EXPECT_TRUE(shown("egCompleted"));
  EXPECT_EQ(engine().textCompleted->text, "COMPLETED LEVEL 1");
  EXPECT_FALSE(shown("loadingads"));

  runTo(poll + 3.2 + kStep);
  EXPECT_TRUE(shown("loadingads"));
  // The event's number counts from 1 like the panel's text, so winning index 0 sends
  // LevelCompleted1. The journal check below adds the time of sending to what the log says.
  EXPECT_EQ(log.count("Analytics: LevelCompleted1"), 1);
  EXPECT_EQ(log.count(level::Engine::kAnalyticsSentLine), 1);
  const auto events = analytics("LevelCompleted1");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_NEAR(events[0]["t"].get<double>(), poll + 3.2, 0.02);

  runTo(poll + 4.68);
  EXPECT_TRUE(adRequests("interstitial").empty());
  runTo(poll + 4.7 + kStep);
  const auto ads = adRequests("interstitial");
  // An assertion rather than an expectation, because the next lines index the first request and
  // must not run on an empty list.
  ASSERT_EQ(ads.size(), 1u);
  EXPECT_EQ(ads[0]["placement"], 6);
  EXPECT_NEAR(ads[0]["t"].get<double>(), poll + 4.7, 0.02);

  runTo(poll + 4.98);
  EXPECT_FALSE(childShown("egCompleted", 1));
  runTo(poll + 5.0 + kStep);
  EXPECT_FALSE(shown("loadingads"));
  EXPECT_TRUE(shown("ButtonNextLevel"));
  EXPECT_TRUE(childShown("egCompleted", 2));
  // The pause panel shows a button called MainMenu too, so the panel's own is identified by its
  // place as child 2 and not by name alone.
  EXPECT_EQ(object("egCompleted").transform().child(2)->gameObject().name(), "MainMenu");

  // Next level: the scene reloads itself by its name and plays index 1.
  click("ButtonNextLevel");
  ASSERT_TRUE(runUntil([&] { return find("Level_1") != nullptr; }, 0.2f));
  EXPECT_EQ(world.activeScene()->name, "GameLeft");
  // engine() looks the object up at every call, so this asks the new scene's engine. A reference
  // taken before the reload would belong to the scene that is gone.
  EXPECT_FALSE(engine().ended());
  EXPECT_FALSE(StaticVariables::parked) << "a new scene clears the flags";
}

// The counterpart to parking: the car enters the bay but never rests in it. Neither brake nor
// handbrake is applied, and the gas holds about 3 m/s until the car is 6 m past the bay's centre,
// at z = 20.
TEST_F(GameFlow, DrivingThroughTheBayTurnsTheMarkersRedThenYellowAndNeverParks) {
  play(0);
  runUntilDriving();
  bool red = false;
  bool everParked = false;
  drive(
      [&] {
        CarInputs in;
        // Steers back towards x = 0 in proportion to the drift: 1 m to the positive side gives
        // -0.4, and from 2.5 m on the clamp holds full lock.
        in.steer = std::clamp(-0.4f * object("PlayerCar").transform().position().x, -1.0f, 1.0f);
        in.gas = car().forwardSpeed() < 3.0f ? 0.5f : 0.0f;
        return in;
      },
      [&] {
        // Red and parked are passing states, so both are remembered over all frames. If the car
        // never reached the bay, red stays false; if it never left, the yellow check after the
        // loop fails.
        red = red || markersAre(level::PlayerCar::kRed);
        everParked = everParked || StaticVariables::parked;
        return object("PlayerCar").transform().position().z > kBayZ + 6.0f;
      },
      20.0f);
  EXPECT_TRUE(red);
  EXPECT_TRUE(markersAre(level::PlayerCar::kYellow)) << "left the area";
  EXPECT_FALSE(everParked);
  EXPECT_FALSE(engine().ended());
}

TEST_F(GameFlow, WinningTheLastLevelShowsTwoHundredAndAsksForTheMenuAtFiveSeconds) {
  scenes::gameSceneSwitches(world).levelAutoTest = true;
  play(199);
  ASSERT_NE(find("Level_199"), nullptr);
  const double poll = runUntilOutcome();
  // 200 is one past the last index, 199. It is stored as it stands, and the wrap to level 0 comes
  // only when a game scene loads.
  EXPECT_EQ(world.service<platform::Prefs>().getInt("currentLevel", -1), 200);
  runTo(poll + 3.2 + kStep);
  EXPECT_EQ(engine().textCompleted->text, "COMPLETED LEVEL 200");
  EXPECT_EQ(log.count("Analytics: LevelCompleted200"), 1);
  runTo(poll + 4.98);
  EXPECT_FALSE(childShown("egCompleted", 1)) << "no buttons after the last level";
  EXPECT_FALSE(childShown("egCompleted", 2));
  EXPECT_EQ(world.activeScene()->buildIndex, scenes::kGameSceneLeft);
  runTo(poll + 5.0 + kStep);
  run(0.05f);  // the load asked for at 5 s takes effect at the start of the next frame
  EXPECT_EQ(world.activeScene()->buildIndex, scenes::kMenuScene);

  // The next game scene plays the first level again; the stored key keeps 200.
  world.loadSceneNow(scenes::kGameSceneLeft);
  // The scene is loaded directly and not through play, which would overwrite currentLevel: the 200
  // left by the win has to be what the loading scene meets and wraps.
  EXPECT_EQ(StaticVariables::currentLevel, 0);
  EXPECT_NE(find("Level_0"), nullptr);
  EXPECT_EQ(world.service<platform::Prefs>().getInt("currentLevel", -1), 200);
}

// ---------------------------------------------------------------- losing

class LossFlow : public GameFlow, public ::testing::WithParamInterface<int> {};

// Runs once for each token count. Everything up to five seconds after the poll is the same for
// both; only the last step, whether skipPanel comes with the restart button, depends on the
// balance. The tokens are stored before the level loads.
TEST_P(LossFlow, TouchingTheBarrierCrashesBlinksAndRunsTheLossChainWithTheSkipOfferOnlyWithTokens) {
  const int tokens = GetParam();
  game::write(world, game::kTokenBalance, tokens);
  play(0);
  // The barrier's parts and the materials they wear before the crash.
  std::vector<platform::MeshRenderer*> parts;
  object("BarrierBehind").getComponentsInChildren(parts);
  ASSERT_FALSE(parts.empty());
  // Holds shared pointers to the materials themselves, so they stay alive while the blink takes
  // them off the parts and can be compared by identity afterwards.
  std::vector<std::vector<std::shared_ptr<platform::Material>>> before;
  for (auto* p : parts) before.push_back(p->sharedMaterials());
  runUntilDriving();

  // Backing up: the brake held at a standstill engages reverse, then drives backward into the barrier.
  ASSERT_TRUE(drive([] { return CarInputs{.brake = 1.0f}; }, [] { return StaticVariables::crashed; }, 10.0f));
  const double crash = world.time().time;
  EXPECT_TRUE(carBody().isKinematic());
  EXPECT_TRUE(object("CrashSound").getComponent<platform::AudioSource>()->isPlaying());
  const auto crashLook = playerCarScript().crashedObjectMaterial;
  // True when every slot of every part wears the material that `which` names for part i and slot
  // m. It compares pointers, so an equal-looking copy does not pass. An empty list of parts would
  // always pass, which is why it is asserted not to be empty above.
  auto wearing = [&](auto&& which) {
    for (std::size_t i = 0; i < parts.size(); ++i)
      for (std::size_t m = 0; m < parts[i]->sharedMaterials().size(); ++m)
        if (parts[i]->sharedMaterials()[m] != which(i, m)) return false;
    return true;
  };
  auto crashMaterial = [&](std::size_t, std::size_t) { return crashLook; };
  auto ownMaterial = [&](std::size_t i, std::size_t m) { return before[i][m]; };
  EXPECT_TRUE(wearing(ownMaterial));
  const double poll = runUntilOutcome(0.2f);
  EXPECT_LE(poll - crash, 0.1 + kStep);
  // The blink is timed from the crash, while the panels below are timed from the poll up to 0.1 s
  // later. The samples lie just past 0.3, 0.6 and 0.9 s, and the look alternates between them:
  // crash material, own material, crash material.
  runTo(crash + 0.31);
  EXPECT_TRUE(wearing(crashMaterial)) << "the hit object blinks";
  runTo(crash + 0.61);
  EXPECT_TRUE(wearing(ownMaterial));
  runTo(crash + 0.91);
  EXPECT_TRUE(wearing(crashMaterial));
  EXPECT_EQ(StaticVariables::currentLevel, 0) << "a loss does not advance";
  // The data folder is new for each test, so a missing key proves that the loss wrote no progress
  // at all, not merely that the number stayed at 0.
  EXPECT_FALSE(world.service<platform::Prefs>().hasKey("currentLevel"));
  EXPECT_FALSE(shown("uiControls"));

  runTo(poll + 2.98);
  EXPECT_FALSE(shown("egCrashed"));
  runTo(poll + 3.0 + kStep);
  EXPECT_TRUE(shown("egCrashed"));
  runTo(poll + 3.2 + kStep);
  EXPECT_TRUE(shown("loadingads"));
  EXPECT_EQ(log.count("Analytics: LevelFailed1"), 1);
  EXPECT_EQ(log.count(level::Engine::kAnalyticsSentLine), 2) << "before and after the send";
  ASSERT_EQ(analytics("LevelFailed1").size(), 1u);
  runTo(poll + 4.7 + kStep);
  const auto ads = adRequests("interstitial");
  ASSERT_EQ(ads.size(), 1u);
  EXPECT_EQ(ads[0]["placement"], 5);
  EXPECT_NEAR(ads[0]["t"].get<double>(), poll + 4.7, 0.02);
  runTo(poll + 4.98);
  EXPECT_FALSE(shown("ButtonRestartLevel"));
  EXPECT_FALSE(shown("skipPanel"));
  runTo(poll + 5.0 + kStep);
  EXPECT_FALSE(shown("loadingads"));
  EXPECT_TRUE(shown("ButtonRestartLevel"));
  EXPECT_EQ(shown("skipPanel"), tokens >= 1);
  EXPECT_TRUE(analytics("LevelCompleted1").empty());
}

// 0 and 2 lie on either side of the single token a skip costs; the skip test further down plays
// with exactly 1.
INSTANTIATE_TEST_SUITE_P(Tokens, LossFlow, ::testing::Values(0, 2));

// Settles which outcome has priority. No frame runs between the two assignments, so no poll can
// see one flag without the other, and the crash must win: no advance, nothing stored and only the
// failed panel and event.
TEST_F(GameFlow, ACrashAndAParkingSeenInOnePollLose) {
  play(0);
  run(0.55f);
  StaticVariables::parked = true;
  StaticVariables::crashed = true;
  const double poll = runUntilOutcome(0.2f);
  EXPECT_EQ(StaticVariables::currentLevel, 0);
  EXPECT_FALSE(world.service<platform::Prefs>().hasKey("currentLevel"));
  runTo(poll + 3.3);
  EXPECT_TRUE(shown("egCrashed"));
  EXPECT_FALSE(shown("egCompleted"));
  EXPECT_EQ(log.count("Analytics: LevelFailed1"), 1);
  EXPECT_FALSE(log.contains("LevelCompleted"));
}

// The buttons come 5.0 s after the poll, so the click waits until 5.1. Afterwards ended() is false
// only because a new engine has replaced the one that lost; the cleared flag keeps that one from
// losing again at its first poll.
TEST_F(GameFlow, RetryReloadsTheSameLevel) {
  play(0);
  run(0.55f);
  StaticVariables::crashed = true;
  const double poll = runUntilOutcome(0.2f);
  runTo(poll + 5.1);
  click("ButtonRestartLevel");
  ASSERT_TRUE(runUntil([&] { return !engine().ended(); }, 0.2f));
  EXPECT_FALSE(StaticVariables::crashed);
  EXPECT_NE(find("Level_0"), nullptr);
}

// ---------------------------------------------------------------- skipping

TEST_F(GameFlow, ASkipSpendsATokenAndPlaysTheNextLevelWithoutTheWinChain) {
  // Exactly one token, so the first skip is granted and the balance of 0 it leaves serves the
  // refused press at the end.
  game::write(world, game::kTokenBalance, 1);
  play(0);
  run(0.55f);
  StaticVariables::crashed = true;
  const double poll = runUntilOutcome(0.2f);
  runTo(poll + 5.1);
  ASSERT_TRUE(shown("skipPanel"));

  click("SkipLevelButton");
  // Waits for the log line and not for the panel, since the line marks the frame in which the
  // press was handled. The half second until the reload is measured from there.
  ASSERT_TRUE(runUntil([&] { return log.count("Skip Level Button Pressed") == 1; }, 0.1f));
  const double pressed = world.time().time;
  EXPECT_EQ(log.count("Skip Processed Starting Next Level"), 1);
  EXPECT_EQ(game::read(world, game::kTokenBalance), 0);
  EXPECT_EQ(game::read(world, game::kSkipCount), 1);
  EXPECT_EQ(game::read(world, game::kCurrentLevel), 1);
  EXPECT_EQ(StaticVariables::currentLevel, 1);
  EXPECT_FALSE(shown("skipPanel"));
  // The failed panel stays for half a second without the offer, then the loading panel and the reload.
  runTo(pressed + 0.48);
  EXPECT_TRUE(shown("egCrashed"));
  EXPECT_FALSE(shown("panelLoading"));
  ASSERT_TRUE(runUntil([&] { return find("Level_1") != nullptr; }, 0.1f));
  EXPECT_NEAR(world.time().time - pressed, 0.5, 2 * kStep);
  EXPECT_EQ(StaticVariables::currentLevel, 1);
  EXPECT_FALSE(log.contains("LevelCompleted"));
  EXPECT_FALSE(log.contains("COMPLETED LEVEL"));
  EXPECT_EQ(adRequests("interstitial").size(), 1u) << "only the loss's";

  // With no token left a press only writes its line.
  engine().SkipLevelButton();
  EXPECT_EQ(log.count("Skip Level Button Pressed"), 2);
  EXPECT_EQ(log.count("Skip Processed Starting Next Level"), 1);
  EXPECT_EQ(StaticVariables::currentLevel, 1);
  EXPECT_EQ(game::read(world, game::kTokenBalance), 0);
}

// Counters edited from outside to the ends of the 32-bit range: a skip counts within their bounds
// instead of overflowing, and a negative balance offers nothing.
TEST_F(GameFlow, ASkipWithHostileStoredCountersStaysWithinTheirBounds) {
  play(0);
  run(0.2f);
  // Written through Prefs under the plain key names, so that the extreme numbers really stand in
  // the store. The skip takes the balance as kCounterLimit and leaves one less, and a skip count
  // already at the limit stays there instead of growing.
  world.service<platform::Prefs>().setInt("tokenBalance", 2147483647);
  world.service<platform::Prefs>().setInt("skipCount", 2147483647);
  engine().SkipLevelButton();
  EXPECT_EQ(log.count("Skip Processed Starting Next Level"), 1);
  EXPECT_EQ(world.service<platform::Prefs>().getInt("tokenBalance"), game::kCounterLimit - 1);
  EXPECT_EQ(game::read(world, game::kSkipCount), game::kCounterLimit);

  // Written as a subtraction because 2147483648 does not fit an int, so its negation would not be
  // an int constant. No frame has run since the first press, so the same engine takes this one,
  // before the first skip's reload.
  world.service<platform::Prefs>().setInt("tokenBalance", -2147483647 - 1);
  engine().SkipLevelButton();
  EXPECT_EQ(log.count("Skip Processed Starting Next Level"), 1);
  EXPECT_EQ(world.service<platform::Prefs>().getInt("tokenBalance"), -2147483647 - 1) << "nothing spent";
}

// ---------------------------------------------------------------- pausing

TEST_F(GameFlow, PauseFreezesAndMutesThenTheChainAsksForTheAdAndShowsTheButtons) {
  play(0);
  runUntilDriving();
  click("PauseResumeGame");
  const auto pressed = runUntil([&] { return shown("paused"); }, 0.1f);
  ASSERT_TRUE(pressed);
  EXPECT_FLOAT_EQ(platform::AudioListener::volume(), 0.0f);
  // Pausing makes the car's body kinematic but leaves game time running, and the chain below
  // depends on that: the ad at 2 s and the buttons at 3 s are counted on the same clock while the
  // level is paused.
  EXPECT_TRUE(carBody().isKinematic());
  EXPECT_FALSE(shown("uiControls"));
  EXPECT_FALSE(childShown("paused", 0));

  runTo(*pressed + 1.98);
  EXPECT_FALSE(shown("loadingads"));
  EXPECT_TRUE(adRequests("interstitial").empty());
  runTo(*pressed + 2.0 + kStep);
  EXPECT_TRUE(shown("loadingads"));
  const auto ads = adRequests("interstitial");
  ASSERT_EQ(ads.size(), 1u);
  EXPECT_EQ(ads[0]["placement"], 4);
  EXPECT_NEAR(ads[0]["t"].get<double>(), *pressed + 2.0, 0.02);
  runTo(*pressed + 3.0 + kStep);
  EXPECT_FALSE(shown("loadingads"));
  EXPECT_TRUE(childShown("paused", 0));
  EXPECT_TRUE(childShown("paused", 1));

  // The panel's resume button.
  click("PauseResumeGame");
  ASSERT_TRUE(runUntil([&] { return !shown("paused"); }, 0.1f));
  EXPECT_FLOAT_EQ(platform::AudioListener::volume(), 1.0f);
  EXPECT_FALSE(carBody().isKinematic());
  EXPECT_TRUE(shown("uiControls"));
  // Resuming also switches the panel's two children off again, so the next pause starts without
  // them and waits for its own chain.
  EXPECT_FALSE(childShown("paused", 0));
  EXPECT_FALSE(childShown("paused", 1));
}

// Resuming does not cancel the chain started by the pause: the ad still comes 2 s after the press,
// though play went on after about 0.5 s. The pause is made 1 s into the level, long before the
// intro ends at 3.5 s, so it does not need a car that can be driven.
TEST_F(GameFlow, ResumingWithinASecondStillRunsThePauseChain) {
  play(0);
  run(1.0f);
  click("PauseResumeGame");
  const auto pressed = runUntil([&] { return shown("paused"); }, 0.1f);
  ASSERT_TRUE(pressed);
  runTo(*pressed + 0.5);
  click("PauseResumeGame");
  ASSERT_TRUE(runUntil([&] { return !shown("paused"); }, 0.1f));
  EXPECT_FLOAT_EQ(platform::AudioListener::volume(), 1.0f);

  runTo(*pressed + 2.0 + kStep);
  ASSERT_EQ(adRequests("interstitial").size(), 1u);
  EXPECT_EQ(adRequests("interstitial")[0]["placement"], 4);
  runTo(*pressed + 3.0 + kStep);
  EXPECT_FALSE(shown("paused"));
  // childShown reads the child's own switch and not whether it is visible, so it can be true while
  // shown("paused") is false. shown("MainMenu") would be false at this point.
  EXPECT_TRUE(childShown("paused", 0)) << "switched on inside the hidden panel";
  EXPECT_TRUE(childShown("paused", 1));

  // So they show at once at the next pause, and the resume after it hides them again.
  click("PauseResumeGame");
  ASSERT_TRUE(runUntil([&] { return shown("paused"); }, 0.1f));
  EXPECT_TRUE(shown("MainMenu"));
  click("PauseResumeGame");
  ASSERT_TRUE(runUntil([&] { return !shown("paused"); }, 0.1f));
  EXPECT_FALSE(childShown("paused", 0));
}

TEST_F(GameFlow, MainMenuRestoresTheVolumeAndOpensTheMenu) {
  play(0);
  run(0.5f);
  click("PauseResumeGame");
  // Covers the frame that handles the click and the 3 s of the chain after which the menu button
  // appears.
  run(3.2f);
  ASSERT_TRUE(shown("MainMenu"));
  EXPECT_FLOAT_EQ(platform::AudioListener::volume(), 0.0f) << "paused: silent";
  click("MainMenu");
  run(0.1f);
  // The volume belongs to the static listener and not to the scene, so leaving a paused level
  // without restoring it would open the menu in silence.
  EXPECT_FLOAT_EQ(platform::AudioListener::volume(), 1.0f);
  EXPECT_EQ(world.activeScene()->buildIndex, scenes::kMenuScene);
  EXPECT_EQ(log.count("Scene not found: 1"), 0);
}

// ---------------------------------------------------------------- the level index and the layouts

TEST_F(GameFlow, TheLevelIndexWrapsToTheFirstLevelAboveTheLastAndBelowZero) {
  struct Case {
    int stored;
    bool testMode;
    int levelId;
    int played;
  };
  // An index outside the range goes to the first level and is not reduced by the number of levels:
  // 250 plays 0 and not 50, and -3 plays 0 and not 197. In test mode levelId replaces the stored
  // index, as the last case shows with 0 stored and 1 played.
  const Case cases[] = {
      {200, false, 0, 0}, {250, false, 0, 0}, {-3, false, 0, 0}, {1, false, 0, 1},
      {0, true, 250, 0},  {0, true, -1, 0},   {0, true, 1, 1},
  };
  for (const Case& c : cases) {
    // Both switches are set in every round, since they belong to the world and would otherwise
    // carry over from the case before.
    scenes::gameSceneSwitches(world).levelTestMode = c.testMode;
    scenes::gameSceneSwitches(world).levelId = c.levelId;
    play(c.stored);
    EXPECT_EQ(StaticVariables::currentLevel, c.played) << c.stored << " " << c.testMode << " " << c.levelId;
    EXPECT_NE(find("Level_" + std::to_string(c.played)), nullptr);
  }
  EXPECT_FALSE(world.service<platform::Prefs>().hasKey("currentLevel")) << "the stored key is not touched";
}

TEST_F(GameFlow, AMissingOrMalformedLayoutWritesOneErrorLineAndLeavesAnEmptyLot) {
  for (int index : {7, 5, 6}) {
    // Cleared in each round, so that the single error expected below belongs to this layout and
    // not to the one before.
    log.clear();
    play(index);
    run(2.0f);
    int layoutErrors = 0;
    for (const auto& e : log.entries())
      if (e.level == platform::log::Level::Error && e.text != "Event analytics ready") ++layoutErrors;
    EXPECT_EQ(layoutErrors, 1) << "Level_" << index;
    EXPECT_TRUE(log.contains("Level_" + std::to_string(index))) << "the line names the layout";
    EXPECT_EQ(find("Player_Position"), nullptr);
    EXPECT_EQ(find("Area_Finish"), nullptr);
    EXPECT_TRUE(engine().driverSent()) << "the level goes on in the empty lot";
    EXPECT_FALSE(engine().ended());
  }
}

// ---------------------------------------------------------------- car colour and steering side

TEST_F(GameFlow, TheStoredColourChoicePaintsThePlayersCarWhenTheLevelStarts) {
  auto slot = [&](const char* part, int i) {
    return object(part)
        .getComponent<platform::MeshRenderer>()
        ->sharedMaterials()[static_cast<std::size_t>(i)];
  };
  // The frame after the load is needed because the paint goes on when the level starts, not while
  // the scene is being built. Each call makes a new scene with a car in its own paint, so one
  // choice does not show through in the next.
  auto start = [&] {
    play(0);
    world.frame(kFrame);
  };
  // A fresh install's first game after the menu: preset mode with "cb" 6 and no "CarColorSelected".
  game::write(world, game::kIsPicking, 10);
  game::write(world, game::kCb, 6);
  start();
  // Refers into the current engine and is good only until the next start() replaces it; the later
  // check asks engine() again.
  const auto& paints = engine().materialColors;
  ASSERT_GT(paints.size(), 6u);
  EXPECT_EQ(slot("body", 0)->name(), paints[6]->name());
  EXPECT_EQ(slot("body", 0), paints[6]);
  EXPECT_EQ(slot("doorLeft", 1), paints[6]);
  EXPECT_EQ(slot("doorRight", 1), paints[6]);
  EXPECT_NE(slot("doorLeft", 0), paints[6]) << "only the paint slot";

  // "cb" still holds 6, so getting paint 3 shows that "CarColorSelected" takes precedence once it
  // exists.
  game::write(world, game::kCarColorSelected, 3);
  start();
  EXPECT_EQ(slot("body", 0), engine().materialColors[3]);

  // Free colour: slot 0 of the body and slot 1 of each door, on their own copies.
  const glm::vec4 free{0.25f, 0.5f, 0.75f, 1.0f};
  game::write(world, game::kIsPicking, 20);
  game::write(world, game::kCpp, free);
  start();
  EXPECT_EQ(slot("body", 0)->getColor("_BaseColor"), free);
  EXPECT_EQ(slot("body", 0)->getColor("_DetailColor"), free);
  EXPECT_EQ(slot("doorLeft", 1)->getColor("_BaseColor"), free);
  EXPECT_EQ(slot("doorLeft", 1)->getColor("_DetailColor"), free);
  // The shader multiplies _Color by _BaseColor: a white _Color shows the picked colour itself.
  EXPECT_EQ(slot("body", 0)->getColor("_Color"), glm::vec4(1.0f));
  EXPECT_EQ(slot("doorLeft", 1)->getColor("_Color"), glm::vec4(1.0f));
  EXPECT_EQ(slot("doorRight", 1)->getColor("_BaseColor"), free) << "the right door wears it too";
  EXPECT_EQ(slot("doorRight", 1)->getColor("_DetailColor"), free);

  // A preset number outside the list is refused with one line; the car keeps its paint.
  game::write(world, game::kIsPicking, 10);
  game::write(world, game::kCarColorSelected, 42);
  start();
  EXPECT_TRUE(log.contains("Car colour: preset 42 is not one of the 10 paints; the car keeps its paint"));
  EXPECT_EQ(slot("body", 0)->name(), "Paint");
}

// Two things are varied here: the scene decides on which side the controls lie, and steerPosition
// decides which hand is shown. steerPosition is set before each load, as play does not touch it.
TEST_F(GameFlow, SceneThreeMirrorsTheControlsAndEachSceneShowsTheHandOfTheStoredSide) {
  auto centreX = [&](const char* name) {
    const glm::vec4 r = object(name).getComponent<platform::ui::RectTransform>()->canvasRect();
    // The rectangle holds x, y, width and height, so this is the left edge plus half the width.
    // The checks compare it with 640 to tell left from right.
    return r.x + r.z * 0.5f;
  };
  StaticVariables::steerPosition = 0;
  play(0, scenes::kGameSceneLeft);
  EXPECT_LT(centreX("SteeringWheel"), 640.0f);
  EXPECT_GT(centreX("GasPedal"), 640.0f);
  EXPECT_GT(centreX("BrakePedal"), 640.0f);
  EXPECT_TRUE(shown("lefthand"));
  EXPECT_FALSE(shown("righthand"));

  StaticVariables::steerPosition = 1;
  play(0, scenes::kGameSceneRight);
  EXPECT_EQ(world.activeScene()->name, "GameRight");
  EXPECT_GT(centreX("SteeringWheel"), 640.0f);
  EXPECT_LT(centreX("GasPedal"), 640.0f);
  EXPECT_LT(centreX("BrakePedal"), 640.0f);
  EXPECT_TRUE(shown("righthand"));
  EXPECT_FALSE(shown("lefthand"));
  EXPECT_NE(find("Level_0"), nullptr);
}

TEST_F(GameFlow, TheGasPedalIsMirroredOnTheIndicatorAndTiltsThePedalPicture) {
  play(0);
  run(0.1f);
  auto& gas = *object("GasPedal").getComponent<platform::ui::Slider>();
  auto& indicator = *object("GasIndicator").getComponent<platform::ui::Slider>();
  gas.setValue(0.5f);
  // One frame: the level controller copies the pedal after the updates.
  world.frame(kFrame);
  EXPECT_FLOAT_EQ(indicator.value(), 0.5f);
  // Half of the pedal's travel tilts the picture by 20 degrees about x.
  EXPECT_NEAR(platform::eulerFromQuat(object("GasPedalPicture").transform().rotation()).x, 20.0f, 1e-3f);
}

TEST_F(GameFlow, TheOnScreenWheelAndPedalsDriveTheCarAndComeBackWhenLetGo) {
  play(0);
  runUntilDriving();
  auto point = [&](const char* name, glm::vec2 at) {  // at: 0..1 across the control's rect
    const auto corners = object(name).getComponent<platform::ui::RectTransform>()->screenCorners();
    // Goes from corner 0 towards the opposite corner 2, each axis by its own fraction, which holds
    // for a rectangle that is not rotated. {0.5, 0.95} is the middle of the width, just below the
    // top edge.
    return corners[0] + (corners[2] - corners[0]) * at;
  };
  auto& input = platform::Input::of(world);
  auto& wheel = *object("SteeringWheel").getComponent<platform::ui::Slider>();

  // The gas pedal pressed near its top: full travel, the car moves off.
  input.queueTouch(1, platform::TouchPhase::Began, point("GasPedal", {0.5f, 0.95f}));
  run(0.6f);
  EXPECT_GT(car().inputs().gas, 0.8f);
  EXPECT_GT(car().forwardSpeed(), 0.3f);
  input.queueTouch(1, platform::TouchPhase::Ended, point("GasPedal", {0.5f, 0.95f}));
  run(0.05f);
  EXPECT_EQ(car().inputs().gas, 0.0f) << "the pedal comes up when let go";

  // The wheel turns with the finger: a touch on its rim does not turn it, a quarter turn clockwise
  // from the top to the right side turns it 90 of its 135 degrees each way; let go, it turns back.
  input.queueTouch(2, platform::TouchPhase::Began, point("SteeringWheel", {0.5f, 0.9f}));
  run(0.1f);
  EXPECT_EQ(wheel.value(), 0.0f) << "no jump to where the finger lands";
  // Halfway stop on the rim: seen from the centre it lies at (0.28, 0.28), about 0.4 out like the
  // start at (0, 0.4) and the end at (0.4, 0). The quarter turn is thus made of two steps of 45
  // degrees, each with frames of its own.
  input.queueTouch(2, platform::TouchPhase::Moved, point("SteeringWheel", {0.78f, 0.78f}));
  run(0.05f);
  input.queueTouch(2, platform::TouchPhase::Moved, point("SteeringWheel", {0.9f, 0.5f}));
  run(0.3f);
  EXPECT_NEAR(wheel.value(), 90.0f / 135.0f, 0.02f);
  EXPECT_GT(car().inputs().steer, 0.5f);
  // The angle is read as a positive number, so a clockwise quarter turn of -90 degrees appears as
  // 270, within the bounds of 200 and 300.
  const float turn = platform::eulerFromQuat(object("SteeringWheelPicture").transform().localRotation()).z;
  EXPECT_GT(turn, 200.0f) << "the picture turns clockwise (a negative angle about z)";
  EXPECT_LT(turn, 300.0f);
  input.queueTouch(2, platform::TouchPhase::Ended, point("SteeringWheel", {0.9f, 0.5f}));
  run(0.5f);
  EXPECT_EQ(wheel.value(), 0.0f);

  // The brake is held while pressed.
  input.queueTouch(3, platform::TouchPhase::Began, point("BrakePedal", {0.5f, 0.5f}));
  run(0.1f);
  // Pressed at its middle the brake already reads exactly 1, while the gas above is pressed near
  // the top to get full travel.
  EXPECT_EQ(car().inputs().brake, 1.0f);
  input.queueTouch(3, platform::TouchPhase::Ended, point("BrakePedal", {0.5f, 0.5f}));
  run(0.1f);
  EXPECT_EQ(car().inputs().brake, 0.0f);
}

// The control type is stored before each load and checked one frame later. Exactly one of wheel,
// button pair and tilt hint may be visible for each value, so a control left over from another
// type fails the case as well.
TEST_F(GameFlow, TheStoredControlTypeDecidesWhatSteers) {
  using platform::vehicle::ControlType;
  struct Case {
    int stored;
    ControlType type;
    bool wheel, buttons, tiltHint;
    const char* hint;
  };
  for (const Case& c : {Case{0, ControlType::Tilt, false, false, true, "TILT TO STEER"},
                        Case{1, ControlType::Buttons, false, true, false, "HOLD TO STEER"},
                        Case{2, ControlType::Wheel, true, false, false, "DRAG TO STEER"}}) {
    game::write(world, game::kControl, c.stored);
    play(0);
    world.frame(kFrame);
    EXPECT_EQ(world.service<platform::vehicle::CarSettings>().controlType(), c.type) << c.stored;
    EXPECT_EQ(shown("SteeringWheel"), c.wheel) << c.stored;
    EXPECT_EQ(shown("SteerLeftButton"), c.buttons) << c.stored;
    EXPECT_EQ(shown("SteerRightButton"), c.buttons) << c.stored;
    EXPECT_EQ(shown("TiltHint"), c.tiltHint) << c.stored;
    // Looked up with anyNamed, which finds the label even when it or its parent is hidden; only
    // the text matters here.
    EXPECT_EQ(anyNamed("lefthandLabel")->getComponent<platform::ui::Label>()->text, c.hint);
  }
}
