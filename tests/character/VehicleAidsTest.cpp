#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "cameras/CameraController.hpp"
#include "extras/CarControllerAlt.hpp"
#include "extras/CarPhysics.hpp"
#include "extras/SoundController.hpp"
#include "extras/TractionHelper.hpp"
#include "extras/Wheel.hpp"
#include "extras/Wing.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/Log.hpp"
#include "platform/input/Input.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/World.hpp"

using namespace platform;
using extras::CarPhysics;
using extras::TractionHelper;
using extras::Wing;

namespace {

// One frame is exactly one physics step, so a force added in a frame's update shows as a velocity
// change of force / mass x kStep after the next frame.
constexpr float kStep = 0.02f;
constexpr int kGroundLayer = 0;
constexpr int kCarLayer = 8;

struct AidsWorld : ::testing::Test {
  World world;
  Input* input = nullptr;
  PhysicsWorld* physics = nullptr;

  AidsWorld() {
    auto in = std::make_unique<Input>();
    input = in.get();
    world.addSystem(std::move(in));
    auto ph = std::make_unique<PhysicsWorld>();
    physics = ph.get();
    world.addSystem(std::move(ph));
  }

  void run(int frames) {
    for (int i = 0; i < frames; ++i) world.frame(kStep);
  }
  void runSeconds(float seconds) { run(static_cast<int>(std::lround(seconds / kStep))); }
  void press(const char* key) { input->queueKey(key, true); }
  void release(const char* key) { input->queueKey(key, false); }

  // A flat floor whose top is at y = 0.
  void addGround() {
    GameObject& ground = world.createObject("Ground");
    ground.setLayer(kGroundLayer);
    ground.addComponent<BoxCollider>(
        BoxCollider::Definition{{100.0f, 1.0f, 100.0f}, {0.0f, -0.5f, 0.0f}, false});
  }

  // A car body: a 2 x 1 x 4 box on the car layer, facing +z.
  GameObject& carBody(glm::vec3 position, float mass, bool gravity = true) {
    GameObject& car = world.createObject("Car");
    car.setLayer(kCarLayer);
    car.transform().setPosition(position);
    car.addComponent<BoxCollider>(BoxCollider::Definition{{2.0f, 1.0f, 4.0f}, {}, false});
    Rigidbody::Definition d;
    d.mass = mass;
    d.useGravity = gravity;
    d.angularDamping = 0.0f;
    car.addComponent<Rigidbody>(d);
    return car;
  }
};

// ---------------------------------------------------------------- Wing

struct WingCase {
  float liftCoefficient;
  float speed;         // along x, m/s
  float wingRoll;      // degrees: 180 mounts the wing upside down
  float expectedRise;  // vertical velocity after one step with the force, m/s
};

TEST_F(AidsWorld, WingPushesAlongItsUpAxisWithTheSquareOfTheSpeed) {
  // rise = c x v^2 / mass x step, with mass 2: 0.01 x c x v^2.
  for (const WingCase& c : {WingCase{1.0f, 3.0f, 0.0f, 0.09f}, WingCase{1.0f, 6.0f, 0.0f, 0.36f},
                            WingCase{1.0f, 6.0f, 180.0f, -0.36f}, WingCase{0.5f, 6.0f, 0.0f, 0.18f},
                            WingCase{0.0f, 6.0f, 0.0f, 0.0f}, WingCase{1.0f, 0.0f, 0.0f, 0.0f}}) {
    SCOPED_TRACE("c " + std::to_string(c.liftCoefficient) + " v " + std::to_string(c.speed) + " roll " +
                 std::to_string(c.wingRoll));
    GameObject& car = carBody({0.0f, 10.0f, 0.0f}, 2.0f, /*gravity=*/false);
    // Two levels down, so the wing has to walk up past an object without a body.
    GameObject& mount = world.createObject("WingMount", &car.transform());
    GameObject& wingObject = world.createObject("Wing", &mount.transform());
    wingObject.transform().setLocalEulerAngles({0.0f, 0.0f, c.wingRoll});
    auto& wing = wingObject.addComponent<Wing>();
    wing.liftCoefficient = c.liftCoefficient;
    Rigidbody& body = *car.getComponent<Rigidbody>();
    ASSERT_EQ(wing.body(), &body);
    body.setVelocity({c.speed, 0.0f, 0.0f});

    run(2);  // the first frame's update adds the force, the second frame's step applies it
    EXPECT_NEAR(body.velocity().y, c.expectedRise, 1e-4f);
    EXPECT_NEAR(body.velocity().x, c.speed, 1e-4f) << "the force is along the wing's up axis only";
    world.destroy(car);
    run(1);
  }
}

TEST_F(AidsWorld, WingWithoutABodyAboveItDoesNothing) {
  GameObject& lonely = world.createObject("Wing");
  auto& wing = lonely.addComponent<Wing>();
  wing.liftCoefficient = 5.0f;
  run(3);
  EXPECT_EQ(wing.body(), nullptr);
}

// ---------------------------------------------------------------- TractionHelper

struct TractionCase {
  const char* what;
  glm::vec3 velocity;
  float yawRate;       // rad/s about the vertical
  float leftSteering;  // degrees, positive right
  float rightSteering;
  float leftGrip;  // expected, with a normal grip of 0.8
  float rightGrip;
};

TEST_F(AidsWorld, TractionHelperLowersTheGripOfCounterSteeredFrontWheels) {
  // Moving forward and to the right: the car slides to its right, slip angle -45 degrees.
  const glm::vec3 slidingRight{5.0f, 0.0f, 5.0f};
  for (const TractionCase& c : {
           TractionCase{"counter-steered wheels lose grip with the yaw rate", slidingRight, 4.0f, 20.0f,
                        20.0f, 0.48f, 0.48f},
           TractionCase{"wheels steered with the slide keep it", slidingRight, 4.0f, -20.0f, -20.0f, 0.8f,
                        0.8f},
           TractionCase{"each wheel on its own", slidingRight, 4.0f, 20.0f, -20.0f, 0.48f, 0.8f},
           TractionCase{"the yaw rate's sign does not matter", slidingRight, -4.0f, 20.0f, 20.0f, 0.48f,
                        0.48f},
           TractionCase{"10 rad/s and more leave no grip", slidingRight, 12.0f, 15.0f, 15.0f, 0.0f, 0.0f},
           TractionCase{"no slide, no change", {0.0f, 0.0f, 5.0f}, 4.0f, 20.0f, 20.0f, 0.8f, 0.8f},
           TractionCase{"at rest, no change", {0.0f, 0.0f, 0.0f}, 4.0f, 20.0f, 20.0f, 0.8f, 0.8f},
       }) {
    SCOPED_TRACE(c.what);
    GameObject& car = carBody({0.0f, 10.0f, 0.0f}, 1000.0f, /*gravity=*/false);
    auto& left = world.createObject("WheelFL", &car.transform()).addComponent<extras::Wheel>();
    auto& right = world.createObject("WheelFR", &car.transform()).addComponent<extras::Wheel>();
    left.grip = right.grip = 0.8f;
    {
      World::AwakeBatch batch(world);
      auto& helper = car.addComponent<TractionHelper>();
      helper.front = {world.find("WheelFL")->getRef<extras::Wheel>(),
                      world.find("WheelFR")->getRef<extras::Wheel>()};
    }
    left.steering = c.leftSteering;
    right.steering = c.rightSteering;
    Rigidbody& body = *car.getComponent<Rigidbody>();
    body.setVelocity(c.velocity);
    body.setAngularVelocity({0.0f, c.yawRate, 0.0f});

    run(1);
    EXPECT_NEAR(left.grip, c.leftGrip, 1e-3f);
    EXPECT_NEAR(right.grip, c.rightGrip, 1e-3f);
    world.destroy(car);
    run(1);
  }
}

TEST_F(AidsWorld, TractionHelperMeasuresTheSlideWithoutTheVerticalMotionAndRestoresTheGrip) {
  GameObject& car = carBody({0.0f, 10.0f, 0.0f}, 1000.0f, /*gravity=*/false);
  auto& wheel = world.createObject("WheelFL", &car.transform()).addComponent<extras::Wheel>();
  wheel.grip = 1.2f;
  TractionHelper* helper = nullptr;
  {
    World::AwakeBatch batch(world);
    helper = &car.addComponent<TractionHelper>();
    helper->front = {world.find("WheelFL")->getRef<extras::Wheel>()};
  }
  EXPECT_FLOAT_EQ(helper->normalGrip(), 1.2f);
  Rigidbody& body = *car.getComponent<Rigidbody>();
  // Sideways to the left while climbing fast: only the horizontal part counts, a full 90-degree slide.
  body.setVelocity({-3.0f, 8.0f, 0.0f});
  body.setAngularVelocity({0.0f, 5.0f, 0.0f});
  wheel.steering = -10.0f;
  run(1);
  EXPECT_NEAR(helper->slipAngle(), glm::half_pi<float>(), 0.12f) << "turned at most 0.1 rad in the step";
  EXPECT_NEAR(helper->yawRate(), 5.0f, 1e-4f);
  EXPECT_NEAR(wheel.grip, 1.2f * 0.5f, 1e-3f);

  wheel.steering = 0.0f;
  run(1);
  EXPECT_FLOAT_EQ(wheel.grip, 1.2f) << "back to the normal grip, not a fraction of the lowered one";
}

// ---------------------------------------------------------------- CarPhysics

// A car with the alternate controller, its engine sound, headlights, and the orbit camera whose facing
// the float mode follows. The camera script is disabled so the test points the camera itself.
struct FloatingCar : AidsWorld {
  static constexpr float kMass = 800.0f;
  GameObject* car = nullptr;
  CarPhysics* physicsScript = nullptr;
  extras::CarControllerAlt* controller = nullptr;
  extras::SoundController* sound = nullptr;
  GameObject* lights = nullptr;
  GameObject* cameraObject = nullptr;

  void build(glm::vec3 position, bool gravity = true) {
    World::AwakeBatch batch(world);
    cameraObject = &world.createObject("Camera");
    auto& camera = cameraObject->addComponent<cameras::CameraController>();
    camera.setEnabled(false);

    car = &carBody(position, kMass, gravity);
    GameObject& controllerObject = world.createObject("Controller", &car->transform());
    controller = &controllerObject.addComponent<extras::CarControllerAlt>();
    sound = &controllerObject.addComponent<extras::SoundController>();
    sound->engineLoop =
        controllerObject.addComponent<AudioSource>(findClip("engine")).gameObject().getRef<AudioSource>();
    lights = &world.createObject("Headlights", &car->transform());
    lights->setActive(false);

    physicsScript = &car->addComponent<CarPhysics>();
    physicsScript->cameraController = cameraObject->getRef<cameras::CameraController>();
    physicsScript->carControllerAlt = controllerObject.getRef<extras::CarControllerAlt>();
    physicsScript->headlights = lights->ref();
    physicsScript->mask = layerBit(kGroundLayer);
    physicsScript->levitationHeight = 2.0f;
    physicsScript->forceMultiplyer = kMass;  // 1 m/s^2 per key
    physicsScript->jumpForce = {0.0f, 50.0f * kMass, 0.0f};
  }
  Rigidbody& body() { return *car->getComponent<Rigidbody>(); }
  float height() { return car->transform().position().y; }
  void pointCamera(float yawDegrees) { cameraObject->transform().setEulerAngles({0.0f, yawDegrees, 0.0f}); }
};

TEST_F(FloatingCar, FullLiftIsTwiceTheWeightAtTheDefaultDensity) {
  build({0.0f, 0.5f, 0.0f});
  EXPECT_NEAR(physicsScript->fullLift().y, 19.62f * kMass, 0.01f * kMass);
  EXPECT_FLOAT_EQ(physicsScript->fullLift().x, 0.0f);
  EXPECT_FLOAT_EQ(physicsScript->fullLift().z, 0.0f);
  EXPECT_FALSE(physicsScript->engineRunning());
}

TEST_F(FloatingCar, EngineSwitchDrivesTheControllerTheSoundAndTheHeadlights) {
  addGround();
  build({0.0f, 0.5f, 0.0f});
  run(1);
  physicsScript->invoke("StartEngine", 0.0f);  // as the scene binds it: by name
  run(1);
  EXPECT_TRUE(physicsScript->engineRunning());
  EXPECT_TRUE(controller->canControl);
  EXPECT_TRUE(lights->activeSelf());
  runSeconds(5.1f);
  EXPECT_TRUE(sound->engineRunning()) << "after the five-second start fade";
  EXPECT_GT(sound->engineLoop->volume, 0.39f);

  physicsScript->invoke("OffEngine", 0.0f);
  run(1);
  EXPECT_FALSE(physicsScript->engineRunning());
  EXPECT_FALSE(controller->canControl);
  EXPECT_FALSE(lights->activeSelf());
  EXPECT_FALSE(sound->engineRunning());
  runSeconds(2.1f);
  EXPECT_NEAR(sound->engineLoop->volume, 0.0f, 1e-6f);
}

TEST_F(FloatingCar, WithTheEngineOffTheKeysDoNothing) {
  build({0.0f, 10.0f, 0.0f}, /*gravity=*/false);
  GameObject& visual = world.createObject("Visual");
  physicsScript->visual = visual.ref();
  physicsScript->floatingCar = true;
  addGround();
  run(1);
  for (const char* key : {"f", "space", "w", "d", "left shift"}) press(key);
  run(1);
  for (const char* key : {"f", "space", "w", "d", "left shift"}) release(key);
  run(2);
  EXPECT_TRUE(physicsScript->floatingCar) << "F toggles only while the engine runs";
  EXPECT_FLOAT_EQ(physicsScript->levitationHeight, 2.0f);
  EXPECT_NEAR(glm::length(body().velocity()), 0.0f, 1e-6f) << "no jump, no drive, no lift";
  EXPECT_NEAR(visual.transform().position().y, 10.0f, 1e-5f) << "the visual still follows the body";
}

TEST_F(FloatingCar, FloatModeHoldsTheCarAtThreeQuartersOfTheHeight) {
  addGround();
  build({0.0f, 0.5f, 0.0f});
  physicsScript->StartEngine();
  run(10);
  press("f");
  run(1);
  release("f");
  ASSERT_TRUE(physicsScript->floatingCar);
  runSeconds(15.0f);
  // The lift sqrt(k) x 2mg equals the weight at k = 1/4: d = 3/4 x levitationHeight.
  EXPECT_NEAR(height(), 1.5f, 0.03f);
  EXPECT_NEAR(glm::length(body().velocity()), 0.0f, 0.05f);

  press("f");
  run(1);
  release("f");
  EXPECT_FALSE(physicsScript->floatingCar);
  runSeconds(2.0f);
  EXPECT_NEAR(height(), 0.5f, 0.05f) << "landed again";
}

struct LiftCase {
  float height;    // above the ground, metres
  float fraction;  // of the full lift
};

TEST_F(FloatingCar, LiftGrowsWithTheSquareRootOfTheDepthBelowTheHoverHeight) {
  addGround();
  for (const LiftCase& c : {LiftCase{3.0f, 0.0f}, LiftCase{2.5f, 0.0f}, LiftCase{1.0f, std::sqrt(0.5f)},
                            LiftCase{0.5f, std::sqrt(0.75f)}}) {
    SCOPED_TRACE("height " + std::to_string(c.height));
    build({0.0f, c.height, 0.0f}, /*gravity=*/false);
    physicsScript->StartEngine();
    physicsScript->floatingCar = true;
    run(2);
    const float fullRise = 19.62f * kStep;
    EXPECT_NEAR(body().velocity().y, c.fraction * fullRise, 0.01f * fullRise);
    world.destroy(*car);
    world.destroy(*cameraObject);
    run(1);
  }
}

TEST_F(FloatingCar, ShiftAndControlMoveTheHoverHeightButNeverBelowZero) {
  build({0.0f, 10.0f, 0.0f}, /*gravity=*/false);
  physicsScript->StartEngine();
  physicsScript->floatingCar = true;
  physicsScript->levitationHeight = 0.05f;
  press("left ctrl");
  run(1);
  EXPECT_FLOAT_EQ(physicsScript->levitationHeight, 0.0f);
  run(1);
  EXPECT_FLOAT_EQ(physicsScript->levitationHeight, 0.0f);
  release("left ctrl");
  press("left shift");
  run(3);
  EXPECT_NEAR(physicsScript->levitationHeight, 0.3f, 1e-5f) << "0.1 per frame";
  release("left shift");
  run(2);
  EXPECT_NEAR(physicsScript->levitationHeight, 0.3f, 1e-5f);
}

TEST_F(FloatingCar, JumpAddsItsForceOnceWhileTheEngineRuns) {
  build({0.0f, 10.0f, 0.0f}, /*gravity=*/false);
  physicsScript->StartEngine();
  run(1);
  press("space");
  run(3);  // held: the force comes with the press only
  release("space");
  run(2);
  // 50 m/s^2 for one 0.02 s step.
  EXPECT_NEAR(body().velocity().y, 1.0f, 1e-4f);
}

struct DriveCase {
  const char* key;
  glm::vec3 direction;  // world, the car facing +z
};

TEST_F(FloatingCar, DriveKeysPushAlongTheCarsOwnAxes) {
  for (const DriveCase& c : {DriveCase{"w", {0, 0, 1}}, DriveCase{"s", {0, 0, -1}},
                             DriveCase{"a", {-1, 0, 0}}, DriveCase{"d", {1, 0, 0}}}) {
    SCOPED_TRACE(c.key);
    build({0.0f, 10.0f, 0.0f}, /*gravity=*/false);
    pointCamera(0.0f);  // the heading is the car's own facing: no turn
    physicsScript->StartEngine();
    physicsScript->floatingCar = true;
    press(c.key);
    run(1);
    release(c.key);
    run(1);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(body().velocity(), c.direction * kStep, 1e-4f)));
    EXPECT_NEAR(car->transform().eulerAngles().y, 0.0f, 1e-3f);
    world.destroy(*car);
    world.destroy(*cameraObject);
    run(1);
  }
}

TEST_F(FloatingCar, TurnsTowardTheCameraFasterTheFurtherTheHeadingIsOff) {
  build({0.0f, 10.0f, 0.0f}, /*gravity=*/false);
  physicsScript->StartEngine();
  physicsScript->floatingCar = true;
  run(1);
  EXPECT_FALSE(physicsScript->moving());

  struct Case {
    float cameraYaw;
    float smoothness;
  };
  for (const Case& c : {Case{0.0f, 1.0f}, Case{90.0f, 0.6f}, Case{180.0f, 0.2f}}) {
    car->transform().setRotation(glm::quat(1, 0, 0, 0));
    pointCamera(c.cameraYaw);
    press("left shift");
    run(1);
    EXPECT_NEAR(physicsScript->turnSmoothness(), c.smoothness, 1e-3f) << "camera yaw " << c.cameraYaw;
    release("left shift");
    run(1);
  }
  // Heading behind the car: a turn rate of 3 / 0.2, five times the rate of 3 / 1 straight ahead.

  // A quarter turn off: one frame blends the facing 0.02 x 3 / 0.6 = 0.1 of the way.
  car->transform().setRotation(glm::quat(1, 0, 0, 0));
  pointCamera(90.0f);
  press("left shift");
  run(1);
  release("left shift");
  EXPECT_TRUE(physicsScript->moving());
  EXPECT_NEAR(physicsScript->heading().x, 1.0f, 1e-4f);
  EXPECT_NEAR(car->transform().eulerAngles().y, glm::degrees(std::atan2(0.1f, 0.9f)), 0.05f);

  // Keys up: the heading is kept and the car goes on turning toward it.
  run(120);
  EXPECT_FALSE(physicsScript->moving());
  EXPECT_NEAR(car->transform().eulerAngles().y, 90.0f, 0.5f);
}

TEST_F(FloatingCar, ACarWithoutARigidbodySaysSoOnceAndDoesNothing) {
  log::Capture cap;
  GameObject& bare = world.createObject("Bare");
  auto& script = bare.addComponent<CarPhysics>();
  script.StartEngine();
  script.floatingCar = true;
  run(3);
  EXPECT_EQ(cap.count("CarPhysics on Bare has no Rigidbody"), 1);
  EXPECT_TRUE(script.engineRunning());
}

}  // namespace
