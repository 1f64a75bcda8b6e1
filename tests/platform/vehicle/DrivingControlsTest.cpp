/*
 * Tests the way from player input to the car and the camera, in a world stepped by hand without a
 * window. GameScene builds the parts but leaves the scene manager disabled; enabling it gives the
 * car to the controls and the camera its target. From then on a test queues keys or sets on-screen
 * values, runs frames, and reads what CarInput passed to the car or where the camera went. Which
 * source steers is chosen in the world's CarSettings service. The last test builds its own world
 * from a JSON layout instead.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Log.hpp"
#include "platform/input/Input.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/World.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/CarInput.hpp"
#include "platform/vehicle/CarSceneManager.hpp"
#include "platform/vehicle/CarSettings.hpp"
#include "platform/vehicle/FollowCamera.hpp"
#include "platform/vehicle/VehicleKinds.hpp"

using namespace platform;
using namespace platform::vehicle;

namespace {

// At this step run(0.2f) is 10 frames and run(kStep) exactly one.
constexpr float kStep = 0.02f;

// A car on a ground, driving controls on their own object, a camera, and a disabled scene manager.
struct GameScene {
  // The world owns all the objects; the pointers below only borrow them and are valid as long as
  // it lives.
  World world;
  Input* input = nullptr;
  CarController* car = nullptr;
  CarInput* controls = nullptr;
  FollowCamera* camera = nullptr;
  CarSceneManager* manager = nullptr;

  GameScene() {
    auto in = std::make_unique<Input>();
    // Taken before the move, because the world owns the input system afterwards and the unique_ptr
    // is empty.
    input = in.get();
    world.addSystem(std::move(in));
    GameObject& ground = world.createObject("ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>(BoxCollider::Definition{{400, 1, 400}});
    GameObject& carObject = world.createObject("PlayerCar");
    carObject.transform().setPosition({0, 0.45f, 0});
    car = &carObject.addComponent<CarController>();
    controls = &world.createObject("controls").addComponent<CarInput>();
    GameObject& cameraObject = world.createObject("camera");
    cameraObject.transform().setPosition({0, 10, -20});
    camera = &cameraObject.addComponent<FollowCamera>();
    {
      // The manager is disabled within this scope and gets its references only after it, so
      // nothing is handed over until a test enables it.
      World::AwakeBatch batch(world);
      manager = &world.createObject("manager").addComponent<CarSceneManager>();
      manager->setEnabled(false);
    }
    manager->setPlayerCar(car);
    manager->setDrivingControls(controls);
    manager->setFollowCamera(camera);
    run(1.0f);
  }
  void run(float seconds) {
    // Rounded, because a quotient just below a whole number would lose its last frame if it were
    // cut off.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / kStep)); ++i) world.frame(kStep);
  }
  // This only queues the event, so a run() has to follow. The key then counts as held until a
  // release is queued.
  void key(const char* name, bool down) { input->queueKey(name, down); }
};

}  // namespace

TEST(DrivingControls, TheSceneManagerHandsTheCarToTheControlsWhenEnabled) {
  GameScene s;
  s.car->toggleEngine();
  // Never released in this test: the same held key that has no effect now must give full gas after
  // the hand-over.
  s.key("up", true);
  s.run(1.0f);
  EXPECT_EQ(s.controls->car(), nullptr);
  EXPECT_EQ(s.car->inputs().gas, 0.0f) << "the controls do nothing before the hand-over";
  EXPECT_EQ(s.camera->target(), nullptr);

  s.manager->setEnabled(true);
  // No frame runs in between, so enabling the manager must itself do the hand-over.
  EXPECT_EQ(s.controls->car(), s.car);
  EXPECT_EQ(s.camera->target(), &s.car->gameObject());
  s.run(1.0f);
  EXPECT_EQ(s.car->inputs().gas, 1.0f);
  EXPECT_GT(s.car->speedKmh(), 5.0f);

  // Disabling the controls lets go of every pedal.
  s.controls->setEnabled(false);
  // Again checked without a frame: disabling must write the zeros itself, or the car would keep
  // its last gas.
  EXPECT_EQ(s.car->inputs().gas, 0.0f);

  log::Capture cap;
  GameScene bare;
  // Undoes what the constructor set, leaving the manager with controls but no car.
  bare.manager->setPlayerCar(nullptr);
  bare.manager->setEnabled(true);
  EXPECT_EQ(cap.count("CarSceneManager on manager: no player car or driving controls to hand over"), 1);
}

TEST(DrivingControls, KeysRampOnScreenControlsAndTiltFollowTheirPriority) {
  GameScene s;
  // The engine stays off, as this test reads inputs and not motion.
  s.manager->setEnabled(true);
  // Keys ramp: half a second of the right arrow is about half the lock; gas rises at 2 per second.
  s.key("right", true);
  s.key("w", true);
  s.run(0.2f);
  // Ten frames at about 3 per second bring the steering to 0.6, and at 2 per second the gas to
  // 0.4. The tolerances are a little more than one frame's share, 0.06 and 0.04.
  EXPECT_NEAR(s.controls->lastInputs().steer, 0.6f, 0.07f);
  EXPECT_NEAR(s.controls->lastInputs().gas, 0.4f, 0.05f);
  s.run(0.5f);
  // After 0.7 s both ramps would have passed 1, so the exact comparison also shows the clamp.
  EXPECT_EQ(s.controls->lastInputs().steer, 1.0f);
  EXPECT_EQ(s.controls->lastInputs().gas, 1.0f);
  s.key("right", false);
  s.key("w", false);
  s.key("space", true);
  s.key("s", true);
  s.run(0.5f);
  EXPECT_EQ(s.controls->lastInputs().steer, 0.0f);
  EXPECT_EQ(s.controls->lastInputs().gas, 0.0f);
  EXPECT_EQ(s.controls->lastInputs().brake, 1.0f);
  EXPECT_TRUE(s.controls->lastInputs().handbrake);
  s.key("space", false);
  s.key("s", false);
  // Lets the key ramps run out, so that the table below starts with no input from the keys.
  s.run(0.5f);

  struct Case {
    const char* name;
    ControlType type;
    float wheel;
    float buttons;
    float tilt;  // sideways, in g
    float sensitivity;
    bool tiltOn;
    float steer;
  };
  constexpr auto kWheel = ControlType::Wheel, kButtons = ControlType::Buttons, kTilt = ControlType::Tilt;
  // Rows with an unselected source set show that it is ignored. Tilt is multiplied by the
  // sensitivity and then clamped: 0.2 * 2.5 = 0.5, and -0.8 * 2 = -1.6 becomes -1. The 0.5 also
  // shows that the dead zone is not subtracted from a tilt outside it.
  const Case cases[] = {
      {"the on-screen wheel", kWheel, -0.4f, 0.0f, 0.0f, 1.0f, true, -0.4f},
      {"the wheel: tilt never steers against it", kWheel, 0.3f, 0.0f, -0.5f, 1.0f, true, 0.3f},
      {"the wheel: tilt never steers at all", kWheel, 0.0f, 0.0f, 0.5f, 1.0f, true, 0.0f},
      {"the wheel: the buttons do nothing", kWheel, 0.0f, 1.0f, 0.0f, 1.0f, true, 0.0f},
      {"tilt scaled by the sensitivity", kTilt, 0.0f, 0.0f, 0.2f, 2.5f, true, 0.5f},
      {"tilt: the wheel does nothing", kTilt, 0.8f, 0.0f, 0.0f, 1.0f, true, 0.0f},
      {"tilt clamped", kTilt, 0.0f, 0.0f, -0.8f, 2.0f, true, -1.0f},
      {"tilt inside the dead zone", kTilt, 0.0f, 0.0f, 0.04f, 1.0f, true, 0.0f},
      {"tilt switched off", kTilt, 0.0f, 0.0f, 0.5f, 1.0f, false, 0.0f},
      {"buttons: wheel and tilt do nothing", kButtons, 0.7f, 0.0f, 0.5f, 1.0f, true, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.world.service<CarSettings>().setControlType(c.type);
    s.controls->controls().steeringWheel = c.wheel;
    s.controls->controls().steerButtons = c.buttons;
    s.input->simulateAcceleration(glm::vec3(c.tilt, 0.0f, -1.0f));
    s.world.service<CarSettings>().setTiltSensitivity(c.sensitivity);
    s.world.service<CarSettings>().setTiltSteering(c.tiltOn);
    // One frame is enough, since the wheel and the tilt act directly and do not ramp.
    s.run(kStep);
    EXPECT_NEAR(s.car->inputs().steer, c.steer, 1e-5f);
  }
  // Held buttons ramp as the keys do: a fifth of a second of the left one is about 0.6 of the lock.
  s.controls->controls().steerButtons = -1.0f;
  // The control type is still Buttons, left by the last row of the table.
  s.run(0.2f);
  EXPECT_NEAR(s.car->inputs().steer, -0.6f, 0.07f);
  s.run(0.5f);
  EXPECT_EQ(s.car->inputs().steer, -1.0f);
  s.controls->controls().steerButtons = 0.0f;
  s.run(0.3f);
  EXPECT_EQ(s.car->inputs().steer, 0.0f) << "let go, back to the centre";
  s.world.service<CarSettings>().setControlType(kWheel);

  // The sensitivity is kept in the store under the package's key and read back at the next start.
  s.world.service<CarSettings>().setTiltSensitivity(1.7f);
  EXPECT_FLOAT_EQ(s.world.service<platform::Prefs>().getFloat(CarSettings::kTiltSensitivityKey, 0.0f), 1.7f);
  // A second instance on the same world shares its Prefs store, which stands in for a restart of
  // the program.
  CarSettings restarted(s.world);
  restarted.restoreStored();
  EXPECT_FLOAT_EQ(restarted.tiltSensitivity(), 1.7f);
  // This is the value that the refused -1 further down must leave in place.
  s.world.service<CarSettings>().setTiltSensitivity(1.0f);
  s.controls->controls() = {0.0f, 0.6f, true, false};
  // A ramp of 2 per second would reach only 0.04 in this single frame, so the on-screen pedals
  // must act at once.
  s.run(kStep);
  EXPECT_FLOAT_EQ(s.car->inputs().gas, 0.6f);
  EXPECT_FLOAT_EQ(s.car->inputs().brake, 1.0f);

  log::Capture cap;
  s.world.service<CarSettings>().setTiltSensitivity(-1.0f);
  EXPECT_EQ(cap.count("CarSettings: tilt sensitivity must be a finite value of at least 0"), 1);
  EXPECT_FLOAT_EQ(s.world.service<CarSettings>().tiltSensitivity(), 1.0f) << "the last good value stays";
}

TEST(FollowCamera, FollowsBehindTheCarAtTheOrbitAngleAndLooksDownAt90) {
  GameScene s;
  s.manager->setEnabled(true);
  s.car->toggleEngine();
  s.car->gameObject().transform().setEulerAngles({0, 90, 0});  // facing +x
  s.camera->setRotationDamping(3.0f);
  // The camera started behind a car facing +z and needs this time to swing round to the -x side.
  s.run(4.0f);
  ASSERT_EQ(s.camera->cameraMode(), FollowCamera::kThirdPersonFollow);
  const Transform& cam = s.camera->transform();
  const glm::vec3 focus = s.car->transform().position() + glm::vec3(0, s.camera->focusHeight(), 0);
  EXPECT_NEAR(glm::distance(cam.position(), focus), s.camera->distance(), 1e-3f);
  // At a pitch of 35 degrees the level part of the distance is cos 35, about 0.82 of it.
  EXPECT_LT(cam.position().x, focus.x - 5.0f) << "behind a car that faces +x";
  EXPECT_NEAR(s.camera->currentPitch(), 35.0f, 0.5f);
  // A dot product above 0.999 means less than about 2.6 degrees off the line to the focus.
  EXPECT_GT(glm::dot(cam.forward(), glm::normalize(focus - cam.position())), 0.999f) << "it looks at the car";

  s.camera->setVerticalOrbitAngle(90.0f);
  s.run(4.0f);
  const glm::vec3 above = s.car->transform().position();
  EXPECT_NEAR(cam.position().x, above.x, 0.1f);
  EXPECT_NEAR(cam.position().z, above.z, 0.1f);
  EXPECT_LT(cam.forward().y, -0.999f) << "straight down";

  // The camera never orbits lower than its lowest angle.
  s.camera->setLowestVerticalOrbitAngle(5.0f);
  s.camera->setVerticalOrbitAngle(2.0f);
  s.run(4.0f);
  EXPECT_NEAR(s.camera->currentPitch(), 5.0f, 1e-3f);

  // Fixed mode keeps its place and turns toward the car.
  s.camera->setCameraMode(FollowCamera::kFixed);
  const glm::vec3 kept = cam.position();
  s.car->setInputs({0, 1, 0, false});
  s.run(1.0f);
  EXPECT_EQ(cam.position(), kept);
  const glm::vec3 car = s.car->transform().position() + glm::vec3(0, s.camera->focusHeight(), 0);
  EXPECT_GT(glm::dot(cam.forward(), glm::normalize(car - cam.position())), 0.999f);
}

TEST(FollowCamera, SettledBehindARestingCarItStillFollowsATurnAndANewDamping) {
  GameScene s;
  s.manager->setEnabled(true);
  const Transform& cam = s.camera->transform();
  Transform& car = s.car->gameObject().transform();
  // The car-to-camera offset measured against the car's heading: positive when the camera is
  // behind, negative when it is in front.
  auto behind = [&](const glm::vec3& carForward) {
    const glm::vec3 focus = car.position() + glm::vec3(0, s.camera->focusHeight(), 0);
    return glm::dot(focus - cam.position(), carForward);
  };
  // By now car and camera are at rest. A camera that skips its work while nothing changes must
  // still notice the turn that follows.
  s.run(6.0f);
  EXPECT_GT(behind({0, 0, 1}), 5.0f);

  // The car turned where it stands, then the frames repeat themselves again.
  car.setEulerAngles({0, 90, 0});
  s.run(6.0f);
  EXPECT_GT(behind({1, 0, 0}), 5.0f);

  // No rotation damping keeps the camera's heading; damping again, it comes round.
  s.camera->setRotationDamping(0.0f);
  car.setEulerAngles({0, 180, 0});
  s.run(2.0f);
  EXPECT_GT(behind({1, 0, 0}), 5.0f);
  // Only the damping changes here, while the car has stood still for two seconds, so the new value
  // alone must set the camera moving.
  s.camera->setRotationDamping(3.0f);
  s.run(6.0f);
  EXPECT_GT(behind({0, 0, -1}), 5.0f);
}

TEST(VehicleKinds, LayoutsCarryTheCarAndItsCamera) {
  World world;
  // Has to come before the layout is built, because the layout refers to the components by their
  // kind names.
  registerVehicleKinds(world);
  log::Capture cap;
  const auto node = nlohmann::json::parse(R"({"name": "rig", "children": [
      {"name": "car", "components": [ {"kind": "CarController", "mass": 1100} ]},
      {"name": "cam", "components": [ {"kind": "FollowCamera", "verticalOrbitAngle": 50, "enabled": false} ]},
      {"name": "bad", "components": [ {"kind": "FollowCamera", "cameraMode": 7} ]} ]})");
  // The root is still returned although one component below it is refused: a bad component is
  // skipped, not the whole tree.
  ASSERT_NE(Resources::instantiateNode(world, node, nullptr, "layout"), nullptr);
  auto* car = world.find("car")->getComponent<CarController>();
  ASSERT_NE(car, nullptr);
  EXPECT_FLOAT_EQ(car->definition().mass, 1100.0f);
  auto* cam = world.find("cam")->getComponent<FollowCamera>();
  ASSERT_NE(cam, nullptr);
  EXPECT_FLOAT_EQ(cam->verticalOrbitAngle(), 50.0f);
  EXPECT_FALSE(cam->enabled());
  EXPECT_EQ(world.find("bad")->getComponent<FollowCamera>(), nullptr);
  EXPECT_EQ(cap.count("layout: FollowCamera on bad skipped: \"cameraMode\" must be 0 or 1"), 1);
}
