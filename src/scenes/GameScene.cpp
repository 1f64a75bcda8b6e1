/*
 * Builds and wires the driving scene in code and registers it under two scene ids that differ only
 * in the wheel side passed to the screen. buildGameScene creates the level controller first, then
 * the surroundings, car, driver, camera, screen and helper scripts, and only at the end gives the
 * controller and LevelStartPlacement their references to these. When the scripts wake, the
 * controller puts the car on its start marker and LevelStartPlacement arranges the driver, the
 * camera rig and the shell around it. The follow camera and the car scene manager start disabled,
 * since the intro animation has the camera first.
 */
#include "scenes/GameScene.hpp"
#include "platform/core/SameBits.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>

#include <glm/gtc/constants.hpp>

#include "cameras/CarAroundControl.hpp"
#include "character/Character.hpp"
#include "character/DriverAnimator.hpp"
#include "character/DriverRig.hpp"
#include "character/InteractiveObject.hpp"
#include "character/TestCar.hpp"
#include "game/Layers.hpp"
#include "level/CarPaints.hpp"
#include "level/Engine.hpp"
#include "level/PauseTriggers.hpp"
#include "level/PlayerCar.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/anim/ClipPlayer.hpp"
#include "platform/anim/IntroCamera.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/Models.hpp"
#include "platform/render/StaticBatch.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Widgets.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/CarDefinition.hpp"
#include "platform/vehicle/CarInput.hpp"
#include "platform/vehicle/CarSceneManager.hpp"
#include "platform/vehicle/FollowCamera.hpp"
#include "publisher/ads/AdConsent.hpp"
#include "publisher/ads/VelmorantAds.hpp"
#include "publisher/ads/starting_analytics.hpp"
#include "scenes/CarModel.hpp"
#include "scenes/FrameRateSetting.hpp"
#include "scenes/GameAids.hpp"
#include "scenes/GamePanels.hpp"
#include "scenes/GameScreen.hpp"
#include "scenes/GamepadNavigation.hpp"
#include "scenes/SceneBuilding.hpp"
#include "scenes/ScreenFit.hpp"

namespace scenes {

namespace {

using namespace platform;
using namespace building;
namespace layers = game::layers;

// Reaches no further than buildGameScreen, which gets it as a bool. The car and the driver are
// built the same for both sides, with the driver's door at "doorLeft".
enum class WheelSide { Left, Right };

// The driver waits here, in the car's frame, until the level controller sends them to the door.
constexpr glm::vec3 kDriverStand{-2.5f, 0.0f, -1.5f};
// Degrees of yaw added to the car's own heading, so a car standing at 90 has its driver facing
// 130.
constexpr float kDriverStandHeading = 40.0f;
constexpr float kIntroSeconds = 3.5f;
// These three describe the follow camera's resting place and are used twice: for the pose where
// the intro ends and for FollowCamera's own settings. Changing the value in only one of the uses
// would make the view jump when the follow camera takes over.
constexpr float kFollowDistance = 7.0f;
constexpr float kFollowHeight = 1.0f;
constexpr float kFollowPitch = 35.0f;

// ---------------------------------------------------------------- scene scripts

// Once the level controller has put the car on the layout's start marker (its awake runs first): the
// driver stands beside the car with the rig root on the driver's door, the intro camera's rig sits on
// the car, and the camera shell starts where the car is. Poses follow the car at rest on the ground.
class LevelStartPlacement : public Behaviour {
 public:
  // Filled in at the end of buildGameScene, once all these objects exist. They have to be set
  // before awake runs, because awake does its work once and does nothing without a car.
  Ref<GameObject> car, rigRoot, driverBody, driverModel, cameraRig, shell;

  void awake() override {
    GameObject* c = car.get();
    if (!c) return;
    // The car's origin rests kCarLift above the marker, so taking the lift off gives the ground
    // point that the driver and the camera rig stand on.
    const glm::vec3 ground = c->transform().position() - glm::vec3(0.0f, level::Engine::kCarLift, 0.0f);
    // Only the yaw is kept, so a pitched or rolled car would not tilt the driver or the camera
    // rig.
    const glm::quat heading = quatFromEuler({0.0f, headingOf(c->transform().rotation()), 0.0f});
    // Turns a point in the car's frame into a world point. With the car at the origin and heading
    // 0, kDriverStand gives (-2.5, 0, -1.5); with heading 180 it gives (2.5, 0, 1.5), the same
    // spot relative to the car.
    auto at = [&](const glm::vec3& local) { return ground + heading * local; };
    if (GameObject* rig = rigRoot.get())
      rig->transform().setPositionAndRotation(
          at(character::kDriverDoorStartPosition),
          heading * quatFromEuler({0.0f, character::kDriverDoorStartHeading, 0.0f}));
    const glm::quat standing = heading * quatFromEuler({0.0f, kDriverStandHeading, 0.0f});
    // Body and model are separate objects, so both get the same pose here; moving just one would
    // leave the driver's visible figure apart from the body.
    for (const auto& part : {driverBody, driverModel})
      if (GameObject* p = part.get()) p->transform().setPositionAndRotation(at(kDriverStand), standing);
    // The intro's start and end poses are local to this rig, so placing the rig on the car makes
    // the same swing fit any start position and heading.
    if (GameObject* rig = cameraRig.get()) rig->transform().setPositionAndRotation(ground, heading);
    // Unlike the others, the shell takes the car's exact pose, lift and tilt included, because its
    // box is measured from the car's origin.
    if (GameObject* s = shell.get())
      s->transform().setPositionAndRotation(c->transform().position(), c->transform().rotation());
  }
};

// The engine's sound: the idle loop while the engine runs, its pitch rising with the revs, and the
// starter when it starts.
class CarEngineSound : public Behaviour {
 public:
  Ref<vehicle::CarController> car;
  Ref<AudioSource> loop;

  // Compares the engine's state with that of the previous update, so the loop and the starter are
  // triggered once per change and not on every frame.
  void update() override {
    vehicle::CarController* c = car.get();
    AudioSource* s = loop.get();
    if (!c || !s) return;
    const bool running = c->engineRunning();
    if (running && !running_) {
      s->play();
      s->playOneShot(findClip("engineStart"), 0.8f);
    } else if (!running && running_) {
      s->stop();
    }
    running_ = running;
    // The pitch is 1 at idle speed and rises by 1 for every 2700 rpm above it: 1350 above idle
    // gives 1.5, and from 5400 above idle it stays at 3. Below idle, as while the engine spins up,
    // it is held at 1.
    s->pitch = std::clamp(1.0f + (c->engineRpm() - c->definition().idleRpm) / 2700.0f, 1.0f, 3.0f);
  }

 private:
  // Starts false, so an engine already running at the first update counts as a start and gets its
  // loop.
  bool running_ = false;
};

// ---------------------------------------------------------------- building helpers

GameObject& place(GameObject& o, const glm::vec3& position, float yawDegrees = 0.0f) {
  // Both values are local to the parent, and the yaw replaces the whole local rotation, so a tilt
  // set earlier is lost.
  o.transform().setLocalPosition(position);
  o.transform().setLocalEulerAngles({0.0f, yawDegrees, 0.0f});
  return o;
}

BoxCollider::Definition box(const glm::vec3& size, const glm::vec3& center, bool trigger) {
  BoxCollider::Definition d;
  d.size = size;
  d.center = center;
  d.isTrigger = trigger;
  return d;
}

// Each listed layer has its pairing with every layer written, on or off, so nothing depends on
// defaults. A pair among these four layers is written from both sides, so the two lists must
// agree: the car body names the car frame and the frame names the body.
void setLayerMatrix(World& world) {
  PhysicsWorld& physics = PhysicsWorld::of(world);
  auto meetsOnly = [&](int layer, std::initializer_list<int> meets) {
    for (int other = 0; other < kLayerCount; ++other)
      physics.setLayerCollision(layer, other, std::find(meets.begin(), meets.end(), other) != meets.end());
  };
  // The body's layer leaves out the ground and the driver, so its box answers to obstacles and
  // other cars' parts, while contact with the ground and the driver goes through the frame's
  // layer.
  meetsOnly(layers::kCarBody, {layers::kObstacles, layers::kCarBody, layers::kCarFrame});
  meetsOnly(layers::kCarFrame, {layers::kGround, layers::kDriver, layers::kCarBody, layers::kCarFrame});
  meetsOnly(layers::kDriver, {layers::kGround, layers::kCarFrame, layers::kDriver});
  // The shell encloses the car's body, so it must not meet the car's layers, or it would overlap
  // the car all the time.
  meetsOnly(layers::kCameraShell, {layers::kObstacles});
}

void buildSurroundings(World& world) {
  GameObject& sun = world.createObject("Sun");
  sun.transform().setEulerAngles({48.0f, 215.0f, 0.0f});
  auto& light = sun.addComponent<Light>();
  light.intensity = 1.05f;
  light.color = {1.0f, 0.95f, 0.86f};

  GameObject& ground = buildGround(world, {500.0f, 500.0f});
  ground.setName("Ground");
  ground.setLayer(layers::kGround);
  // One unit thick and centred at -0.5, so the top face lies exactly at height 0, where the start
  // poses expect the ground.
  ground.addComponent<BoxCollider>(box({500.0f, 1.0f, 500.0f}, {0.0f, -0.5f, 0.0f}, false));

  // Far outside any lot: a ring of trees and lamps, and a low wall on two sides, all without colliders.
  GameObject& decor = world.createObject("Surroundings");
  for (int i = 0; i < 28; ++i) {
    const float a = static_cast<float>(i) / 28.0f * glm::two_pi<float>();
    // A repeatable scatter in place of random numbers: the remainder runs from 0 to 10, so the
    // radius stays within 58 to 68. Trees 1, 2 and 3 stand at 62, 66 and 59.
    const float r = 58.0f + static_cast<float>((i * 37) % 11);
    place(buildTree(world, 4.0f + static_cast<float>(i % 4) * 0.7f, &decor.transform()),
          {std::sin(a) * r, 0.0f, std::cos(a) * r}, static_cast<float>(i) * 53.0f);
  }
  for (int i = 0; i < 8; ++i) {
    // The half step puts the first lamp at 22.5 degrees and the next at 67.5, clear of the axes on
    // which the two walls are centred. The added 180 degrees turns each lamp back towards the
    // middle of the lot.
    const float a = (static_cast<float>(i) + 0.5f) / 8.0f * glm::two_pi<float>();
    place(buildLampPost(world, 6.0f, &decor.transform()), {std::sin(a) * 46.0f, 0.0f, std::cos(a) * 46.0f},
          glm::degrees(a) + 180.0f);
  }
  place(buildWall(world, {70.0f, 1.4f, 0.4f}, &decor.transform()), {0.0f, 0.0f, 50.0f});
  place(buildWall(world, {70.0f, 1.4f, 0.4f}, &decor.transform()), {-50.0f, 0.0f, 0.0f}, 90.0f);
  // Comes last, when every tree, lamp and wall is under the decor object and in its final place,
  // so the combined meshes take in all of them.
  combineStaticMeshes(decor);
}

// Plain pointers for use while the scene is being built; scripts that go on using the car later
// are given Refs made from them.
struct CarParts {
  GameObject* car = nullptr;
  vehicle::CarController* controller = nullptr;
  GameObject* startTrigger = nullptr;
};

CarParts buildPlayerCar(World& world) {
  CarParts out;
  GameObject& car = world.createObject("PlayerCar");
  car.setLayer(layers::kCarFrame);
  // Where the level controller would put it above a start marker at the origin.
  car.transform().setPosition({0.0f, level::Engine::kCarLift, 0.0f});
  Rigidbody::Definition body;
  body.mass = vehicle::builtInCar().controller.mass;
  car.addComponent<Rigidbody>(body);
  // The interaction zone.
  car.addComponent<BoxCollider>(box({7.0f, 2.5f, 8.0f}, {0.0f, 1.25f, 0.0f}, true));

  // One car file for the body, the wheels and the model.
  const vehicle::CarDefinition& carFile = vehicle::builtInCar();
  HatchbackOptions look;
  look.name = "CarModel";
  // The model takes its size from the same car file as the collider and the controller, so what
  // the player sees matches what can hit something.
  look.size = modelSizeOf(carFile);
  GameObject& model = buildHatchback(world, look, &car.transform());

  const vehicle::CarController::Definition& def = carFile.controller;
  // A child object of its own, because a layer belongs to the whole object and the car itself is
  // on the frame layer. The box is raised by the clearance plus half its height: with a clearance
  // of 0.2 and a height of 1.2 the centre is at 0.8 and the underside at 0.2.
  GameObject& solid = world.createObject("CarBody", &car.transform());
  solid.setLayer(layers::kCarBody);
  solid.addComponent<BoxCollider>(
      box(def.bodySize, {0.0f, def.bodyClearance + def.bodySize.y * 0.5f, 0.0f}, false));

  GameObject& start = world.createObject("DriverDoorStart", &car.transform());
  start.setLayer(layers::kCarFrame);
  // The same constants place the driver's rig root in LevelStartPlacement, so changing them moves
  // the trigger and the rig together.
  start.transform().setLocalPosition(character::kDriverDoorStartPosition);
  start.transform().setLocalEulerAngles({0.0f, character::kDriverDoorStartHeading, 0.0f});
  auto& startTrigger = start.addComponent<BoxCollider>(box({0.5f, 1.8f, 0.5f}, {0.0f, 0.9f, 0.0f}, true));
  out.startTrigger = &start;

  auto& controller = car.addComponent<vehicle::CarController>(def);
  // The order matters: the position in this list is the wheel index given to the controller. A
  // wheel the model lacks is skipped.
  const char* wheels[] = {"wheelFrontLeft", "wheelFrontRight", "wheelRearLeft", "wheelRearRight"};
  for (int i = 0; i < 4; ++i)
    if (Transform* w = model.transform().findDescendant(wheels[i]))
      controller.setWheelObject(i, &w->gameObject());

  GameObject& doorObject = model.transform().findDescendant("doorLeft")->gameObject();
  auto& door = doorObject.addComponent<ClipPlayer>();
  door.addClip(character::doorSwingClip("DoorIn", 70.0f, 1.4f, 2.0f));
  door.addClip(character::doorSwingClip("DoorOut", 70.0f, 1.5f, 2.0f));

  auto& interactive = car.addComponent<character::InteractiveObject>();
  // The field holds the base type, so the trigger's own shared pointer is cast to Collider before
  // the Ref is made from it.
  interactive.interactionStartCollider =
      Ref<Collider>(std::static_pointer_cast<Collider>(startTrigger.shared_from_this()));
  interactive.animatorTriggerStart = character::kEnterCarTrigger;
  interactive.carDriversSeatVariables.frontLeftDoor = refOf(door);
  // Getting out is set up as an interruption of sitting in the car, which is why the exit trigger
  // goes here and isInterruptable is turned on below.
  interactive.carDriversSeatVariables.animatorTriggerInterrupt = character::kExitCarTrigger;
  interactive.isInterruptable = true;

  auto& script = car.addComponent<level::PlayerCar>();
  auto crashLook = Material::lit("Crashed object", {1.0f, 0.12f, 0.1f, 1.0f}, 0.4f);
  crashLook->setColor("_EmissionColor", {0.55f, 0.04f, 0.02f, 1.0f});
  script.crashedObjectMaterial = crashLook;
  script.colorGreen = {0.12f, 0.85f, 0.25f, 1.0f};

  GameObject& sound = world.createObject("EngineSound", &car.transform());
  auto& engineLoop = sound.addComponent<AudioSource>(findClip("engine"));
  // CarEngineSound calls play only once per engine start, so the clip has to repeat by itself
  // until stop.
  engineLoop.loop = true;
  engineLoop.volume = 0.35f;
  auto& engineSound = sound.addComponent<CarEngineSound>();
  engineSound.car = refOf(controller);
  engineSound.loop = refOf(engineLoop);

  out.car = &car;
  out.controller = &controller;
  return out;
}

// ---------------------------------------------------------------- the scene

void buildGameScene(World& world, WheelSide side) {
  setLayerMatrix(world);

  // The level controller first: its awake loads the layout and places the car before the scripts that
  // build on the car's place wake.
  GameObject& engineObject = world.createObject("Engine");
  auto& engine = engineObject.addComponent<level::Engine>();
  // Its references stay empty until the end of this function.
  auto& placement = engineObject.addComponent<LevelStartPlacement>();
  const Ref<level::Engine> engineRef = refOf(engine);
  engineObject.addComponent<level::PauseTriggers>().engine = engineRef;

  buildSurroundings(world);
  const CarParts car = buildPlayerCar(world);

  character::DriverRigOptions driverOptions;
  driverOptions.name = "DriverRig";
  driverOptions.layer = layers::kDriver;
  const character::DriverRig driver = character::buildDriver(world, driverOptions);

  // The camera: the intro swings in from above the lot to the follow camera's place behind the car.
  GameObject& cameraRig = world.createObject("CameraRig");
  GameObject& cameraObject = world.createObject("Main Camera", &cameraRig.transform());
  auto& camera = cameraObject.addComponent<Camera>();
  camera.fieldOfView = 55.0f;
  camera.nearClipPlane = 0.1f;
  camera.farClipPlane = 400.0f;
  const glm::vec3 focus{0.0f, kFollowHeight, 0.0f};
  const float pitch = glm::radians(kFollowPitch);
  // With a distance of 7 and a pitch of 35 degrees this is about 4.0 above the focus and 5.7
  // behind it, so roughly (0, 5.0, -5.7) in the rig's frame.
  const glm::vec3 behind = focus + glm::vec3(0.0f, std::sin(pitch), -std::cos(pitch)) * kFollowDistance;
  // High behind and to the right, looking over the car into the lot; both ends look the same way, so
  // the car stays in view all the way.
  const glm::vec3 above{7.0f, 15.0f, -13.0f};
  const LocalPose introStart{above, lookRotation(above, {0.0f, 0.0f, 5.0f})};
  const LocalPose introEnd{behind, lookRotation(behind, focus)};
  // The camera is put at the intro's first pose straight away, so it does not depend on the
  // animator having run to look from the right place.
  cameraObject.transform().setLocalPosition(introStart.position);
  cameraObject.transform().setLocalRotation(introStart.rotation);
  cameraObject.addComponent<Animator>(makeIntroCameraController(introStart, introEnd, kIntroSeconds));
  auto& follow = cameraObject.addComponent<vehicle::FollowCamera>();
  follow.setTarget(car.car);
  follow.setDistance(kFollowDistance);
  follow.setFocusHeight(kFollowHeight);
  follow.setVerticalOrbitAngle(kFollowPitch);
  // Off for now, because the intro animator moves this same object; the two would compete for its
  // pose. The level controller gets a reference to it below.
  follow.setEnabled(false);

  GameObject& crash = world.createObject("CrashSound");
  crash.addComponent<AudioSource>(findClip("crash")).volume = 0.9f;

  GameObject& canvas = world.createObject("GameCanvas");
  canvas.addComponent<ui::Canvas>();
  // The screen has to come before the four calls after it: they add to the driving controls and to
  // the crashed and completed panels that it creates.
  const GameScreen screen = buildGameScreen(world, canvas, side == WheelSide::Left, engineRef);
  buildDrivingAids(world, *screen.uiControls, *car.car, follow);
  buildRetryHelpers(world, canvas, *screen.egCrashed, engineRef);
  buildResultPanel(world, canvas, *screen.egCompleted, *car.car, engineRef);
  fitGameScreen(world, canvas, cameraObject);

  GameObject& managerObject = world.createObject("CarSceneManager");
  auto& manager = managerObject.addComponent<vehicle::CarSceneManager>();
  manager.setPlayerCar(car.controller);
  manager.setDrivingControls(screen.input);
  manager.setFollowCamera(&follow);
  // Gets its car, input and camera first and is then switched off, so the car is not under the
  // player's control while the intro plays.
  manager.setEnabled(false);

  // The around-car camera switch rides with the car on a shell a little larger than the car's body.
  GameObject& shell = world.createObject("CarAroundShell");
  shell.setLayer(layers::kCameraShell);
  Rigidbody::Definition shellBody;
  // Kinematic, so forces and gravity do not move it; its pose is set by scripts, beginning with
  // LevelStartPlacement. The trigger box below reaches from 0.15 to 1.55 above the shell's origin.
  shellBody.isKinematic = true;
  shell.addComponent<Rigidbody>(shellBody);
  shell.addComponent<BoxCollider>(box({2.8f, 1.4f, 5.0f}, {0.0f, 0.85f, 0.0f}, true));
  auto& around = shell.addComponent<cameras::CarAroundControl>();
  around.textAutoTopCam = refOf(*screen.autoTopCamLabel);
  const Ref<cameras::CarAroundControl> aroundRef = refOf(around);
  // The listener holds a Ref and looks it up at each press, so a press after the script is gone
  // does nothing.
  screen.autoTopCamButton->getComponent<ui::Button>()->addListener([aroundRef] {
    if (cameras::CarAroundControl* a = aroundRef.get()) a->ButtonAutoTopCam();
  });

  GameObject& adsObject = world.createObject("VelmorantAds");
  adsObject.addComponent<ads::VelmorantAds>().userConsent = ads::storedAdConsent(world);
  // The start-up analytics run in the start-up scene, once per process; here only the level start.
  world.createObject("Analytics").addComponent<ads::starting_analytics>();
  addFrameRateReadout(world);

  // The level controller's references and settings.
  const GameSceneSwitches& switches = gameSceneSwitches(world);
  // The controller was created first for the sake of its awake order, but what it refers to exists
  // only now, so its fields are filled here at the end.
  engine.playerCar = car.car->ref();
  engine.egCompleted = screen.egCompleted->ref();
  engine.egCrashed = screen.egCrashed->ref();
  engine.paused = screen.paused->ref();
  engine.uiControls = screen.uiControls->ref();
  canvas.addComponent<GamepadNavigation>().idleWhileShown = screen.uiControls->ref();
  engine.rtGas = refOf(*screen.gasPicture);
  engine.textCompleted = refOf(*screen.textCompleted);
  engine.character = refOf(*driver.character);
  engine.carCamera = refOf(follow);
  engine.carSceneManager = refOf(manager);
  engine.driverPosition = glm::vec3(0.0f);
  // The switches are copied, so changing them later has no effect on this controller; they must be
  // set before the scene is built.
  engine.levelTestMode = switches.levelTestMode;
  engine.levelId = switches.levelId;
  engine.levelAutoTest = switches.levelAutoTest;
  engine.levelAutoTestWaitTime = switches.levelAutoTestWaitTime;
  engine.skipPanel = screen.skipPanel->ref();
  engine.panelLoading = screen.panelLoading->ref();
  engine.sliderGradualGas = refOf(*screen.gas);
  engine.sliderGradualGasIndicator = refOf(*screen.gasIndicator);
  engine.loadingads = screen.loadingads->ref();
  engine.materialColors = level::carPaintPresets();
  engine.lefthand = screen.lefthand->ref();
  engine.righthand = screen.righthand->ref();

  // Completes the script added beside the controller at the start; a part left out here would
  // simply stay where it was built.
  placement.car = car.car->ref();
  placement.rigRoot = driver.rigRoot->ref();
  placement.driverBody = driver.body->ref();
  placement.driverModel = driver.model->ref();
  placement.cameraRig = cameraRig.ref();
  placement.shell = shell.ref();
}

}  // namespace

// Hands out the world's own instance, so callers set the switches in place and the next game scene
// built in that world picks them up.
GameSceneSwitches& gameSceneSwitches(World& world) {
  return world.service<GameSceneSwitches>();
}

// Only registers the builders; nothing is created until the world runs one of them. The lambdas
// capture nothing and build into the world they are given.
void registerGameScenes(World& world) {
  world.registerScene(kGameSceneLeft, kGameSceneLeftName,
                      [](World& w) { buildGameScene(w, WheelSide::Left); });
  world.registerScene(kGameSceneRight, kGameSceneRightName,
                      [](World& w) { buildGameScene(w, WheelSide::Right); });
}

}  // namespace scenes
