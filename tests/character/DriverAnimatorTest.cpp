/*
 * Plays the driver's animator controller on a bare humanoid model and checks walking, entering the
 * car and getting out. No physics body or movement script takes part: root motion lands directly
 * on the model's transform, and clip events land in a counter on the same object. Each test sets
 * animator parameters or triggers, steps the world in frames of 1/60 s, and then reads positions,
 * limb angles and event counts.
 */
#include <gtest/gtest.h>

#include <memory>

#include "character/DriverAnimator.hpp"
#include "platform/anim/AnimationSystem.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/render/Models.hpp"
#include "platform/scene/World.hpp"

using namespace platform;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Stands in for the driver's movement script: counts the clip events and lets the engine apply the
// root motion (it is no RootMotionReceiver).
class EventCounter : public Behaviour {
 public:
  void seated() { ++seatedEvents; }
  void out() { ++outEvents; }
  // The table is built once, on the first call, and shared by all counters, so it holds method
  // pointers and no state of one object.
  const OperationTable& operations() const override {
    static const OperationTable table = OperationTable()
                                            .call("StartInteraction", &EventCounter::seated)
                                            .call("RetrieveControlToCharacter", &EventCounter::out);
    return table;
  }
  int seatedEvents = 0;
  int outEvents = 0;
};

struct DriverModel : ::testing::Test {
  DriverModel() {
    world.addSystem(std::make_unique<AnimationSystem>());
    model = &buildHumanoid(world, {});
    events = &model->addComponent<EventCounter>();
    animator = &model->addComponent<Animator>(character::driverController());
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) world.frame(kFrame);
  }
  // Turns the forward axis by the part's local rotation and reads the pitch from its height, with
  // the sign flipped so that pointing up is negative: a y of 0.5 gives -30 degrees. The clamp
  // keeps a rounding error just past 1 from making asin return NaN. The named part must exist in
  // the model.
  float pitchOf(const char* part) {
    const glm::quat q = model->transform().findDescendant(part)->localRotation();
    return glm::degrees(std::asin(std::clamp((q * glm::vec3(0, 0, 1)).y * -1.0f, -1.0f, 1.0f)));
  }
  World world;
  GameObject* model = nullptr;
  EventCounter* events = nullptr;
  Animator* animator = nullptr;
};

}  // namespace

TEST_F(DriverModel, WalkCarriesTheDriverAtAWalkingPaceSwingingLegsAgainstArms) {
  animator->setBool("IsMove", true);
  animator->setFloat("Vertical", 1.0f);
  run(30);
  ASSERT_TRUE(animator->isInState("Locomotion"));
  const float z0 = model->transform().position().z;
  float legMin = 90.0f, legMax = -90.0f;
  int opposite = 0, samples = 0;
  for (int i = 0; i < 60; ++i) {
    run(1);
    const float leg = pitchOf("upperLegLeft");
    const float arm = pitchOf("upperArmLeft");
    legMin = std::min(legMin, leg);
    legMax = std::max(legMax, leg);
    // Near the middle of the swing the signs flip, so only samples with the leg more than 5
    // degrees out are compared.
    if (std::abs(leg) > 5.0f) {
      ++samples;
      if ((leg > 0) != (arm > 0)) ++opposite;
    }
  }
  EXPECT_NEAR(model->transform().position().z - z0, character::kWalkSpeed, 0.01f) << "one second of walking";
  EXPECT_GT(legMax - legMin, 40.0f) << "the legs swing";
  EXPECT_EQ(opposite, samples) << "each arm swings against the leg on its side";

  animator->setBool("IsMove", false);
  run(30);
  EXPECT_TRUE(animator->isInState("Idle"));
}

TEST_F(DriverModel, EnteringSeatsTheDriverRaisesStartInteractionOnceAndEndsInSteering) {
  run(1);
  animator->setTrigger(character::kEnterCarTrigger);
  float t = 0.0f;
  // The 4 s limit ends the loop if Steering is never reached; the assertion after it then fails
  // instead of the test hanging.
  while (!animator->isInState(character::kSteeringState) && t < 4.0f) {
    run(1);
    t += kFrame;
  }
  ASSERT_TRUE(animator->isInState(character::kSteeringState));
  EXPECT_NEAR(t, 2.4f + 0.2f, 3 * kFrame) << "the clip, then the fade";
  EXPECT_EQ(events->seatedEvents, 1);
  EXPECT_NEAR(model->transform().position().z, character::kSeatStep, 1e-3f);
  EXPECT_NEAR(glm::dot(model->transform().forward(), glm::vec3(-1, 0, 0)), 1.0f, 1e-3f);
  EXPECT_LT(model->transform().findDescendant("hips")->localPosition().y, 0.7f) << "sitting";

  animator->setFloat("Steering", -1.0f);
  run(1);
  const float leftHandLeft = pitchOf("upperArmLeft"), rightHandLeft = pitchOf("upperArmRight");
  animator->setFloat("Steering", 1.0f);
  run(1);
  // A raised arm points further forward and up: a more negative pitch.
  EXPECT_LT(pitchOf("upperArmLeft") - leftHandLeft, -20.0f) << "the left hand rises turning right";
  EXPECT_GT(pitchOf("upperArmRight") - rightHandLeft, 20.0f) << "and the right one drops";

  animator->setTrigger(character::kExitCarTrigger);
  t = 0.0f;
  while (!animator->isInState("Idle") && t < 4.0f) {
    run(1);
    t += kFrame;
  }
  ASSERT_TRUE(animator->isInState("Idle"));
  EXPECT_EQ(events->outEvents, 1);
  // The exit clip's root motion has to cancel the seat step taken on entering, so the two clips
  // must be changed together.
  EXPECT_NEAR(glm::length(model->transform().position()), 0.0f, 1e-3f) << "back on the door pose";
  EXPECT_NEAR(glm::dot(model->transform().forward(), glm::vec3(0, 0, -1)), 1.0f, 1e-3f)
      << "facing away from the car";
  EXPECT_NEAR(model->transform().findDescendant("hips")->localPosition().y, 0.95f, 0.02f) << "standing";
}
