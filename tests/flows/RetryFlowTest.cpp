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
  ~RetryFlow() override { game::IntroSkip::forgetStartedLevels(); }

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
  EXPECT_FALSE(object("GameCanvas").getComponent<game::IntroSkip>()->skipping());

  play(0);  // a retry
  world.frame(kFrame);
  EXPECT_TRUE(shown("SkipIntroHint"));
  platform::Input::of(world).queueKey("space", true);
  world.frame(kFrame);
  platform::Input::of(world).queueKey("space", false);
  EXPECT_TRUE(object("GameCanvas").getComponent<game::IntroSkip>()->skipping());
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
  platform::Transform& panel = anyNamed("egCrashed")->transform();
  platform::GameObject* menuButton = nullptr;
  for (int i = 0; i < panel.childCount(); ++i)
    if (panel.child(i)->gameObject().name() == "MainMenu") menuButton = &panel.child(i)->gameObject();
  ASSERT_NE(menuButton, nullptr);
  ASSERT_TRUE(menuButton->activeInHierarchy());
  platform::Input::of(world).queueClick("MainMenu");
  ASSERT_TRUE(runUntil([&] { return world.activeScene()->buildIndex == scenes::kMenuScene; }, 0.5f));
}
