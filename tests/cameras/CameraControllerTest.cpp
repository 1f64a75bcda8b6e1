/*
 * Checks cameras::CameraController by stepping a small world and reading the controller's state
 * and the transforms it moves. The OrbitCamera fixture builds the scene; a test then queues
 * pointer or touch input, or sets a field, calls run(), and compares angles, distances or
 * positions with values worked out from the frame time. Input is only queued until a frame runs,
 * so each run() has to follow the input it is meant to consume. Expected camera positions are
 * measured from pivot() along outward().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "cameras/CameraController.hpp"
#include "cameras/CameraOrbitCenterInfo.hpp"
#include "platform/input/Input.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/render/Camera.hpp"
#include "platform/scene/World.hpp"

namespace {

// The step is fixed, so a rate per second becomes a known amount per frame: 270 degrees per second
// is 4.5 degrees a frame.
constexpr float kFrame = 1.0f / 60.0f;

void expectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The orbit camera on "Main Camera" with its aim point and an orbit centre carrying the default
// framing, in a world with input and physics.
class OrbitCamera : public ::testing::Test {
 protected:
  OrbitCamera() {
    auto in = std::make_unique<platform::Input>();
    // The raw pointer is taken before the move because `in` is null afterwards; from then on the
    // world owns the input.
    input = in.get();
    world.addSystem(std::move(in));
    world.addSystem(std::make_unique<platform::PhysicsWorld>());
    // The batch stays open until the constructor ends, so the references given to the controller
    // below are set before it closes.
    platform::World::AwakeBatch batch(world);
    info = &world.createObject("Player Center").addComponent<cameras::CameraOrbitCenterInfo>();
    aim = &world.createObject("Camera Target");
    platform::GameObject& cameraObject = world.createObject("Main Camera");
    lens = &cameraObject.addComponent<platform::Camera>();
    orbit = &cameraObject.addComponent<cameras::CameraController>();
    orbit->currentOrbitCenter = platform::refOf(*info);
    orbit->cameraTarget = aim->ref();
  }

  void run(int frames) {
    for (int i = 0; i < frames; ++i) world.frame(kFrame);
  }
  // Moves the pointer by `pixels` during the next frame.
  void movePointer(glm::vec2 pixels) {
    // The queue takes absolute positions, so the sum is kept here; queuing `pixels` itself would
    // turn two equal moves into one move and a standstill.
    pointer += pixels;
    input->queuePointerMove(pointer);
  }
  // Pivot and unit direction toward the desired camera spot with the default offsets and no turn.
  static glm::vec3 pivot() { return {0.5f, 0.0f, 0.0f}; }
  // The desired spot is the pivot plus (-0.5, 0, -2.4), which is (0, 0, -2.4), about 2.45 from the
  // pivot.
  static glm::vec3 outward() { return glm::normalize(glm::vec3(-0.5f, 0.0f, -2.4f)); }
  glm::vec3 cameraPosition() const { return orbit->transform().position(); }

  // A thin wall whose near face, seen from the pivot along `outward()`, is `distance` away.
  platform::GameObject& wallBehind(float distance, int layer = 0) {
    platform::GameObject& wall = world.createObject("Wall");
    platform::BoxCollider::Definition d;
    d.size = {10.0f, 10.0f, 0.2f};
    wall.addComponent<platform::BoxCollider>(d);
    wall.setLayer(layer);
    // Half of the 0.2 thickness is added so that the near face, not the centre, lies at
    // `distance`: a wall for 1.5 is centred at 1.6. The turn toward the pivot then puts the thin
    // side across the line of sight.
    wall.transform().setPosition(pivot() + outward() * (distance + 0.1f));
    wall.transform().lookAt(pivot());
    return wall;
  }

  platform::World world;
  platform::Input* input = nullptr;
  cameras::CameraOrbitCenterInfo* info = nullptr;
  platform::GameObject* aim = nullptr;
  platform::Camera* lens = nullptr;
  cameras::CameraController* orbit = nullptr;
  glm::vec2 pointer{0.0f};
};

TEST_F(OrbitCamera, CreationMakesTheOrbitCentreAtTheOriginAndStartsAtDistanceThree) {
  // No frame has run yet, so the orbit centre and the starting distance must be there from
  // creation alone.
  platform::GameObject* center = world.find("Orbit Center");
  ASSERT_NE(center, nullptr);
  EXPECT_EQ(center, orbit->orbitCenterObject());
  EXPECT_EQ(center->transform().parent(), nullptr);
  expectNear(center->transform().position(), glm::vec3(0.0f));
  EXPECT_FLOAT_EQ(orbit->cameraDistance(), 3.0f);
}

TEST_F(OrbitCamera, PointerTurnsTheViewWithTheAxisHeldToOneAndPitchHeldToItsLimits) {
  // 100 pixels read as axis 10, which counts as full deflection: 270 degrees per second.
  movePointer({100.0f, 0.0f});
  run(1);
  EXPECT_NEAR(orbit->angleH, 270.0f * kFrame, 1e-4f);
  EXPECT_NEAR(orbit->heading(), 270.0f * kFrame, 1e-3f);
  expectNear(orbit->facing(), platform::quatFromEuler({0.0f, orbit->angleH, 0.0f}) * glm::vec3(0, 0, 1));

  struct Case {
    float pixelsPerFrame;
    float limit;
  };
  // The second case starts from the +89 that the first one left, so it has 178 degrees to cover;
  // at 4.5 a frame that takes 39.6 frames, and 40 are just enough.
  for (Case c : {Case{50.0f, 89.0f}, Case{-50.0f, -89.0f}}) {
    SCOPED_TRACE(c.limit);
    for (int i = 0; i < 40; ++i) {  // 40 frames at 4.5 degrees run well past the limit
      movePointer({0.0f, c.pixelsPerFrame});
      run(1);
    }
    EXPECT_EQ(orbit->angleV, c.limit);
  }
}

TEST_F(OrbitCamera, AFingerTurnsTheViewAsThePointerDoes) {
  input->queueTouch(0, platform::TouchPhase::Began, {400.0f, 300.0f});
  run(1);
  EXPECT_EQ(orbit->angleH, 0.0f) << "a finger that only lands turns nothing";
  // 5 pixels read as the axis at 0.5: half of 270 degrees per second.
  input->queueTouch(0, platform::TouchPhase::Moved, {405.0f, 300.0f});
  run(1);
  EXPECT_NEAR(orbit->angleH, 135.0f * kFrame, 1e-4f);
  input->queueTouch(0, platform::TouchPhase::Moved, {405.0f, 320.0f});
  run(1);
  EXPECT_NEAR(orbit->angleV, 270.0f * kFrame, 1e-3f) << "up is positive, held to one";
}

TEST_F(OrbitCamera, DistanceEasesOutWhenFreeAndSnapsInFrontOfAWall) {
  const float free = std::sqrt(0.5f * 0.5f + 2.4f * 2.4f);  // about 2.45
  run(1);
  // Each frame closes 5/60 of the gap, so the first one gives 3 + (2.452 - 3) / 12, about 2.954.
  EXPECT_NEAR(orbit->cameraDistance(), 3.0f + (free - 3.0f) * kFrame * 5.0f, 1e-4f);
  run(180);
  EXPECT_NEAR(orbit->cameraDistance(), free, 1e-3f);
  expectNear(cameraPosition(), pivot() + outward() * orbit->cameraDistance(), 1e-3f);

  wallBehind(1.5f);
  run(1);
  // One frame has to be enough: easing at the free rate would leave the camera near 2.35, still
  // beyond the wall at 1.5.
  EXPECT_NEAR(orbit->cameraDistance(), 1.2f, 1e-3f);
  expectNear(cameraPosition(), pivot() + outward() * 1.2f, 1e-3f);
}

TEST_F(OrbitCamera, AWallOnALayerOutsideTheMaskDoesNotBlock) {
  // Keeps every layer but 8, so the wall that would otherwise hold the camera at 1.2 is ignored
  // and the free distance is reached.
  orbit->mask = ~platform::layerBit(8);
  wallBehind(1.5f, 8);
  run(180);
  EXPECT_NEAR(orbit->cameraDistance(), std::sqrt(0.5f * 0.5f + 2.4f * 2.4f), 1e-3f);
}

TEST_F(OrbitCamera, AimPointFollowsTheSpotTheCameraLooksAt) {
  // Nothing ahead and the aim point close by: 5 units ahead.
  run(1);
  glm::vec3 ahead = aim->transform().position() - cameraPosition();
  EXPECT_NEAR(glm::length(ahead), 5.0f, 1e-3f);
  expectNear(glm::normalize(ahead), orbit->facing());

  // Nothing ahead and the aim point further away than 5: it keeps its distance.
  aim->transform().setPosition(cameraPosition() + glm::vec3(0.0f, 0.0f, 8.0f));
  run(1);
  // The camera still eases by about 0.04 during this frame, so the distance is only bounded from
  // below.
  EXPECT_GT(glm::distance(aim->transform().position(), cameraPosition()), 7.9f);

  // A surface ahead: just behind it.
  platform::GameObject& block = world.createObject("Block");
  platform::BoxCollider::Definition d;
  d.size = {20.0f, 20.0f, 1.0f};
  block.addComponent<platform::BoxCollider>(d);
  block.transform().setPosition({0.0f, 0.0f, 4.5f});  // near face at z = 4
  run(1);
  // The aim point lands 0.05 past the face at z = 4. The view still runs straight along +z, so the
  // camera's own position does not enter the result.
  EXPECT_NEAR(aim->transform().position().z, 4.05f, 1e-3f);
}

TEST_F(OrbitCamera, ZoomEasesViewAndOffsetAndSlowsTheTurn) {
  run(1);
  orbit->isZoom = true;
  const glm::vec3 offsetBefore = orbit->cameraOffset();
  run(1);
  // About 0.133 of the gap per frame: the field of view goes from 60 to 54.67 in the first one.
  const float ease = kFrame * 8.0f;
  EXPECT_NEAR(lens->fieldOfView, 60.0f + (20.0f - 60.0f) * ease, 1e-3f);
  expectNear(orbit->cameraOffset(), offsetBefore + (orbit->zoomOffset - offsetBefore) * ease);

  run(300);
  EXPECT_NEAR(lens->fieldOfView, 20.0f, 1e-3f);
  expectNear(orbit->cameraOffset(), orbit->zoomOffset, 1e-3f);
  const float before = orbit->angleH;
  movePointer({10.0f, 0.0f});
  run(1);
  // Ten pixels are a full axis of 1, and zooming cuts the rate to a third: 90 degrees per second,
  // or 1.5 degrees in this frame.
  EXPECT_NEAR(orbit->angleH - before, 270.0f / 3.0f * kFrame, 1e-3f);
}

TEST_F(OrbitCamera, APausedFrameChangesNeitherAnglesNorPose) {
  run(10);
  const glm::vec3 position = cameraPosition();
  const glm::quat rotation = orbit->transform().rotation();
  const float distance = orbit->cameraDistance();
  world.setTimeScale(0.0f);
  // Forty pixels would be full deflection on both axes, so the exact comparisons below would show
  // even one frame's worth of turning.
  movePointer({40.0f, 40.0f});
  run(1);
  EXPECT_EQ(orbit->angleH, 0.0f);
  EXPECT_EQ(orbit->angleV, 0.0f);
  EXPECT_EQ(cameraPosition(), position);
  EXPECT_EQ(orbit->transform().rotation(), rotation);
  EXPECT_EQ(orbit->cameraDistance(), distance);
}

TEST_F(OrbitCamera, ChangingTheOrbitCentreGlidesTheFramingOverOneAndAHalfSeconds) {
  platform::GameObject& seat = world.createObject("Seat Center");
  auto& seatInfo = seat.addComponent<cameras::CameraOrbitCenterInfo>();
  seatInfo.closeOffset = {0.0f, 1.0f, 0.0f};
  seatInfo.zoomOffset = {0.2f, 0.5f, -1.5f};
  seatInfo.normalOffset = {0.0f, 0.4f, -4.0f};
  orbit->orbitCenterObject()->transform().setLocalPosition({3.0f, 0.0f, 0.0f});

  orbit->ChangeOrbitCenter(&seatInfo);
  run(45);  // half way: moved, but not there yet
  // The bounds are strict but wide, so the shape of the glide is left open.
  EXPECT_GT(orbit->normalOffset.y, 0.0f);
  EXPECT_LT(orbit->normalOffset.y, 0.4f);
  EXPECT_GT(orbit->orbitCenterObject()->transform().localPosition().x, 0.0f);
  EXPECT_LT(orbit->orbitCenterObject()->transform().localPosition().x, 3.0f);

  // Now 95 frames, or 1.58 seconds, have passed. The glide is over and must have landed exactly on
  // its end values, not merely close to them.
  run(50);
  EXPECT_EQ(orbit->closeOffset, seatInfo.closeOffset);
  EXPECT_EQ(orbit->zoomOffset, seatInfo.zoomOffset);
  EXPECT_EQ(orbit->normalOffset, seatInfo.normalOffset);
  EXPECT_EQ(orbit->orbitCenterObject()->transform().localPosition(), glm::vec3(0.0f));
  // The call moves the offsets and the orbit centre object but leaves this reference on the first
  // info.
  EXPECT_EQ(orbit->currentOrbitCenter.get(), info);
}

}  // namespace
