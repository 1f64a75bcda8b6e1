/*
 * Checks how a wanted direction becomes movement: the lean and turn rate of the body, the root
 * motion handed to physics, and the drive values written to the animator. Some tests set fields on
 * the character and call the movement script directly, to look at one calculation alone. The
 * others step whole frames, so that the character's update, the animator and physics act in their
 * normal order. Each test with a driver first runs at least one frame, so start-up is over before
 * it changes any state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "CharacterFixture.hpp"
#include "character/DriverAnimator.hpp"
#include "character/Facing.hpp"
#include "platform/core/Log.hpp"

using namespace character_test;

TEST(Lean, SignedAngleTowardTheDesiredDirectionClampedTo30) {
  // A lean to the left is positive. The {-3, 0, 3} row is 45 degrees to the left and is cut to 30,
  // while the 10 degree row stays inside the limit. Straight behind has no nearer side, so its
  // sign is simply fixed as negative. A zero direction must give 0 and not the NaN that
  // normalizing it would produce.
  const struct {
    glm::vec3 facing, desired;
    float lean;
  } cases[] = {
      {{0, 0, 1}, {-1, 0, 0}, 30.0f},  // desired to the left
      {{0, 0, 1}, {1, 0, 0}, -30.0f},  // to the right
      {{0, 0, 1}, {std::sin(glm::radians(10.0f)), 0, std::cos(glm::radians(10.0f))}, -10.0f},
      {{0, 0, 2}, {-3, 0, 3}, 30.0f},  // lengths do not matter
      {{0, 0, 1}, {0, 0, 1}, 0.0f},
      {{0, 0, 1}, {0, 0, -1}, -30.0f},  // straight behind
      {{0, 0, 1}, {0, 0, 0}, 0.0f},     // no desired direction
  };
  for (const auto& c : cases)
    EXPECT_NEAR(character::AnimatorMovement::leanAngle(c.facing, c.desired), c.lean, 1e-3f)
        << c.desired.x << "," << c.desired.z;
}

TEST_F(CharacterWorld, TurnDivisorFollowsTheFacingUnderUserControlAndIsTheAimValueOtherwise) {
  addGround();
  addDriver({0, 0, 0});
  run(1);
  auto& movement = *character().animatorMovement.get();
  // Under user control the expected values follow 0.6 + 0.4 * d, where d is the dot product of
  // facing and desired direction: 0.2 at d = -1, 0.6 at d = 0 and 1.0 at d = 1.
  const struct {
    bool canControl;
    glm::vec3 desired;
    float aim;
    float divisor;
  } cases[] = {
      {true, {0, 0, -1}, 0.1f, 0.2f},  // facing away from the desired direction
      {true, {0, 0, 1}, 0.1f, 1.0f},   // along it
      {true, {1, 0, 0}, 0.1f, 0.6f},
      {false, {0, 0, -1}, 0.1f, 0.1f},  // the automatic walk uses rotateSmoothnessAim
      {false, {0, 0, 1}, 0.35f, 0.35f},
  };
  for (const auto& c : cases) {
    // SetPositionRotation turns the body, so each row starts again from facing +z; otherwise the
    // result would depend on the rows before it.
    driver.body->transform().setRotation(glm::quat(1, 0, 0, 0));
    character().canControl = c.canControl;
    character().rotateSmoothnessAim = c.aim;
    character().horizontalForward = c.desired;
    movement.SetPositionRotation();
    EXPECT_NEAR(movement.rotateSmoothness, c.divisor, 1e-5f) << c.canControl << " " << c.desired.z;
  }
}

TEST_F(CharacterWorld, TheWalkLeansIntoTheTurnOnlyWithTheInputsVerticalFactor) {
  addGround();
  addDriver({0, 0, 0});
  run(1);
  auto& movement = *character().animatorMovement.get();
  auto& input = *character().input.get();
  for (float factor : {0.0f, 1.0f}) {
    driver.body->transform().setRotation(glm::quat(1, 0, 0, 0));
    input.vertical = factor;
    character().isMove = true;
    character().horizontalForward = {-1, 0, 0};
    movement.SetPositionRotation();
    const glm::vec3 up = driver.body->transform().up();
    if (factor == 0.0f) {
      EXPECT_NEAR(up.x, 0.0f, 1e-5f) << "no lean";
      EXPECT_NEAR(up.z, 0.0f, 1e-5f);
    } else {
      // For a body that started out facing +z, an up vector tipped toward -x is a roll to the
      // left.
      EXPECT_LT(up.x, -1e-3f) << "leaning left, into the turn";
    }
    EXPECT_LT(driver.body->transform().forward().x, 0.0f) << "turning toward the desired direction";
  }
}

TEST_F(CharacterWorld, AutomaticWalkHeadsForTheMoveTargetByRootMotionAndKeepsTheFall) {
  addDriver({0, 20, 0});  // no ground: the body falls while it walks
  run(1);
  // The target is placed well above the body, so a level walking direction below proves that the
  // height difference is dropped.
  character().moveTarget->transform().setPosition({0, 25, 10});
  character().canControl = false;
  run(1);
  // The parameters set in this frame's update were seen by this frame's animator step.
  EXPECT_GT(animator().getFloat("Vertical"), 0.0f);
  EXPECT_EQ(animator().nextStateName(), "Locomotion");
  EXPECT_EQ(character().horizontalForward.y, 0.0f) << "the walking direction stays level";
  run(1);
  EXPECT_GT(animator().deltaPosition().z, 0.0f) << "walking toward +z";

  run(28);  // 0.5 s since the walk began
  const glm::vec3 v = bodyPhysics().velocity();
  EXPECT_NEAR(std::hypot(v.x, v.z), character::kWalkSpeed, 0.05f);
  EXPECT_NEAR(v.z, character::kWalkSpeed, 0.05f);
  const float fallen =
      9.81f * static_cast<float>(world.system<platform::PhysicsWorld>()->stepCount()) * 0.02f;
  // The expected fall speed is gravity times the physics time so far; 25 steps of 0.02 s give 9.81
  // * 0.5 = 4.9 downward. The step count is read from the world because physics steps and frames
  // do not line up one to one.
  EXPECT_NEAR(v.y, -fallen, 0.5f) << "root motion never overwrites the vertical velocity";
  EXPECT_NEAR(animator().getFloat("Vertical"), 1.0f, 0.01f);
  EXPECT_EQ(driver.model->transform().position(), driver.body->transform().position())
      << "the model copies the body";

  // A frame of no time leaves the velocity as it was.
  const glm::vec3 before = bodyPhysics().velocity();
  platform::log::Capture cap;
  // Root motion becomes a velocity by dividing by the frame time, which for this frame would be 0
  // / 0.
  world.frame(0.0f);
  EXPECT_EQ(bodyPhysics().velocity(), before);
  EXPECT_EQ(cap.countErrors(), 0) << "no velocity that is not a number was handed to the body";
}

TEST_F(CharacterWorld, WithoutPhysicsTheModelMovesByItsAnimationAndTheBodyStaysPut) {
  addGround();
  addDriver({0, 0, 0});
  // Half a second lets the driver settle on the ground before the reference positions are taken.
  run(30);
  character().followPhysics = false;
  // The body is made kinematic along with the flag, so that neither gravity nor contacts can move
  // it while the model leaves it.
  bodyPhysics().setKinematic(true);
  const glm::vec3 bodyAt = driver.body->transform().position();
  const glm::vec3 modelAt = driver.model->transform().position();
  animator().setTrigger(character::kEnterCarTrigger);
  // Three seconds outlast the enter clip and its fade, about 2.6 s together, so the whole step has
  // been applied.
  run(180);
  EXPECT_EQ(driver.body->transform().position(), bodyAt);
  const glm::vec3 moved = driver.model->transform().position() - modelAt;
  EXPECT_NEAR(moved.z, character::kSeatStep, 0.01f) << "the enter clip's step, along the model's facing";
  EXPECT_NEAR(moved.x, 0.0f, 0.01f);
  EXPECT_NEAR(glm::dot(driver.model->transform().forward(), glm::vec3(-1, 0, 0)), 1.0f, 1e-3f)
      << "turned left";
}

TEST_F(CharacterWorld, ANewControllerWithItsParametersElsewhereStillGetsTheDriveValues) {
  addGround();
  addDriver({0.0f, 0.0f, 0.0f});
  run(2);
  // The same names in another order: places remembered from the first controller would be wrong.
  auto other = std::make_shared<platform::AnimatorController>("Reordered");
  other->addBool("IsMove");
  other->addFloat("Steering");
  other->addFloat("Horizontal");
  other->addFloat("Vertical");
  other->addState({.name = "Sit", .motion = {}});
  animator().setController(other);
  // With no damping the values reach their targets in a single frame, which allows the exact
  // comparisons below.
  character().moveDampTime = 0.0f;
  character().steering = 0.75f;
  character().isMove = true;
  platform::log::Capture cap;
  run(1);
  EXPECT_EQ(animator().getFloat("Steering"), 0.75f);
  EXPECT_EQ(animator().getFloat("Vertical"), character().verticalDrive());
  EXPECT_TRUE(animator().getBool("IsMove"));
  EXPECT_EQ(cap.countErrors(), 0) << "no parameter mix-ups";
}

TEST_F(CharacterWorld, ADriveValueTheControllerLacksIsReportedByItsOwnNameOnceAndTheOthersStillArrive) {
  addGround();
  addDriver({0.0f, 0.0f, 0.0f});
  run(2);
  auto partial = std::make_shared<platform::AnimatorController>("NoSideways");
  partial->addFloat("Steering");
  partial->addFloat("Vertical");
  partial->addBool("IsMove");
  partial->addState({.name = "Sit", .motion = {}});
  animator().setController(partial);
  character().moveDampTime = 0.0f;
  character().steering = -0.5f;
  platform::log::Capture cap;
  // Three frames give three chances to report the missing parameter, so a count of one shows that
  // the report is not repeated.
  run(3);
  EXPECT_EQ(animator().getFloat("Steering"), -0.5f);
  EXPECT_EQ(animator().getFloat("Vertical"), character().verticalDrive());
  EXPECT_EQ(cap.count("Animator on DriverModel: no parameter \"Horizontal\""), 1);
  // The count above matches one exact message. This total also catches errors about the parameters
  // that do exist.
  EXPECT_EQ(cap.countErrors(), 1) << "only the missing one, and only once";
}
