// Faster retries in whole levels, headless, on the hand-made layouts of tests/flows/assets (the bay 14 m
// straight ahead of the start, a barrier across the lane 5 m behind the start).
#include <gtest/gtest.h>

#include "FlowWorld.hpp"
#include "character/DriverAnimator.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/input/Input.hpp"
#include "scenes/MenuScene.hpp"

using namespace flowtest;
using platform::vehicle::CarInputs;

class RetryFlow : public FlowWorld {
 protected:
  // Frames from now until the driver's animator is in "Steering".
  int framesUntilSteering(int limit) {
    for (int frames = 1; frames <= limit; ++frames) {
      world.frame(kFrame);
      if (driver().animator.get()->isInState(character::kSteeringState)) return frames;
    }
    return -1;
  }
  void crashBackward() {
    drive([] { return CarInputs{.brake = 1.0f}; }, [] { return game::StaticVariables::crashed; }, 10.0f);
    ASSERT_TRUE(game::StaticVariables::crashed) << "backed into the barrier";
  }
};

TEST_F(RetryFlow, ALevelStartedBeforeSkipsItsIntroOnAKeyAndEveryStepStillHappens) {
  play(0);
  world.frame(kFrame);
  EXPECT_FALSE(shown("SkipIntroHint")) << "the first start of a level shows its intro";
  platform::Input::of(world).queueKey("space", true);
  world.frame(kFrame);
  platform::Input::of(world).queueKey("space", false);
  const int firstFrames = framesUntilSteering(900);
  ASSERT_GT(firstFrames, 0);
  EXPECT_FALSE(object("GameCanvas").getComponent<level::IntroSkip>()->skipping());

  play(0);  // a retry
  world.frame(kFrame);
  EXPECT_TRUE(shown("SkipIntroHint"));
  platform::Input::of(world).queueKey("space", true);
  world.frame(kFrame);
  platform::Input::of(world).queueKey("space", false);
  EXPECT_TRUE(object("GameCanvas").getComponent<level::IntroSkip>()->skipping());
  EXPECT_FALSE(shown("SkipIntroHint"));
  const int skippedFrames = framesUntilSteering(900);
  ASSERT_GT(skippedFrames, 0);
  EXPECT_LT(skippedFrames * 6, firstFrames) << firstFrames << " frames without the skip";
  EXPECT_LT(skippedFrames, 45) << "under 0.75 s of real time";
  EXPECT_EQ(log.count("Intro skipped"), 1);
  // The rest of the start happens in order: the camera's hand-over, the engine, then normal time.
  ASSERT_TRUE(runUntil([&] { return engine().introEnded() && engine().driverSeated(); }, 3.0f));
  world.frame(kFrame);
  EXPECT_TRUE(car().engineRunning());
  EXPECT_FLOAT_EQ(world.time().timeScale, 1.0f);
  EXPECT_EQ(world.time().maxFixedStepsPerFrame, 8);
  EXPECT_FALSE(game::StaticVariables::crashed) << "the car stood still through it";
}

TEST_F(RetryFlow, TheCrashPanelOffersTheMainMenuWithTheRetry) {
  play(0);
  runUntilDriving();
  crashBackward();
  const double poll = runUntilOutcome(0.2f);
  runUntil([&] { return world.time().time > poll + 5.05; }, 6.0f);
  ASSERT_TRUE(shown("ButtonRestartLevel"));
  ASSERT_TRUE(childShown("egCrashed", "MainMenu"));
  platform::Input::of(world).queueClick("MainMenu");
  ASSERT_TRUE(runUntil([&] { return world.activeScene()->buildIndex == scenes::kMenuScene; }, 0.5f));
}

TEST_F(RetryFlow, AfterTwoLossesShowMeParksTheCarWhileStoringNothingThenThePlayerRetries) {
  auto loseOnce = [&] {
    runUntilDriving();
    crashBackward();
    const double poll = runUntilOutcome(0.2f);
    runUntil([&] { return world.time().time > poll + 5.05; }, 6.0f);
  };
  play(0);
  loseOnce();
  EXPECT_FALSE(childShown("egCrashed", "ButtonShowMe")) << "one loss: no offer yet";
  platform::Input::of(world).queueClick("ButtonRestartLevel");
  ASSERT_TRUE(runUntil([&] { return !engine().ended() && find("Level_0"); }, 0.5f));
  loseOnce();
  ASSERT_TRUE(childShown("egCrashed", "ButtonShowMe")) << "offered after the second loss";

  const std::size_t adsBefore = adRequests("interstitial").size();
  platform::Input::of(world).queueClick("ButtonShowMe");
  ASSERT_TRUE(runUntil([&] { return find("Autopilot") != nullptr; }, 1.0f));
  EXPECT_TRUE(engine().demonstration);
  EXPECT_TRUE(shown("ShowMeBanner"));
  ASSERT_TRUE(runUntil([&] { return engine().ended(); }, 120.0f)) << "the automatic driver parks";
  EXPECT_TRUE(game::StaticVariables::parked);
  EXPECT_FALSE(game::StaticVariables::crashed);
  EXPECT_EQ(game::StaticVariables::currentLevel, 0) << "a shown level is not a win";
  run(5.2f);  // past where the win chain would have shown its panel and asked for its ad
  EXPECT_FALSE(shown("egCompleted"));
  EXPECT_EQ(world.service<platform::Prefs>().getInt("currentLevel", -1), -1) << "nothing stored";
  EXPECT_EQ(world.service<platform::Prefs>().getInt("levelStars0", -1), -1);
  EXPECT_TRUE(analytics("LevelCompleted1").empty());
  EXPECT_EQ(adRequests("interstitial").size(), adsBefore) << "no interstitial during the demonstration";

  // Then the level starts over for the player.
  ASSERT_TRUE(find("Level_0"));
  EXPECT_FALSE(engine().demonstration);
  EXPECT_EQ(find("Autopilot"), nullptr);
  EXPECT_FALSE(engine().ended());
}

TEST_F(RetryFlow, TheDriversHeadStaysUnderTheRoofWhileGettingInAndOut) {
  play(0);
  platform::GameObject* head = nullptr;
  for (platform::GameObject* o : world.objects())
    if (o->name() == "head" && o->transform().parent() && !o->isDestroyed()) {
      for (platform::Transform* t = &o->transform(); t; t = t->parent())
        if (t->gameObject().name() == "DriverModel") head = o;
    }
  ASSERT_NE(head, nullptr);
  const auto& carT = object("PlayerCar").transform();
  const float roof = car().definition().bodyClearance + car().definition().bodySize.y;
  // Over the car's footprint (its frame: x across, z along) the head's top stays below the roof.
  float highest = -1.0f;
  int framesInside = 0;
  auto watch = [&] {
    driver().animator.get()->writePose();  // headless, the parts are posed only when asked
    const glm::vec3 local = glm::inverse(carT.rotation()) * (head->transform().position() - carT.position());
    if (std::abs(local.x) < 0.85f && std::abs(local.z) < 1.9f) {
      ++framesInside;
      highest = std::max(highest, local.y);
    }
  };
  ASSERT_TRUE(runUntil(
      [&] {
        watch();
        return engine().driverSeated();
      },
      12.0f));
  EXPECT_GT(framesInside, 30) << "the head passed over the car's footprint";
  // The head's centre sits about 0.12 m below its top.
  EXPECT_LT(highest + 0.12f, roof) << "getting in";
  highest = -1.0f;
  scenes::gameSceneSwitches(world) = {};
  game::StaticVariables::parked = true;  // a win: the driver gets out
  ASSERT_TRUE(runUntil(
      [&] {
        watch();
        return driver().animator.get()->isInState("Idle");
      },
      8.0f));
  EXPECT_LT(highest + 0.12f, roof) << "getting out";
}
