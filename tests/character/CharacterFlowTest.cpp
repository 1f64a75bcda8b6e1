#include <gtest/gtest.h>

#include "CharacterFixture.hpp"
#include "character/DriverAnimator.hpp"
#include "platform/core/SameBits.hpp"

using namespace character_test;

TEST_F(CharacterWorld, DriverWalksToTheDoorGetsInSitsAndGetsOutAgain) {
  addGround();
  addCar();
  platform::GameObject& start = *car.startTrigger;
  // The rig root waits on the door pose, as the game scene sets it up.
  addDriver({-3.0f, 0.0f, -1.5f}, 0.0f,
            platform::LocalPose{start.transform().position(), start.transform().rotation()});

  // Standing in the zone makes the car available.
  ASSERT_GE(runUntil([&] { return static_cast<bool>(interaction().closestInteractiveObject); }, 1.0f), 0.0f);
  EXPECT_EQ(interaction().closestInteractiveObject.get(), car.interactive);

  character().StartGoToInteraction(interaction().closestInteractiveObject.get());
  EXPECT_FALSE(character().canControl) << "the automatic walk begins";
  EXPECT_EQ(character().moveTarget->transform().position(), start.transform().position());
  EXPECT_TRUE(interaction().availableInteractiveObjects.empty());

  // It walks there by root motion, at a walking pace.
  float fastest = 0.0f;
  const float walked = runUntil(
      [&] {
        const glm::vec3 v = bodyPhysics().velocity();
        fastest = std::max(fastest, glm::length(glm::vec2(v.x, v.z)));
        return !character().followPhysics;
      },
      6.0f);
  ASSERT_GE(walked, 0.0f) << "the start trigger is reached";
  EXPECT_NEAR(fastest, character::kWalkSpeed, 0.15f);
  EXPECT_TRUE(interaction().lerpCharacterLocationSetFromTrigger);
  EXPECT_TRUE(interaction().availableInteractiveObjects.empty())
      << "zones are not collected while interacting";
  EXPECT_EQ(driver.rigRoot->transform().parent(), &start.transform()) << "the rig rides on the car";
  EXPECT_TRUE(bodyPhysics().isKinematic());
  EXPECT_TRUE(driver.body->getComponent<platform::Collider>()->isTrigger());
  EXPECT_NEAR(glm::distance(driver.body->transform().position(), start.transform().position()), 0.0f, 1e-4f);
  EXPECT_TRUE(car.door->isPlaying("DoorIn"));

  // The model glides onto the door pose within the glide time.
  run(31);
  EXPECT_NEAR(glm::distance(driver.model->transform().position(), start.transform().position()), 0.0f, 0.02f);

  const float entering = runUntil([&] { return animator().isInState(character::kSteeringState); }, 5.0f);
  ASSERT_GE(entering, 0.0f) << "the animator reaches Steering";
  EXPECT_LT(walked + entering, 8.0f);
  EXPECT_TRUE(interaction().canGiveCommandInterrupt) << "seated";
  EXPECT_FALSE(interaction().isGoingToInteraction);
  EXPECT_EQ(interaction().interruptableObject(), car.interactive);
  // In the seat: a step into the car from the door, facing the car's front.
  const glm::vec3 seat = car.car->transform().inverseTransformPoint(driver.model->transform().position());
  EXPECT_NEAR(seat.x, character::kDriverDoorStartPosition.x + character::kSeatStep, 0.05f);
  EXPECT_GT(glm::dot(driver.model->transform().forward(), car.car->transform().forward()), 0.99f);

  // What the level controller does then: the rig root to the driver position, here (0, 0, 0).
  const glm::vec3 seated = driver.model->transform().position();
  driver.rigRoot->transform().setLocalPosition(glm::vec3(0.0f));
  EXPECT_NEAR(glm::distance(driver.model->transform().position(), seated), 0.0f, 1e-4f)
      << "still in the seat";

  // The wheel turns the arms, as a draw shows them (the limbs are posed for drawing only).
  platform::Transform& arm =
      driver.model->transform().findDescendant("upperArmLeft")->gameObject().transform();
  auto drawnArm = [&] {
    world.prepareDraw();  // as a window does before it draws
    return arm.localRotation();
  };
  character().steering = -1.0f;
  run(60);
  const glm::quat left = drawnArm();
  character().steering = 1.0f;
  run(60);
  EXPECT_LT(std::abs(glm::dot(left, drawnArm())), 0.99f);
  // The seated clips have no root motion: the model keeps its seat to the last bit.
  const platform::Transform& model = driver.model->transform();
  const glm::vec3 seatPosition = model.localPosition();
  const glm::quat seatRotation = model.localRotation();
  run(30);
  EXPECT_TRUE(platform::sameBits(model.localPosition(), seatPosition));
  EXPECT_TRUE(platform::sameBits(model.localRotation(), seatRotation));

  // Getting out hands control back beside the car.
  character().InterruptInteraction();
  EXPECT_TRUE(car.door->isPlaying("DoorOut"));
  const float out = runUntil([&] { return !interaction().isInteracting; }, 4.0f);
  ASSERT_GE(out, 0.0f);
  EXPECT_TRUE(character().canControl);
  EXPECT_TRUE(character().followPhysics);
  EXPECT_FALSE(bodyPhysics().isKinematic());
  EXPECT_FALSE(driver.body->getComponent<platform::Collider>()->isTrigger());
  EXPECT_EQ(driver.rigRoot->transform().parent(), nullptr);
  EXPECT_TRUE(interaction().canGiveCommandStart);
  run(60);
  EXPECT_TRUE(animator().isInState("Idle"));
  const glm::vec3 beside = car.car->transform().inverseTransformPoint(driver.body->transform().position());
  EXPECT_NEAR(beside.x, character::kDriverDoorStartPosition.x, 0.1f)
      << "back on the door pose, outside the car";
  EXPECT_NEAR(beside.y, 0.0f, 0.05f) << "standing on the ground";
  EXPECT_GT(glm::dot(driver.body->transform().forward(), -car.car->transform().right()), 0.99f)
      << "facing away";
}
