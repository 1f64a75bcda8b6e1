/*
 * Checks two drag-driven orbit cameras, cameras::Newcamrotatetry and cameras::CameraRotate,
 * through one templated Rig that holds the world, the input and a target. Tests queue pointer,
 * wheel, key or touch input, run frames, and then compare two layers of state: the aimed values
 * (yaw, pitch, target distance), which change at once, and the actual pose, which eases after
 * them. Several tests run one frame first so that the camera has started before input arrives.
 * Idle frames matter as well, since enough of them in a row start an automatic turn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "cameras/CameraRotate.hpp"
#include "cameras/Newcamrotatetry.hpp"
#include "platform/input/Input.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/ColorPicker.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A world with input, a target "Display Car" at (0, 0, 10) (unless left out) and a camera of type T at
// the origin with the given yaw.
template <class T>
struct Rig {
  explicit Rig(float yaw = 0.0f, bool withTarget = true) {
    auto in = std::make_unique<platform::Input>();
    input = in.get();
    world.addSystem(std::move(in));
    platform::World::AwakeBatch batch(world);
    platform::GameObject& cameraObject = world.createObject("Display Camera");
    // The yaw is set before the camera component is added, and the target is assigned before the
    // batch closes, so both are in place when construction ends.
    cameraObject.transform().setEulerAngles({0.0f, yaw, 0.0f});
    camera = &cameraObject.addComponent<T>();
    if (withTarget) {
      target = &world.createObject("Display Car");
      target->transform().setPosition({0.0f, 0.0f, 10.0f});
      camera->targetObject = target->ref();
    }
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) world.frame(kFrame);
  }
  void movePointer(glm::vec2 pixels) {
    pointer += pixels;
    input->queuePointerMove(pointer);
  }
  float heading() const { return platform::headingOf(camera->transform().rotation()); }
  float distanceToTarget() const {
    return glm::distance(camera->transform().position(), target->transform().position());
  }

  platform::World world;
  platform::Input* input = nullptr;
  platform::GameObject* target = nullptr;
  T* camera = nullptr;
  glm::vec2 pointer{0.0f};
};

using PointerRig = Rig<cameras::Newcamrotatetry>;
using MenuRig = Rig<cameras::CameraRotate>;

TEST(DragOrbitCameraAngles, ClampAngleBringsOneTurnBackThenClamps) {
  struct Case {
    float angle, expected;
  };
  // One turn at most is taken off or added before clamping: -400 becomes -40, while -800 becomes
  // only -440 and is then clamped to -80.
  for (Case c : {Case{-400.0f, -40.0f}, Case{400.0f, 40.0f}, Case{-40.0f, -40.0f}, Case{100.0f, 80.0f},
                 Case{-100.0f, -80.0f}, Case{-800.0f, -80.0f}}) {
    SCOPED_TRACE(c.angle);
    EXPECT_FLOAT_EQ(cameras::DragOrbitCamera::ClampAngle(c.angle, -80.0f, 80.0f), c.expected);
  }
}

TEST(PointerCamera, StartsFromTheUnsignedAngleOfItsPoseAndOrbitsTheTarget) {
  // The same pose stored as either of its two quaternions turns the same way.
  for (float sign : {1.0f, -1.0f}) {
    SCOPED_TRACE(sign);
    PointerRig rig(-30.0f);
    // A quaternion and its negation describe the same rotation, so the sign must make no
    // difference to the angles or to the blend below.
    rig.camera->transform().setRotation(sign * rig.camera->transform().rotation());
    rig.run(1);
    EXPECT_NEAR(rig.camera->yaw(), 30.0f, 1e-3f);
    EXPECT_NEAR(rig.camera->pitch(), 0.0f, 1e-3f);
    // The first idle step eases 0.2 of the way from yaw -30 toward +30, blending the two rotations:
    // half-angles -15 and +15 blended 0.8 : 0.2 give a half-angle of atan(-0.6 tan 15).
    const float blended = 2.0f * glm::degrees(std::atan(-0.6f * std::tan(glm::radians(15.0f))));
    // The blend comes to about -18.27 degrees, and heading() reports it as 341.73. Interpolating
    // the angle itself would give -18, which this tolerance tells apart.
    EXPECT_NEAR(rig.heading(), 360.0f + blended, 1e-2f);
    EXPECT_FLOAT_EQ(rig.camera->distance(), 5.0f);
    const glm::vec3 fromTarget = rig.camera->transform().position() - rig.target->transform().position();
    EXPECT_NEAR(glm::length(fromTarget), 5.0f, 1e-3f);
    // The direction from target to camera is opposite to the camera's forward, which means the
    // camera looks straight at the target.
    EXPECT_NEAR(glm::dot(glm::normalize(fromTarget), rig.camera->transform().forward()), -1.0f, 1e-4f);
  }
}

TEST(PointerCamera, WithoutATargetItMakesOneAheadOfItself) {
  PointerRig rig(0.0f, false);
  rig.run(1);
  platform::GameObject* made = rig.world.find("Cam Target");
  ASSERT_NE(made, nullptr);
  // The camera sits at the origin facing +z, so the new target lies at its starting distance of 5.
  EXPECT_NEAR(made->transform().position().z, 5.0f, 1e-4f);
  EXPECT_EQ(rig.camera->targetObject.get(), made);
}

TEST(PointerCamera, DragTurnsWhileTheButtonIsHeldAndPitchStopsAtTheLimit) {
  PointerRig rig;
  rig.run(1);
  rig.input->queuePointerButton(0, true, rig.pointer);
  rig.movePointer({10.0f, 0.0f});  // "Mouse X" 1: 4 degrees
  rig.run(1);
  EXPECT_NEAR(rig.camera->yaw(), 4.0f, 1e-3f);
  for (int i = 0; i < 10; ++i) {
    rig.movePointer({0.0f, -100.0f});  // "Mouse Y" -10: 40 degrees down per frame
    rig.run(1);
  }
  // Two frames of 40 degrees already reach 80; the other eight push against the limit and must add
  // nothing.
  EXPECT_FLOAT_EQ(rig.camera->pitch(), 80.0f);
  EXPECT_EQ(rig.camera->idleCount(), 0.0f);
  // A held button without movement is still a drag: the idle count stays at 0.
  rig.run(60);
  EXPECT_EQ(rig.camera->idleCount(), 0.0f);
}

TEST(PointerCamera, TurningOnPastAFullCircleKeepsGoingTheShortWay) {
  PointerRig rig;
  rig.run(1);
  rig.input->queuePointerButton(0, true, rig.pointer);
  float before = rig.heading();
  for (int frame = 0; frame < 150; ++frame) {  // 4 degrees a frame, 600 in all
    rig.movePointer({10.0f, 0.0f});
    rig.run(1);
    // Folds the difference into -180 to 180, so a step from 359 to 3 counts as +4 and not -356. A
    // blend that took the long way round at some point of the circle would show up as a negative
    // step.
    const float turned = std::remainder(rig.heading() - before, 360.0f);
    ASSERT_GE(turned, -1e-3f) << "frame " << frame;
    ASSERT_LT(turned, 10.0f) << "frame " << frame;
    before = rig.heading();
  }
  EXPECT_NEAR(rig.camera->yaw(), 600.0f, 1e-2f);
}

TEST(PointerCamera, ZoomChordNeedsAllThreeInputsAndOtherwiseTheDragRotates) {
  struct Case {
    bool middle, alt, ctrl, rotates;
  };
  for (Case c : {Case{true, true, true, false}, Case{false, true, true, true}, Case{true, false, true, true},
                 Case{true, true, false, true}}) {
    SCOPED_TRACE(testing::Message() << "middle " << c.middle << " alt " << c.alt << " ctrl " << c.ctrl);
    // A fresh rig for each case, so that keys and buttons held in one do not carry over into the
    // next.
    PointerRig rig;
    rig.run(1);
    rig.input->queuePointerButton(0, true, rig.pointer);
    if (c.middle) rig.input->queuePointerButton(2, true, rig.pointer);
    if (c.alt) rig.input->queueKey("left alt", true);
    if (c.ctrl) rig.input->queueKey("left ctrl", true);
    // A diagonal move feeds both axes, so whichever action is chosen leaves a mark: 4 degrees of
    // yaw or a shorter target distance.
    rig.movePointer({10.0f, 10.0f});
    rig.run(1);
    if (c.rotates) {
      EXPECT_NEAR(rig.camera->yaw(), 4.0f, 1e-3f);
      EXPECT_FLOAT_EQ(rig.camera->targetDistance(), 5.0f);
    } else {
      EXPECT_FLOAT_EQ(rig.camera->yaw(), 0.0f);
      // "Mouse Y" 1 shortens the aim by 1 x 0.02 x 40 x 0.125 = 10 % of the distance.
      EXPECT_NEAR(rig.camera->targetDistance(), 4.5f, 1e-4f);
    }
  }
}

TEST(PointerCamera, ScrollZoomStaysWithinItsLimits) {
  PointerRig rig;
  struct Case {
    float notchesPerFrame, limit;
  };
  // Positive notches bring the camera closer. The second case starts from the 0.6 left by the
  // first and has to cross the whole range.
  for (Case c : {Case{20.0f, 0.6f}, Case{-20.0f, 20.0f}}) {
    SCOPED_TRACE(c.limit);
    for (int i = 0; i < 30; ++i) {
      rig.input->queueWheel(c.notchesPerFrame);
      rig.run(1);
    }
    EXPECT_FLOAT_EQ(rig.camera->targetDistance(), c.limit);
    // The limit applies to the aimed distance; the actual one eases toward it and needs these
    // frames. The automatic turn begins meanwhile, but circling does not change the distance.
    rig.run(200);
    EXPECT_NEAR(rig.distanceToTarget(), c.limit, 1e-3f);
  }
}

TEST(PointerCamera, AutoRotationStartsOnTheFiftyFirstIdleFrameAndSpeedsUp) {
  PointerRig rig;
  rig.run(50);
  EXPECT_FLOAT_EQ(rig.camera->yaw(), 0.0f);
  rig.run(1);
  EXPECT_GT(rig.camera->yaw(), 0.0f);
  EXPECT_GT(rig.camera->idleRamp(), 0.0f);
  const float early = rig.camera->yaw();
  rig.run(1);
  // The step is measured over one frame just after the start, when the ramp is barely above 0, to
  // compare with the full 0.2 degrees later.
  const float earlyStep = rig.camera->yaw() - early;
  rig.run(1000);  // the ramp is full by now: 0.2 degrees per frame
  EXPECT_FLOAT_EQ(rig.camera->idleRamp(), 1.0f);
  const float late = rig.camera->yaw();
  rig.run(1);
  EXPECT_NEAR(rig.camera->yaw() - late, 0.2f, 1e-3f);
  EXPECT_LT(earlyStep, 0.01f);

  // A drag starts the count and the ramp over.
  rig.input->queuePointerButton(0, true, rig.pointer);
  rig.run(1);
  EXPECT_EQ(rig.camera->idleCount(), 0.0f);
  EXPECT_EQ(rig.camera->idleRamp(), 0.0f);
}

TEST(PointerCamera, NoAutoRotationWhenSwitchedOff) {
  PointerRig rig;
  // Zero keeps even the ramp at 0 through 1000 idle frames, so there is no built-up speed.
  rig.camera->rotateOnOff = 0.0f;
  rig.run(1000);
  EXPECT_FLOAT_EQ(rig.camera->yaw(), 0.0f);
  EXPECT_NEAR(rig.heading(), 0.0f, 1e-3f);
  EXPECT_EQ(rig.camera->idleRamp(), 0.0f);
}

TEST(PointerCamera, EnablingAgainStartsOverFromTheCurrentPose) {
  PointerRig rig;
  // Zooming in first moves the target distance away from 5, otherwise its reset below could not be
  // seen.
  rig.input->queueWheel(5.0f);
  rig.run(10);
  ASSERT_LT(rig.camera->targetDistance(), 5.0f);
  rig.camera->setEnabled(false);
  rig.camera->transform().setEulerAngles({0.0f, -60.0f, 0.0f});
  rig.camera->setEnabled(true);
  // No frame runs after enabling, so the restart happens within setEnabled(). As at the first
  // start, the angle is unsigned: a yaw of -60 is read as 60.
  EXPECT_NEAR(rig.camera->yaw(), 60.0f, 1e-3f);
  EXPECT_FLOAT_EQ(rig.camera->targetDistance(), 5.0f);
  EXPECT_FLOAT_EQ(rig.camera->distance(), 5.0f);
}

TEST(MenuCamera, ATenPixelDragOfTheFirstTouchOrOfTheMouseTurnsFortyDegrees) {
  MenuRig rig;
  rig.input->queueTouch(0, platform::TouchPhase::Began, {400.0f, 300.0f});
  rig.run(1);
  rig.input->queueTouch(0, platform::TouchPhase::Moved, {410.0f, 300.0f});
  rig.run(1);
  EXPECT_NEAR(rig.camera->yaw(), 40.0f, 1e-3f);
  EXPECT_EQ(rig.camera->idleCount(), 0.0f);
  // Eased 0.1 of the way from 0 toward 40.
  EXPECT_NEAR(rig.heading(), 4.0f, 0.1f);

  // A mouse drag turns it as a finger does; a pointer that only moves does not.
  rig.input->queueTouch(0, platform::TouchPhase::Ended, {410.0f, 300.0f});
  rig.run(1);
  rig.movePointer({50.0f, 0.0f});
  rig.run(1);
  EXPECT_NEAR(rig.camera->yaw(), 40.0f, 1e-3f);
  // The frame that lifts the finger and the one with the loose pointer each add 0.02.
  EXPECT_NEAR(rig.camera->idleCount(), 0.04f, 1e-5f);
  rig.input->queuePointerButton(0, true, rig.pointer);
  // The press gets a frame of its own, so the 40 degrees that follow come only from the next 10
  // pixels and not from the 50 moved before it.
  rig.run(1);
  rig.movePointer({10.0f, 0.0f});
  rig.run(1);
  EXPECT_NEAR(rig.camera->yaw(), 80.0f, 1e-3f);
  EXPECT_EQ(rig.camera->idleCount(), 0.0f);
}

TEST(MenuCamera, AStillFingerCountsAsIdle) {
  MenuRig rig;
  rig.input->queueTouch(0, platform::TouchPhase::Began, {400.0f, 300.0f});
  // Unlike a held mouse button on the pointer camera, a finger that rests without moving does not
  // reset the idle count, so the automatic turn starts on frame 51 here too.
  rig.run(50);
  EXPECT_FLOAT_EQ(rig.camera->yaw(), 0.0f);
  rig.run(1);
  EXPECT_EQ(rig.input->touchCount(), 1);
  EXPECT_GT(rig.camera->yaw(), 0.0f);
}

TEST(MenuCamera, TheColourPickerFreezesEverythingUntilItHasClosed) {
  MenuRig rig;
  auto& picker = rig.world.createObject("Color Picker").addComponent<platform::ui::ColorPicker>();
  rig.camera->colorPicker = platform::Ref<platform::ui::ColorPicker>(
      std::static_pointer_cast<platform::ui::ColorPicker>(picker.shared_from_this()));
  rig.run(100);  // auto-rotating by now
  const float yaw = rig.camera->yaw();
  const float idle = rig.camera->idleCount();
  const glm::vec3 position = rig.camera->transform().position();
  const glm::quat rotation = rig.camera->transform().rotation();
  ASSERT_GT(yaw, 0.0f);

  picker.open();
  int frozenFrames = 0;
  // The bound of 60 keeps the test from hanging if the picker never closes. isClosed() is asked
  // before each frame, so the frame in which closing completes is still expected to be frozen.
  for (int i = 0; i < 60 && !picker.isClosed(); ++i) {
    if (i == 20) picker.cancel();  // the picker fades out for 0.2 s, and the camera waits for that too
    // Wheel and finger input arrive on every frozen frame; either would change the distance or the
    // yaw if the camera listened.
    rig.input->queueWheel(5.0f);
    rig.input->queueTouch(0, i == 0 ? platform::TouchPhase::Began : platform::TouchPhase::Moved,
                          {400.0f + static_cast<float>(10 * i), 300.0f});
    rig.run(1);
    ++frozenFrames;
    EXPECT_EQ(rig.camera->yaw(), yaw);
    EXPECT_EQ(rig.camera->idleCount(), idle);
    EXPECT_FLOAT_EQ(rig.camera->targetDistance(), 5.0f);
    EXPECT_EQ(rig.camera->transform().position(), position);
    EXPECT_EQ(rig.camera->transform().rotation(), rotation);
  }
  ASSERT_TRUE(picker.isClosed());
  EXPECT_GT(frozenFrames, 25);  // opening, open and closing

  rig.input->queueTouch(0, platform::TouchPhase::Ended, {700.0f, 300.0f});
  rig.run(1);
  // The count goes on from its frozen value by one idle step instead of restarting, so the
  // automatic turn resumes at once.
  EXPECT_NEAR(rig.camera->idleCount(), idle + 0.02f, 1e-4f);
  EXPECT_GT(rig.camera->yaw(), yaw);
}

}  // namespace
