// The driver's aids in a whole level, headless, on the hand-made layouts of tests/flows/assets (the bay
// 14 m straight ahead of the start, a barrier across the lane 5 m behind the start).
#include <gtest/gtest.h>

#include <vector>

#include "FlowWorld.hpp"
#include "game/ParkingRule.hpp"
#include "level/DrivingAids.hpp"
#include "platform/input/Input.hpp"
#include "platform/os/Os.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/render/Camera.hpp"
#include "platform/scene/Dump.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Widgets.hpp"
#include "platform/vehicle/FollowCamera.hpp"

using namespace flowtest;
using platform::vehicle::CarInputs;

namespace {

// The description of the first component of this kind in a dump of the world.
nlohmann::json described(const platform::World& world, std::string_view kind) {
  // Each call dumps the whole world again, so the result is a snapshot of that moment: call it
  // anew after running more frames.
  const nlohmann::json dump = platform::dumpScene(world);
  for (const auto& o : dump["objects"])
    if (o.contains("components") && o["components"].contains(kind)) return o["components"][std::string(kind)];
  // nullptr becomes a JSON null, so a missing component fails a check such as is_object() instead
  // of passing for an empty description.
  return nullptr;
}

}  // namespace

// Adds nothing to FlowWorld; it only gives these tests a suite name of their own.
class AidsFlow : public FlowWorld {};

TEST_F(AidsFlow, TheAidShowsTheParkingRulesInputsAsTheCarMoves) {
  play(0);
  runUntilDriving();
  // Drive part of the way with a little steering, so that every input differs from zero.
  drive([] { return CarInputs{.steer = 0.3f, .gas = 0.4f}; }, [] { return false; }, 2.0f);
  world.frame(kFrame);
  const nlohmann::json aid = described(world, "ParkingAid");
  ASSERT_TRUE(aid.is_object());
  EXPECT_TRUE(aid["bay"].get<bool>());

  const auto& carT = object("PlayerCar").transform();
  const auto& bayT = object("Area_Finish").transform();
  const float carHeading = platform::headingOf(carT.rotation());
  const float bayHeading = platform::headingOf(bayT.rotation());
  // The expected value is worked out from the live transforms with the game's own rule, so the aid
  // cannot drift away from what the parking rule judges.
  EXPECT_NEAR(aid["axisDifference"].get<float>(), game::axisDifference(carHeading, bayHeading), 1e-3f);
  // Without this, a car still parallel to the bay would satisfy the comparison above with zero on
  // both sides.
  EXPECT_GT(aid["axisDifference"].get<float>(), 1.0f) << "the steering turned the car";
  // Car minus bay along the world axes, not the bay's own; the sign counts too.
  EXPECT_NEAR(aid["offsetX"].get<float>(), carT.position().x - bayT.position().x, 0.05f);
  EXPECT_NEAR(aid["offsetZ"].get<float>(), carT.position().z - bayT.position().z, 0.05f);
  EXPECT_NEAR(aid["speedKmh"].get<float>(), car().speedKmh(), 0.5f);
  EXPECT_GT(aid["speedKmh"].get<float>(), 1.0f);
  EXPECT_EQ(aid["slow"].get<bool>(), false);
  // Either answer will do here, as long as the aid and the rule agree.
  EXPECT_EQ(aid["centred"].get<bool>(), game::isCentred(carT.position(), bayT.position()));
  // The rows say it in words, with the values.
  const auto& slowRow = *object("AidSlow").getComponent<platform::ui::Label>();
  EXPECT_NE(slowRow.text.find("km/h"), std::string::npos) << slowRow.text;
  // rfind with position 0 can match only at the very start, so a "--" later in the text does not
  // count.
  EXPECT_EQ(slowRow.text.rfind("--", 0), 0u) << "not slow yet: " << slowRow.text;
}

TEST_F(AidsFlow, HoldingTheBrakeAtRestShowsRLightsTheReversingLightsAndTheCameraLooksBack) {
  play(0);
  runUntilDriving();
  auto& follow = *object("Main Camera").getComponent<platform::vehicle::FollowCamera>();
  EXPECT_EQ(described(world, "GearDisplay")["gear"], "D");
  EXPECT_FALSE(shown("ReversingLights"));
  EXPECT_FALSE(follow.lookBack());

  // The stop condition is never true, so the pedal is held for the full half second. The same
  // brake pedal that stops the car engages reverse once it is at rest.
  drive([] { return CarInputs{.brake = 1.0f}; }, [] { return false; }, 0.5f);
  world.frame(kFrame);
  EXPECT_EQ(described(world, "GearDisplay")["gear"], "R");
  EXPECT_EQ(object("GearLabel").getComponent<platform::ui::Label>()->text, "R");
  EXPECT_TRUE(shown("ReversingLights"));
  EXPECT_TRUE(follow.lookBack());
  // Backing away, the camera ends up ahead of the car looking back over it.
  drive([] { return CarInputs{.brake = 0.2f}; }, [] { return false; }, 1.2f);
  ASSERT_FALSE(game::StaticVariables::crashed) << "short of the barrier behind";
  const glm::vec3 carAt = object("PlayerCar").transform().position();
  const glm::vec3 cameraAt = object("Main Camera").transform().position();
  EXPECT_GT(cameraAt.z, carAt.z + 2.0f) << "the car faces +z, so ahead is +z";

  // Gas brakes the reversing car; held at rest it engages drive again.
  const auto forward =
      drive([] { return CarInputs{.gas = 0.5f}; },
            [&] { return car().direction() == platform::vehicle::CarController::Direction::Drive; }, 6.0f);
  // True only if Drive was engaged before the six seconds ran out; the speed in the message tells
  // how far the braking got.
  ASSERT_TRUE(forward) << car().speedKmh();
  world.frame(kFrame);
  EXPECT_EQ(described(world, "GearDisplay")["gear"], "D");
  EXPECT_FALSE(shown("ReversingLights"));
}

TEST_F(AidsFlow, TheSensorsBeepFasterAsTheCarBacksTowardTheBarrier) {
  play(0);
  runUntilDriving();
  EXPECT_FLOAT_EQ(described(world, "ParkingSensors")["beepInterval"].get<float>(), 0.0f)
      << "nothing within range at the start";
  std::vector<float> intervals;
  drive([] { return CarInputs{.brake = 0.25f}; },
        [&] {
          // The stop condition doubles as the sampler: it reads the sensors each time it is asked
          // and ends the drive once the barrier is close.
          const auto s = described(world, "ParkingSensors");
          const float interval = s["beepInterval"].get<float>();
          // An interval of 0 means silence. Kept in the list, a leading 0 followed by the first
          // real interval would look like the beeps slowing down.
          if (interval > 0.0f) intervals.push_back(interval);
          // A negative distance means nothing is in range; without the first half, -1 would pass
          // as closer than 0.4 m and end the drive at once.
          return s["nearest"].get<float>() >= 0.0f && s["nearest"].get<float>() < 0.4f;
        },
        15.0f);
  // Must stop the test when it fails, since front() and back() below need a list that is not
  // empty.
  ASSERT_GT(intervals.size(), 10u) << "the barrier came within range";
  EXPECT_FALSE(game::StaticVariables::crashed) << "stopped before touching it";
  for (std::size_t i = 1; i < intervals.size(); ++i)
    EXPECT_LE(intervals[i], intervals[i - 1] + 1e-4f) << "at sample " << i;
  // A constant interval would pass the loop above, so the beeps must also have become at least
  // twice as fast.
  EXPECT_LT(intervals.back(), intervals.front() * 0.5f);
  EXPECT_GT(described(world, "ParkingSensors")["beeps"].get<int>(), 0);
  EXPECT_NE(object("SensorLabel").getComponent<platform::ui::Label>()->text.find(" m"), std::string::npos);
}

TEST_F(AidsFlow, TheStoredSettingSilencesTheSensorsAndTheGuideArrowPointsToTheBay) {
  // Stored before the level starts, so that the setting is already in place when the sensors come
  // up.
  world.service<platform::Prefs>().setInt(std::string(level::kParkingSensorSound.name), 0);
  play(0);
  runUntilDriving();
  EXPECT_FALSE(described(world, "ParkingSensors")["sound"].get<bool>());
  // The bay lies 14 m straight ahead: the arrow is on the ground ahead of the car, pointing along +z.
  const auto guide = described(world, "BayGuide");
  EXPECT_NEAR(guide["distance"].get<float>(), 14.0f, 0.3f);
  EXPECT_TRUE(shown("BayGuideArrow"));
  const auto& arrow = object("BayGuideArrow").transform();
  // The world z is compared with kAhead without subtracting the car's position, so moving the
  // start along z in the layout would upset this check.
  EXPECT_NEAR(arrow.position().z, level::BayGuide::kAhead, 0.3f);
  EXPECT_NEAR(platform::headingOf(arrow.rotation()), 0.0f, 1.0f);
  EXPECT_EQ(object("BayGuideLabel").getComponent<platform::ui::Label>()->text, "BAY 14 m");
}

TEST(ParkingSensorsTest, TheBeepIntervalShortensWithDistanceAndStopsOutOfRange) {
  using S = level::ParkingSensors;
  EXPECT_EQ(S::beepInterval(-1.0f), 0.0f);
  EXPECT_EQ(S::beepInterval(S::kRange + 0.01f), 0.0f);
  // The range limit itself still beeps, at the slowest rate; silence begins just beyond it.
  EXPECT_FLOAT_EQ(S::beepInterval(S::kRange), S::kSlowestBeep);
  EXPECT_FLOAT_EQ(S::beepInterval(0.1f), S::kFastestBeep);
  EXPECT_LT(S::beepInterval(1.0f), S::beepInterval(2.0f));
}

TEST_F(AidsFlow, APhoneHeldUprightGetsThePortraitLayoutAndAWiderView) {
  play(0);
  world.frame(kFrame);
  auto& camera = *object("Main Camera").getComponent<platform::Camera>();
  // Copied by value, as is the pedal position below, because both change with the screen and are
  // compared again at the end.
  const float landscapeFov = camera.fieldOfView;
  const glm::vec2 brakeLandscape =
      object("BrakePedal").getComponent<platform::ui::RectTransform>()->anchoredPosition;
  platform::Input::of(world).setScreenSize({720, 1280});
  world.frame(kFrame);
  world.frame(kFrame);
  // 65 degrees across a 9:16 window need about 97 degrees up and down.
  EXPECT_NEAR(camera.fieldOfView, 97.1f, 0.2f);
  EXPECT_GT(camera.fieldOfView, landscapeFov);
  const auto* brake = object("BrakePedal").getComponent<platform::ui::RectTransform>();
  EXPECT_LT(std::abs(brake->anchoredPosition.x), std::abs(brakeLandscape.x)) << "inboard of the wheel";
  // The wheel and the brake no longer overlap: both on the 720-unit-wide canvas.
  const glm::vec4 wheel = object("SteeringWheel").getComponent<platform::ui::RectTransform>()->canvasRect();
  const glm::vec4 pedal = brake->canvasRect();
  // The rectangles hold x, y, width and height, so x + z is the wheel's right edge, which may at
  // most touch the pedal's left edge.
  EXPECT_LE(wheel.x + wheel.z, pedal.x);

  platform::Input::of(world).setScreenSize({2400, 1080});
  world.frame(kFrame);
  world.frame(kFrame);
  // Compared with the value from before the portrait step, so a layout change that piles up
  // instead of being undone shows here.
  EXPECT_FLOAT_EQ(camera.fieldOfView, landscapeFov) << "a wide screen keeps the built view";
  EXPECT_EQ(object("BrakePedal").getComponent<platform::ui::RectTransform>()->anchoredPosition,
            brakeLandscape);
}

TEST_F(AidsFlow, TheTopCameraSwitchSaysOnOrOffAndTheKeysHintShowsOnADesktopOnly) {
  play(0);
  world.frame(kFrame);
  const auto& switchText = *anyNamed("ButtonAutoTopCamLabel")->getComponent<platform::ui::Label>();
  EXPECT_EQ(switchText.text, "AUTO TOP CAM: ON");
  platform::Input::of(world).queueClick("ButtonAutoTopCam");
  run(0.1f);
  // The stored value is inverted: 1 means the automatic top camera is off. The default of -1 tells
  // a missing entry from a stored 0.
  EXPECT_EQ(world.service<platform::Prefs>().getInt("autotopcamera", -1), 1);
  EXPECT_EQ(switchText.text, "AUTO TOP CAM: OFF");

  EXPECT_TRUE(shown("KeysHint")) << "a desktop";
  platform::Input::of(world).queueTouch(4, platform::TouchPhase::Began, {640, 400});
  run(0.05f);
  platform::Input::of(world).queueTouch(4, platform::TouchPhase::Ended, {640, 400});
  run(0.05f);
  EXPECT_FALSE(shown("KeysHint")) << "touched: a phone";

  // Set before the level is started again, so the hint has to be hidden with no touch having
  // happened.
  platform::os::setTouchDevice(true);
  play(0);
  world.frame(kFrame);
  EXPECT_FALSE(shown("KeysHint"));
  // The flag belongs to no world, so it would carry over into later tests. The check above is an
  // EXPECT, so this reset runs even when that check fails.
  platform::os::setTouchDevice(false);
}

TEST(BayFramingTest, TheCameraTurnsTowardABayBesideTheViewOnlyWhenItHelps) {
  using F = level::BayFraming;
  struct Case {
    float bearing, distance, speed, offset;
  };
  // Bearings are in degrees, positive to the right. At -50 the camera turns by -25, leaving the
  // bay 25 degrees off the view; at 90 the same rule would ask for 65, but the limit holds it to
  // 60.
  for (const Case c : {Case{10.0f, 15.0f, 0.0f, 0.0f},     // in view
                       Case{90.0f, 10.0f, 0.0f, 60.0f},    // to the right: as far as the limit
                       Case{-50.0f, 10.0f, 5.0f, -25.0f},  // to the left: until it is in view
                       Case{90.0f, 10.0f, 20.0f, 0.0f},    // driving fast: look where the car goes
                       Case{90.0f, 40.0f, 0.0f, 0.0f},     // far away
                       Case{90.0f, 3.0f, 0.0f, 0.0f},      // at the bay
                       Case{170.0f, 10.0f, 0.0f, 0.0f}})   // behind the view
    EXPECT_FLOAT_EQ(F::offsetFor(c.bearing, c.distance, c.speed), c.offset)
        << c.bearing << " " << c.distance << " " << c.speed;
}

TEST_F(AidsFlow, TheSensorsSeeAKerbAsWellAsAWall) {
  play(0);
  runUntilDriving();
  // A kerb 0.5 m high across the lane, 1.2 m ahead of the car's front bumper.
  const auto& carT = object("PlayerCar").transform();
  const float front = car().definition().bodySize.z * 0.5f;
  platform::GameObject& kerb = world.createObject("TestKerb");
  // The last 0.25 is half the kerb's depth, so its near face, not its centre, lies 1.2 m from the
  // bumper.
  kerb.transform().setPosition(carT.position() + carT.forward() * (front + 1.2f + 0.25f));
  kerb.transform().setRotation(carT.rotation());
  platform::BoxCollider::Definition box;
  box.size = {3.0f, 0.5f, 0.5f};
  // The kerb object sits at the car's height, so the box is shifted back down to stand on y = 0.
  // With the car at y = 0.5 the local centre is -0.25, and the box spans 0 to 0.5 m.
  box.center = {0.0f, 0.25f - carT.position().y, 0.0f};
  kerb.addComponent<platform::BoxCollider>(box);
  run(0.1f);
  const float nearest = described(world, "ParkingSensors")["nearest"].get<float>();
  EXPECT_NEAR(nearest, 1.2f, 0.1f);
  EXPECT_GT(described(world, "ParkingSensors")["beepInterval"].get<float>(), 0.0f);
}
