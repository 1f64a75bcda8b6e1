/*
 * Checks how cameras::CarAroundControl swings a follow camera to a view from above while the shell
 * around the car touches solid posts, and how its button and stored setting switch that off. A
 * test calls build(), after writing the stored value if it needs one, then places the car with
 * carAt() and lets run() advance the world so that contacts begin and end. The outcome is read
 * from the camera's angles, the contact count, the label's colour and the stored value.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "cameras/CarAroundControl.hpp"
#include "game/StoredKeys.hpp"
#include "platform/core/Log.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Widgets.hpp"
#include "platform/vehicle/FollowCamera.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

platform::BoxCollider::Definition box(const glm::vec3& size, bool trigger = false) {
  platform::BoxCollider::Definition d;
  d.size = size;
  // Raises the box by half its height so that its base sits at the object's origin.
  d.center = {0.0f, size.y * 0.5f, 0.0f};
  d.isTrigger = trigger;
  return d;
}

// A car that the test moves by hand, the follow camera, the shell riding with the car, the button's
// label, and posts to touch at x = 10 and x = 13 (the shell is 2.8 m wide).
class AroundCar : public ::testing::Test {
 protected:
  AroundCar() { world.addSystem(std::make_unique<platform::PhysicsWorld>()); }

  // Kept apart from the constructor so that a test can store a setting before the control is
  // created.
  void build() {
    platform::World::AwakeBatch batch(world);
    car = &world.createObject("PlayerCar");
    camera = &world.createObject("Main Camera").addComponent<platform::vehicle::FollowCamera>();
    camera->setTarget(car);
    // The shell's half width of 1.4 plus a post's 0.2 gives contact within 1.6 of a post: x from
    // 8.4 to 11.6 for A and from 11.4 to 14.6 for B. Both touch only between 11.4 and 11.6.
    for (float x : {10.0f, 13.0f}) {
      platform::GameObject& post = world.createObject(x < 12.0f ? "PostA" : "PostB");
      post.transform().setPosition({x, 0.0f, 0.0f});
      post.addComponent<platform::BoxCollider>(box({0.4f, 1.0f, 0.4f}));
    }
    platform::GameObject& zone = world.createObject("SomeTrigger");
    zone.transform().setPosition({-10.0f, 0.0f, 0.0f});
    zone.addComponent<platform::BoxCollider>(box({2.0f, 2.0f, 2.0f}, true));
    label = &world.createObject("ButtonAutoTopCamLabel").addComponent<platform::ui::Label>();
    // Set before the control is added, because the tests expect this same colour back when grey is
    // lifted.
    label->color = {0.55f, 0.9f, 1.0f, 1.0f};

    platform::GameObject& shell = world.createObject("CarAroundShell");
    platform::Rigidbody::Definition body;
    body.isKinematic = true;
    shell.addComponent<platform::Rigidbody>(body);
    shell.addComponent<platform::BoxCollider>(box({2.8f, 1.4f, 5.0f}, true));
    control = &shell.addComponent<cameras::CarAroundControl>();
    control->textAutoTopCam = platform::Ref<platform::ui::Label>(
        std::static_pointer_cast<platform::ui::Label>(label->shared_from_this()));
  }
  void carAt(float x) { car->transform().setPosition({x, 0.0f, 0.0f}); }
  void run(float seconds) {
    // The slack keeps rounding in the summed time from adding a frame: 0.05 seconds is meant to be
    // 3 frames, not 4.
    for (float t = 0.0f; t < seconds - 1e-4f; t += kFrame) world.frame(kFrame);
  }

  platform::World world;
  platform::GameObject* car = nullptr;
  platform::vehicle::FollowCamera* camera = nullptr;
  platform::ui::Label* label = nullptr;
  cameras::CarAroundControl* control = nullptr;
};

}  // namespace

TEST_F(AroundCar, AContactTiltsTheCameraDownAndTheReturnWaitsUntilSixTenthsAfterTheLastContactEnds) {
  build();
  run(0.1f);
  EXPECT_FLOAT_EQ(camera->verticalOrbitAngle(), 35.0f);
  // Capturing starts just before the contact, and a count of 1 after three frames means one entry
  // per contact, not one per frame.
  platform::log::Capture log;
  carAt(8.9f);  // touches post A
  run(0.05f);
  EXPECT_FLOAT_EQ(camera->verticalOrbitAngle(), 90.0f);
  EXPECT_EQ(log.count("PostA"), 1) << "the contact's object is logged";

  // Two overlapping contacts: the top view holds until both have ended.
  carAt(11.5f);  // touches both posts
  run(0.05f);
  EXPECT_EQ(control->contacts(), 2);
  carAt(12.0f);  // only post B now
  run(1.0f);
  EXPECT_FLOAT_EQ(camera->verticalOrbitAngle(), 90.0f);
  // Changed by hand during the top view, so that the 5 expected at the end proves the return
  // writes this angle too.
  camera->setLowestVerticalOrbitAngle(20.0f);
  carAt(20.0f);
  run(0.05f);
  EXPECT_EQ(control->contacts(), 0);
  // At most 0.55 seconds have passed since the car left, short of the 0.6 wait; the next 0.1 takes
  // it past.
  run(0.5f);
  EXPECT_FLOAT_EQ(camera->verticalOrbitAngle(), 90.0f);
  run(0.1f);
  EXPECT_FLOAT_EQ(camera->verticalOrbitAngle(), 35.0f);
  EXPECT_FLOAT_EQ(camera->lowestVerticalOrbitAngle(), 5.0f);
}

TEST_F(AroundCar, ANewContactDuringTheWaitKeepsTheTopView) {
  build();
  carAt(8.9f);
  run(0.05f);
  carAt(20.0f);
  run(0.3f);
  carAt(8.9f);
  // This ends 0.8 seconds after the first contact was left, so a return still pending from it
  // would have fired by now.
  run(0.5f);
  EXPECT_FLOAT_EQ(camera->verticalOrbitAngle(), 90.0f);
  EXPECT_EQ(control->contacts(), 1);
}

TEST_F(AroundCar, OnlySolidObstaclesInTheFollowModeCount) {
  build();
  carAt(-10.0f);  // inside a trigger: not an obstacle
  run(0.1f);
  EXPECT_FLOAT_EQ(camera->verticalOrbitAngle(), 35.0f);
  EXPECT_EQ(control->contacts(), 0);
  camera->setCameraMode(platform::vehicle::FollowCamera::kFixed);
  carAt(8.9f);
  run(0.1f);
  EXPECT_FLOAT_EQ(camera->verticalOrbitAngle(), 35.0f) << "another camera mode is left alone";
  EXPECT_EQ(control->contacts(), 1);
}

TEST_F(AroundCar, StoredOffGreysTheLabelAndContactsNeverTilt) {
  // The stored value is inverted: 1 means off and 0 means on. It has to be written before build()
  // for the control to start switched off.
  game::write(world, game::kAutoTopCamera, 1);
  build();
  run(0.05f);
  EXPECT_FALSE(control->isOn());
  EXPECT_EQ(label->color, cameras::CarAroundControl::kGrey);
  carAt(8.9f);
  run(0.1f);
  EXPECT_FLOAT_EQ(camera->verticalOrbitAngle(), 35.0f);
  EXPECT_EQ(control->contacts(), 1) << "contacts are still counted";

  control->ButtonAutoTopCam();
  EXPECT_TRUE(control->isOn());
  // The control started out grey, yet the label's own colour comes back, so it must not be lost
  // when greying at the start.
  EXPECT_EQ(label->color, glm::vec4(0.55f, 0.9f, 1.0f, 1.0f));
  EXPECT_EQ(game::read(world, game::kAutoTopCamera), 0);
}

TEST_F(AroundCar, SwitchingOffRestoresTheNormalViewAtOnceAndStoresIt) {
  build();
  carAt(8.9f);
  run(0.05f);
  ASSERT_FLOAT_EQ(camera->verticalOrbitAngle(), 90.0f);
  control->ButtonAutoTopCam();
  // No frame runs between the button and this check, and the post is still touched: switching off
  // neither waits 0.6 seconds nor needs the contact to end.
  EXPECT_FLOAT_EQ(camera->verticalOrbitAngle(), 35.0f);
  EXPECT_FLOAT_EQ(camera->lowestVerticalOrbitAngle(), 5.0f);
  EXPECT_EQ(label->color, cameras::CarAroundControl::kGrey);
  EXPECT_EQ(game::read(world, game::kAutoTopCamera), 1);
  control->ButtonAutoTopCam();
  EXPECT_EQ(label->color, glm::vec4(0.55f, 0.9f, 1.0f, 1.0f));
  EXPECT_EQ(game::read(world, game::kAutoTopCamera), 0);
}
