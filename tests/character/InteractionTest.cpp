/*
 * Checks how characters and interactive objects pick each other, and how the start and interrupt
 * commands lead a driver through walking, entering, sitting and leaving. The choice and glide
 * tests drive the interaction component by hand on plain objects. The others build ground, car and
 * driver with the shared fixture, give a command, and step frames until a condition holds or its
 * time limit passes. Flags on the character, flags on its interaction component, the body's
 * physics state and the rig's parent have to change together, so the tests check them as a group.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CharacterFixture.hpp"
#include "character/DriverAnimator.hpp"
#include "character/Facing.hpp"

using namespace character_test;
using character::CharacterInteraction;
using character::InteractiveObject;

TEST_F(CharacterWorld, ClosestObjectIsTheStrictlyNearestAndTiesKeepTheEarlierEntry) {
  auto& seeker = world.createObject("seeker").addComponent<CharacterInteraction>();
  auto place = [&](const char* name, glm::vec3 at) -> InteractiveObject& {
    auto& o = world.createObject(name).addComponent<InteractiveObject>();
    o.transform().setPosition(at);
    return o;
  };
  InteractiveObject& left = place("left", {-2, 0, 0});
  InteractiveObject& right = place("right", {2, 0, 0});
  InteractiveObject& near = place("near", {0, 0, 1});
  // Left and right both lie 2 units from the origin, so the first two rows swap them to show that
  // list order decides a tie. The near object, at 1 unit, wins although it comes last.
  const struct {
    std::vector<InteractiveObject*> available;
    InteractiveObject* closest;
  } cases[] = {
      {{&left, &right}, &left},
      {{&right, &left}, &right},
      {{&left, &right, &near}, &near},
      {{}, nullptr},
  };
  for (const auto& c : cases) {
    seeker.availableInteractiveObjects.clear();
    for (InteractiveObject* o : c.available)
      seeker.availableInteractiveObjects.push_back(platform::refOf(*o));
    // Set again in each round, because the empty list clears it and the check below must tell
    // clearing from leaving alone.
    seeker.currentInteractiveObject = platform::refOf(left);
    seeker.CalculateClosestInteractiveObject();
    EXPECT_EQ(seeker.closestInteractiveObject.get(), c.closest) << c.available.size();
    EXPECT_EQ(seeker.currentInteractiveObject.get(), c.available.empty() ? nullptr : &left)
        << "an empty list also clears the current object; otherwise it is left alone";
  }

  // The object's own choice of character follows the same rule.
  auto& a = world.createObject("a").addComponent<CharacterInteraction>();
  auto& b = world.createObject("b").addComponent<CharacterInteraction>();
  a.transform().setPosition({0, 0, 3});
  b.transform().setPosition({0, 0, -3});
  // At the origin the object is exactly 3 units from both characters, which makes a tie; b is
  // listed first and has to win.
  near.transform().setPosition({0, 0, 0});
  near.availableCharacterInteractions = {platform::refOf(b), platform::refOf(a)};
  near.CalculateClosestInteractiveObject();
  EXPECT_EQ(near.closestCharacterInteraction.get(), &b);
  // The choice from the previous call is still stored, so this also shows that an empty list
  // replaces it with null.
  near.availableCharacterInteractions.clear();
  near.CalculateClosestInteractiveObject();
  EXPECT_EQ(near.closestCharacterInteraction.get(), nullptr);
}

TEST_F(CharacterWorld, StartCommandWithoutAnObjectOrWhileRefusedChangesNothing) {
  addGround();
  addCar();
  addDriver({-3.0f, 0.0f, -1.5f});
  run(3);
  character().StartGoToInteraction(nullptr);
  EXPECT_TRUE(character().canControl);
  EXPECT_FALSE(interaction().isInteracting);

  // The object passed next is a valid one, so only this flag can be what refuses the command.
  interaction().canGiveCommandStart = false;
  character().StartGoToInteraction(car.interactive);
  EXPECT_TRUE(character().canControl);
  EXPECT_FALSE(interaction().isGoingToInteraction);
  EXPECT_EQ(interaction().currentInteractiveObject.get(), nullptr);
}

TEST_F(CharacterWorld, StartCommandInsideTheStartTriggerEntersAtOnceAndTheTriggerDoesNotPrepareAgain) {
  addGround();
  addCar();
  const glm::vec3 door = character::kDriverDoorStartPosition;
  addDriver(door, character::kDriverDoorStartHeading);
  // As after an earlier use of the car: the object is still the current one.
  run(1);
  interaction().currentInteractiveObject = platform::refOf(*car.interactive);
  run(3);
  EXPECT_TRUE(interaction().isSmallTriggerReached);
  EXPECT_TRUE(character().followPhysics) << "touching the start trigger when not walking prepares nothing";

  character().StartGoToInteraction(car.interactive);
  EXPECT_TRUE(interaction().lerpCharacterLocationSetFromButton);
  EXPECT_FALSE(character().followPhysics);
  EXPECT_TRUE(character().canControl) << "no walk: it is already there";
  EXPECT_EQ(driver.rigRoot->transform().parent(), &car.startTrigger->transform());
  ASSERT_TRUE(car.door->isPlaying("DoorIn"));

  // Thirty frames are 0.5 s, which the door clip's time must match. A second preparation would
  // start the clip again and leave a smaller time.
  run(30);
  EXPECT_FALSE(interaction().lerpCharacterLocationSetFromTrigger)
      << "the trigger report does not prepare again";
  EXPECT_NEAR(car.door->time(), 30 * kFrame, 1e-4) << "the door clip was not restarted";
  EXPECT_GE(runUntil([&] { return animator().isInState(character::kSteeringState); }, 4.0f), 0.0f);
}

// The parameter picks the moment of the interrupt: false during the walk to the door, true after
// the start trigger is reached and the enter clip is running.
class Abandoning : public CharacterWorld, public ::testing::WithParamInterface<bool> {};

TEST_P(Abandoning, TheCommandFreesTheCharacterWithPhysicsBackAndTheBodyAtTheModel) {
  const bool whileEntering = GetParam();
  addGround();
  addCar();
  addDriver({-3.0f, 0.0f, -1.5f});
  ASSERT_GE(runUntil([&] { return static_cast<bool>(interaction().closestInteractiveObject); }, 1.0f), 0.0f);
  character().StartGoToInteraction(interaction().closestInteractiveObject.get());
  if (whileEntering) {
    // Physics is switched off when the walk hands over to the enter clip. Another 18 frames, 0.3
    // s, stay well inside that clip, so the interrupt below falls in the middle of it.
    ASSERT_GE(runUntil([&] { return !character().followPhysics; }, 6.0f), 0.0f);
    run(18);
    ASSERT_EQ(driver.rigRoot->transform().parent(), &car.startTrigger->transform());
  } else {
    run(30);
    ASSERT_TRUE(character().isMove);
  }
  ASSERT_FALSE(interaction().canGiveCommandInterrupt) << "getting out is not allowed yet";

  character().InterruptInteraction();
  EXPECT_TRUE(interaction().canGiveCommandStart);
  EXPECT_FALSE(interaction().isInteracting);
  EXPECT_FALSE(interaction().isGoingToInteraction);
  EXPECT_TRUE(interaction().calculateClosest);
  EXPECT_FALSE(interaction().isSmallTriggerReached);
  EXPECT_FALSE(interaction().lerpCharacterLocationSetFromTrigger);
  EXPECT_TRUE(character().canControl);
  EXPECT_TRUE(character().followPhysics);
  EXPECT_FALSE(character().isMove);
  EXPECT_FALSE(bodyPhysics().isKinematic());
  EXPECT_FALSE(driver.body->getComponent<platform::Collider>()->isTrigger());
  EXPECT_EQ(driver.rigRoot->transform().parent(), nullptr);
  // While entering, the model moves by its animation and the body stays behind. The body has to be
  // brought to the model before it leads again, or the model would jump back to it.
  EXPECT_NEAR(glm::distance(driver.body->transform().position(), driver.model->transform().position()), 0.0f,
              1e-5f);
  EXPECT_EQ(character().horizontalForward.y, 0.0f);
  // An interrupted walk had the body moving, so here it must also come to rest and the animator
  // return to Idle within a second.
  if (!whileEntering) {
    run(60);
    const glm::vec3 v = bodyPhysics().velocity();
    EXPECT_LT(std::hypot(v.x, v.z), 0.05f) << "it stands";
    EXPECT_TRUE(animator().isInState("Idle"));
  }
}

// Bool() supplies false and true, so the test runs once for each phase.
INSTANTIATE_TEST_SUITE_P(WalkAndEntering, Abandoning, ::testing::Bool());

TEST_F(CharacterWorld, GetOutCommandOnANonInterruptableObjectLeavesTheDriverSeated) {
  addGround();
  addCar(false);
  addDriver({-3.0f, 0.0f, -1.5f});
  ASSERT_GE(runUntil([&] { return static_cast<bool>(interaction().closestInteractiveObject); }, 1.0f), 0.0f);
  character().StartGoToInteraction(interaction().closestInteractiveObject.get());
  ASSERT_GE(runUntil([&] { return animator().isInState(character::kSteeringState); }, 8.0f), 0.0f);
  run(30);
  // The interrupt flag is already set here, yet interruptableObject() gives null. What keeps the
  // driver seated is therefore the object, not a command that came too early.
  ASSERT_TRUE(interaction().canGiveCommandInterrupt);
  EXPECT_EQ(interaction().interruptableObject(), nullptr);

  character().InterruptInteraction();
  // Three seconds give a wrongly started exit time to show itself in the animator state, the door
  // clip or the rig's parent.
  run(180);
  EXPECT_TRUE(animator().isInState(character::kSteeringState));
  EXPECT_TRUE(interaction().isInteracting);
  EXPECT_FALSE(car.door->isPlaying());
  EXPECT_FALSE(character().followPhysics);
  EXPECT_EQ(driver.rigRoot->transform().parent(), &car.startTrigger->transform());
}

TEST_F(CharacterWorld, GlideReachesItsTargetExactlyOnItsLastStepAndEndsTheFrameAfter) {
  auto& owner = world.createObject("owner").addComponent<CharacterInteraction>();
  platform::GameObject& mover = world.createObject("mover");
  platform::GameObject& target = world.createObject("target");
  target.transform().setPosition({1.0f, 2.0f, 3.0f});
  target.transform().setRotation(platform::quatFromEuler({10.0f, 120.0f, 0.0f}));
  // A frame runs before the first routine starts, so the first step, which is taken inside
  // startRoutine, already has a frame time to work with.
  run(1);

  const struct {
    // The share i grows by frame time over duration. For 0.04 s that is 0.0167 / 0.04 = 0.42 a
    // frame, so it passes 1 on the third step. For 0.5 s it is 1/30, and rounding may leave the
    // sum just short of 1 after 30 steps, hence the allowed 31.
    float duration;
    int stepsLow, stepsHigh;
  } cases[] = {
      {0.5f, 30, 31},  // the driver's glide: about 0.5 s
      {0.04f, 3, 3},   // i goes 0.42, 0.83, 1.25: the last step must not overshoot
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.duration);
    mover.transform().setPosition(glm::vec3(0.0f));
    mover.transform().setRotation(glm::quat(1, 0, 0, 0));
    // Each step covers the share i of the distance still left. With 0.04 s about 58 percent
    // remains after the first step, about 10 percent after the second and nothing after the third,
    // where i counts as 1.
    owner.startRoutine(owner.LerpCharacterLocation(mover.ref(), target.ref(), c.duration));
    std::vector<glm::vec3> steps{mover.transform().position()};
    EXPECT_GT(glm::length(steps.front()), 0.0f) << "the first step runs in the frame the routine starts";
    int frames = 0;
    // The limit of 120 frames stops a routine that never ends from hanging the test; the assertion
    // after the loop then reports it.
    while (world.routineCount() > 0 && frames < 120) {
      world.frame(kFrame);
      ++frames;
      steps.push_back(mover.transform().position());
    }
    ASSERT_EQ(world.routineCount(), 0u);
    // The last frame resumed the routine only to end it, so the final pose was written one frame earlier.
    ASSERT_GE(steps.size(), 2u);
    // The final entry repeats the pose before it. For 0.04 s the list holds three written poses
    // and one repeat, so last is 2 and the number of steps is last + 1 = 3.
    const std::size_t last = steps.size() - 2;
    EXPECT_GE(static_cast<int>(last) + 1, c.stepsLow);
    EXPECT_LE(static_cast<int>(last) + 1, c.stepsHigh);
    EXPECT_EQ(steps[last], target.transform().position()) << "exactly on the target";
    EXPECT_EQ(steps.back(), steps[last]);
    EXPECT_GT(glm::distance(steps[last - 1], glm::vec3(0.0f)), 0.0f);
    // Each step moves from where the object is by the growing share i, so the distance left shrinks.
    for (std::size_t k = 1; k <= last; ++k)
      EXPECT_LE(glm::distance(steps[k], target.transform().position()),
                glm::distance(steps[k - 1], target.transform().position()))
          << "step " << k;
    // A quaternion and its negative describe the same rotation, so the dot product is compared by
    // its absolute value.
    EXPECT_GT(std::abs(glm::dot(mover.transform().rotation(), target.transform().rotation())), 1.0f - 1e-6f);
  }
}
