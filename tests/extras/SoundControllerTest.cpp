/*
 * Steps a small world in 0.02 s frames and checks how the engine's start and stop calls move the
 * loop's volume and the running flag. The fixture puts two audio sources, a drivetrain and the
 * controller on one car; the tests call the controller, run frames and read the volume straight
 * from the source. Start and stop each begin a timed fade, so the results depend on the seconds
 * run between the calls.
 */
#include <gtest/gtest.h>

#include "extras/CarControllerAlt.hpp"
#include "extras/SoundController.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/scene/World.hpp"

using namespace platform;
using extras::SoundController;

namespace {

constexpr float kFrame = 0.02f;

struct EngineSound : ::testing::Test {
  World world;
  GameObject& car = world.createObject("Car");
  AudioSource& starter = car.addComponent<AudioSource>(findClip("engineStart"));
  AudioSource& loop = car.addComponent<AudioSource>(findClip("engine"));
  extras::Drivetrain& drivetrain = car.addComponent<extras::Drivetrain>();
  SoundController* sound = nullptr;

  EngineSound() {
    World::AwakeBatch batch(world);
    sound = &car.addComponent<SoundController>();
    sound->engineStart = car.getRef<AudioSource>();
    // The car carries two sources of the same type, so a lookup by type cannot pick out the loop;
    // its reference is built from the component itself.
    sound->engineLoop = Ref<AudioSource>(std::static_pointer_cast<AudioSource>(loop.shared_from_this()));
    sound->drivetrain = car.getRef<extras::Drivetrain>();
  }
  void run(float seconds) {
    // The tolerance stops float rounding from adding a frame: 0.2 s is ten steps of 0.02, not
    // eleven.
    for (float t = 0.0f; t < seconds - 1e-4f; t += kFrame) world.frame(kFrame);
  }
};

}  // namespace

TEST_F(EngineSound, StartFadesTheLoopUpOverFiveSecondsAndThenCountsTheEngineRunning) {
  drivetrain.throttle = 0.5f;
  world.frame(kFrame);
  EXPECT_TRUE(loop.isPlaying());
  EXPECT_FLOAT_EQ(loop.volume, 0.0f) << "silent until the engine starts";

  sound->StartEngine();
  EXPECT_TRUE(starter.isPlaying());
  run(0.2f);
  const float early = loop.volume;
  EXPECT_GT(early, 0.0f);
  EXPECT_LT(early, 0.2f) << "the fade starts slowly";
  run(0.2f);
  EXPECT_GT(loop.volume, early);

  run(4.5f);  // 4.9 s in
  EXPECT_FALSE(sound->engineRunning()) << "still fading";
  run(0.2f);
  // Full volume follows the throttle: 0.4 + 0.6 * 0.5 = 0.7 here, and 1.0 at full throttle below.
  EXPECT_NEAR(loop.volume, 0.4f + 0.6f * 0.5f, 1e-5f);
  EXPECT_TRUE(sound->engineRunning()) << "running once the five-second fade has ended";

  drivetrain.throttle = 1.0f;
  sound->StartEngine();
  run(5.1f);
  EXPECT_NEAR(loop.volume, 1.0f, 1e-5f) << "full throttle, full volume";
}

TEST_F(EngineSound, StopCountsTheEngineStoppedAtOnceAndSilencesTheLoopInTwoSeconds) {
  sound->StartEngine();
  run(5.2f);
  ASSERT_TRUE(sound->engineRunning());

  sound->StopEngine();
  EXPECT_FALSE(sound->engineRunning());
  run(1.0f);
  EXPECT_GT(loop.volume, 0.0f);
  run(1.1f);
  EXPECT_NEAR(loop.volume, 0.0f, 1e-6f);
  EXPECT_FALSE(sound->engineRunning());
}

TEST_F(EngineSound, StoppingDuringTheStartFadeCancelsIt) {
  sound->StartEngine();
  run(1.0f);
  sound->StopEngine();
  // Seven seconds after the start, well past the moment the five-second fade would have ended.
  run(6.0f);
  EXPECT_FALSE(sound->engineRunning()) << "the cancelled start fade never marks the engine running";
  EXPECT_NEAR(loop.volume, 0.0f, 1e-6f);
}
