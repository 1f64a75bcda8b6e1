#include "scenes/GameScene.hpp"
#include "platform/core/SameBits.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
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
#include "game/PlayerSettings.hpp"
#include "game/StaticVariables.hpp"
#include "game/StoredKeys.hpp"
#include "level/CarPaints.hpp"
#include "level/Engine.hpp"
#include "level/PauseTriggers.hpp"
#include "level/PlayerCar.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/anim/ClipPlayer.hpp"
#include "platform/anim/IntroCamera.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/audio/AudioSystem.hpp"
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
#include "publisher/ads/LoadingAd.hpp"
#include "publisher/ads/VelmorantAds.hpp"
#include "publisher/ads/starting_analytics.hpp"
#include "scenes/CarModel.hpp"
#include "scenes/FrameRateSetting.hpp"
#include "scenes/GameAids.hpp"
#include "scenes/GamePanels.hpp"
#include "scenes/GameSprites.hpp"
#include "scenes/GamepadNavigation.hpp"
#include "scenes/PublisherPlacements.hpp"
#include "scenes/SceneBuilding.hpp"
#include "scenes/ScreenFit.hpp"
#include "scenes/SteeringModes.hpp"

namespace scenes {

namespace {

using namespace platform;
using namespace building;
namespace layers = game::layers;

enum class WheelSide { Left, Right };

// The driver waits here, in the car's frame, until the level controller sends them to the door.
constexpr glm::vec3 kDriverStand{-2.5f, 0.0f, -1.5f};
constexpr float kDriverStandHeading = 40.0f;
constexpr float kIntroSeconds = 3.5f;
constexpr float kFollowDistance = 7.0f;
constexpr float kFollowHeight = 1.0f;
constexpr float kFollowPitch = 35.0f;
constexpr float kWheelTurnDegrees = 135.0f;  // the wheel picture's turn at full lock

// ---------------------------------------------------------------- scene scripts

// Once the level controller has put the car on the layout's start marker (its awake runs first): the
// driver stands beside the car with the rig root on the driver's door, the intro camera's rig sits on
// the car, and the camera shell starts where the car is. Poses follow the car at rest on the ground.
class LevelStartPlacement : public Behaviour {
 public:
  Ref<GameObject> car, rigRoot, driverBody, driverModel, cameraRig, shell;

  void awake() override {
    GameObject* c = car.get();
    if (!c) return;
    const glm::vec3 ground = c->transform().position() - glm::vec3(0.0f, level::Engine::kCarLift, 0.0f);
    const glm::quat heading = quatFromEuler({0.0f, headingOf(c->transform().rotation()), 0.0f});
    auto at = [&](const glm::vec3& local) { return ground + heading * local; };
    if (GameObject* rig = rigRoot.get())
      rig->transform().setPositionAndRotation(
          at(character::kDriverDoorStartPosition),
          heading * quatFromEuler({0.0f, character::kDriverDoorStartHeading, 0.0f}));
    const glm::quat standing = heading * quatFromEuler({0.0f, kDriverStandHeading, 0.0f});
    for (const auto& part : {driverBody, driverModel})
      if (GameObject* p = part.get()) p->transform().setPositionAndRotation(at(kDriverStand), standing);
    if (GameObject* rig = cameraRig.get()) rig->transform().setPositionAndRotation(ground, heading);
    if (GameObject* s = shell.get())
      s->transform().setPositionAndRotation(c->transform().position(), c->transform().rotation());
  }
};

// The on-screen driving controls: the wheel (an invisible rotary slider over the wheel's picture) turns
// back to the centre when let go, the gas pedal (a slider along the pedal) comes up to 0, the brake
// is held while pressed; their values go to the package's driving controls every frame. The pedal
// picture, which the level controller tilts about x, is drawn foreshortened by that tilt. When the
// controls are shown, the steering hint of the stored side is shown.
class OnScreenDrivingControls : public Behaviour {
 public:
  Ref<vehicle::CarInput> input;
  Ref<ui::Slider> wheel;
  Ref<GameObject> wheelPicture;
  Ref<ui::Slider> gas;
  Ref<ui::RectTransform> gasPicture;
  Ref<ui::Button> brake;
  Ref<level::Engine> engine;

  void onEnable() override {
    if (level::Engine* e = engine.get()) e->checksteeringdir();
  }

  void update() override {
    float steer = 0.0f;
    if (ui::Slider* w = wheel.get()) {
      // Let go, the wheel turns back to the centre.
      const bool dragged = w->isDragged();
      if (wheelHeld_ && !dragged) wheelReturning_ = true;
      wheelHeld_ = dragged;
      if (wheelHeld_) wheelReturning_ = false;
      if (wheelReturning_) {
        // The clock is read only while the wheel turns back, not every frame.
        const float dt = time().deltaTime;
        const float v = w->value();
        const float back = std::min(std::abs(v), 4.0f * dt);
        w->setValueWithoutNotify(v - std::copysign(back, v));
        wheelReturning_ = w->value() != 0.0f;
      }
      steer = w->value();
      if (GameObject* picture = wheelPicture.get()) turnWheelPicture(picture->transform(), steer);
    }
    float pedal = 0.0f;
    if (ui::Slider* g = gas.get()) {
      // Let go, the pedal comes up.
      if (gasHeld_ && !g->isDragged()) g->setValue(0.0f);
      gasHeld_ = g->isDragged();
      pedal = g->value();
    }
    if (ui::RectTransform* picture = gasPicture.get()) foreshortenGasPicture(picture->transform());
    if (vehicle::CarInput* in = input.get()) {
      const ui::Button* b = brake.get();
      vehicle::DrivingControls& controls = in->controls();
      controls.steeringWheel = steer;
      controls.gasPedal = pedal;
      controls.brakePedal = b && b->isPressed();
    }
  }

 private:
  // A write of the pose already held is no change (Transform skips it), so these run every frame.
  static void turnWheelPicture(Transform& picture, float steer) {
    picture.setLocalEulerAngles({0.0f, 0.0f, -steer * kWheelTurnDegrees});
  }

  // The pedal picture is seen at a slant: shortened by the cosine of its world tilt.
  static void foreshortenGasPicture(Transform& picture) {
    const float tilt = glm::radians(eulerFromQuat(picture.rotation()).x);
    picture.setLocalScale({1.0f, std::max(0.2f, std::cos(tilt)), 1.0f});
  }

  bool wheelHeld_ = false;
  bool wheelReturning_ = false;
  bool gasHeld_ = false;
};

// The engine's sound: the idle loop while the engine runs, its pitch rising with the revs, and the
// starter when it starts.
class CarEngineSound : public Behaviour {
 public:
  Ref<vehicle::CarController> car;
  Ref<AudioSource> loop;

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
    s->pitch = std::clamp(1.0f + (c->engineRpm() - c->definition().idleRpm) / 2700.0f, 1.0f, 3.0f);
  }

 private:
  bool running_ = false;
};

// "LEVEL <n>" at the top of the screen, read once the level controller has settled the level index.
class LevelTitle : public Behaviour {
 public:
  Ref<ui::Label> label;
  void start() override {
    if (ui::Label* l = label.get())
      l->text = "LEVEL " + std::to_string(game::StaticVariables::currentLevel + 1);
  }
};

// The skip offer's count of tokens, read each time the offer shows.
class TokenCount : public Behaviour {
 public:
  Ref<ui::Label> label;
  void onEnable() override {
    const int tokens = game::read(world(), game::kTokenBalance);
    if (ui::Label* l = label.get())
      l->text = tokens == 1 ? "You have 1 skip token" : "You have " + std::to_string(tokens) + " skip tokens";
  }
};

// The pause button shows the pause icon while the game runs and the resume icon while it is paused.
class PauseIcon : public Behaviour {
 public:
  Ref<ui::Image> image;
  void update() override {
    // The icon shown already stays: no handle to it is copied and let go again.
    if (ui::Image* i = image.get()) {
      const auto& wanted = AudioListener::volume() == 1.0f ? pause_ : resume_;
      if (i->sprite() != wanted) i->setSprite(wanted);
    }
  }

 private:
  // The two icons, made once for the program and held here, so that a frame only picks one.
  const std::shared_ptr<const Sprite> pause_ = sprites::pauseIcon();
  const std::shared_ptr<const Sprite> resume_ = sprites::resumeIcon();
};

// ---------------------------------------------------------------- building helpers

GameObject& place(GameObject& o, const glm::vec3& position, float yawDegrees = 0.0f) {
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

ui::Label& label(World& world, GameObject& parent, const std::string& name, glm::vec2 anchor,
                 glm::vec2 position, glm::vec2 size, const std::string& text, float fontSize,
                 const glm::vec4& color = {1, 1, 1, 1}) {
  GameObject& o = rect(world, parent, name, anchor, position, size);
  auto& l = o.addComponent<ui::Label>();
  l.text = text;
  l.fontSize = fontSize;
  l.color = color;
  l.shadowColor = {0.0f, 0.0f, 0.0f, 0.55f};
  return l;
}

GameObject& button(World& world, GameObject& parent, const std::string& name, glm::vec2 anchor,
                   glm::vec2 position, glm::vec2 size, const std::string& text, const glm::vec4& color,
                   std::function<void()> onClick) {
  GameObject& o = rect(world, parent, name, anchor, position, size);
  auto& image = o.addComponent<ui::Image>();
  image.color = color;
  image.cornerRadius = 12.0f;
  o.addComponent<ui::Button>().addListener(std::move(onClick));
  auto& l = label(world, o, name + "Label", {0.5f, 0.5f}, {0.0f, 0.0f}, size, text, 26.0f,
                  {0.08f, 0.08f, 0.1f, 1.0f});
  l.shadowColor = {0.0f, 0.0f, 0.0f, 0.0f};
  return o;
}

// A call of the level controller's operation, for a button.
std::function<void()> engineCall(const Ref<level::Engine>& engine, void (level::Engine::*operation)()) {
  return [engine, operation] {
    if (level::Engine* e = engine.get()) (e->*operation)();
  };
}

void setLayerMatrix(World& world) {
  PhysicsWorld& physics = PhysicsWorld::of(world);
  auto meetsOnly = [&](int layer, std::initializer_list<int> meets) {
    for (int other = 0; other < kLayerCount; ++other)
      physics.setLayerCollision(layer, other, std::find(meets.begin(), meets.end(), other) != meets.end());
  };
  meetsOnly(layers::kCarBody, {layers::kObstacles, layers::kCarBody, layers::kCarFrame});
  meetsOnly(layers::kCarFrame, {layers::kGround, layers::kDriver, layers::kCarBody, layers::kCarFrame});
  meetsOnly(layers::kDriver, {layers::kGround, layers::kCarFrame, layers::kDriver});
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
  ground.addComponent<BoxCollider>(box({500.0f, 1.0f, 500.0f}, {0.0f, -0.5f, 0.0f}, false));

  // Far outside any lot: a ring of trees and lamps, and a low wall on two sides, all without colliders.
  GameObject& decor = world.createObject("Surroundings");
  for (int i = 0; i < 28; ++i) {
    const float a = static_cast<float>(i) / 28.0f * glm::two_pi<float>();
    const float r = 58.0f + static_cast<float>((i * 37) % 11);
    place(buildTree(world, 4.0f + static_cast<float>(i % 4) * 0.7f, &decor.transform()),
          {std::sin(a) * r, 0.0f, std::cos(a) * r}, static_cast<float>(i) * 53.0f);
  }
  for (int i = 0; i < 8; ++i) {
    const float a = (static_cast<float>(i) + 0.5f) / 8.0f * glm::two_pi<float>();
    place(buildLampPost(world, 6.0f, &decor.transform()), {std::sin(a) * 46.0f, 0.0f, std::cos(a) * 46.0f},
          glm::degrees(a) + 180.0f);
  }
  place(buildWall(world, {70.0f, 1.4f, 0.4f}, &decor.transform()), {0.0f, 0.0f, 50.0f});
  place(buildWall(world, {70.0f, 1.4f, 0.4f}, &decor.transform()), {-50.0f, 0.0f, 0.0f}, 90.0f);
  combineStaticMeshes(decor);
}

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
  look.size = modelSizeOf(carFile);
  GameObject& model = buildHatchback(world, look, &car.transform());

  const vehicle::CarController::Definition& def = carFile.controller;
  GameObject& solid = world.createObject("CarBody", &car.transform());
  solid.setLayer(layers::kCarBody);
  solid.addComponent<BoxCollider>(
      box(def.bodySize, {0.0f, def.bodyClearance + def.bodySize.y * 0.5f, 0.0f}, false));

  GameObject& start = world.createObject("DriverDoorStart", &car.transform());
  start.setLayer(layers::kCarFrame);
  start.transform().setLocalPosition(character::kDriverDoorStartPosition);
  start.transform().setLocalEulerAngles({0.0f, character::kDriverDoorStartHeading, 0.0f});
  auto& startTrigger = start.addComponent<BoxCollider>(box({0.5f, 1.8f, 0.5f}, {0.0f, 0.9f, 0.0f}, true));
  out.startTrigger = &start;

  auto& controller = car.addComponent<vehicle::CarController>(def);
  const char* wheels[] = {"wheelFrontLeft", "wheelFrontRight", "wheelRearLeft", "wheelRearRight"};
  for (int i = 0; i < 4; ++i)
    if (Transform* w = model.transform().findDescendant(wheels[i]))
      controller.setWheelObject(i, &w->gameObject());

  GameObject& doorObject = model.transform().findDescendant("doorLeft")->gameObject();
  auto& door = doorObject.addComponent<ClipPlayer>();
  door.addClip(character::doorSwingClip("DoorIn", 70.0f, 1.4f, 2.0f));
  door.addClip(character::doorSwingClip("DoorOut", 70.0f, 1.5f, 2.0f));

  auto& interactive = car.addComponent<character::InteractiveObject>();
  interactive.interactionStartCollider =
      Ref<Collider>(std::static_pointer_cast<Collider>(startTrigger.shared_from_this()));
  interactive.animatorTriggerStart = character::kEnterCarTrigger;
  interactive.carDriversSeatVariables.frontLeftDoor = refOf(door);
  interactive.carDriversSeatVariables.animatorTriggerInterrupt = character::kExitCarTrigger;
  interactive.isInterruptable = true;

  auto& script = car.addComponent<level::PlayerCar>();
  auto crashLook = Material::lit("Crashed object", {1.0f, 0.12f, 0.1f, 1.0f}, 0.4f);
  crashLook->setColor("_EmissionColor", {0.55f, 0.04f, 0.02f, 1.0f});
  script.crashedObjectMaterial = crashLook;
  script.colorGreen = {0.12f, 0.85f, 0.25f, 1.0f};

  GameObject& sound = world.createObject("EngineSound", &car.transform());
  auto& engineLoop = sound.addComponent<AudioSource>(findClip("engine"));
  engineLoop.loop = true;
  engineLoop.volume = 0.35f;
  auto& engineSound = sound.addComponent<CarEngineSound>();
  engineSound.car = refOf(controller);
  engineSound.loop = refOf(engineLoop);

  out.car = &car;
  out.controller = &controller;
  return out;
}

// ---------------------------------------------------------------- the screen

struct Screen {
  GameObject* uiControls = nullptr;
  GameObject* paused = nullptr;
  GameObject* egCompleted = nullptr;
  GameObject* egCrashed = nullptr;
  GameObject* skipPanel = nullptr;
  GameObject* loadingads = nullptr;
  GameObject* panelLoading = nullptr;
  ui::Label* textCompleted = nullptr;
  ui::Slider* gas = nullptr;
  ui::Slider* gasIndicator = nullptr;
  ui::RectTransform* gasPicture = nullptr;
  GameObject* lefthand = nullptr;
  GameObject* righthand = nullptr;
  ui::Label* autoTopCamLabel = nullptr;
  GameObject* autoTopCamButton = nullptr;
};

constexpr glm::vec4 kDim{0.02f, 0.03f, 0.06f, 0.6f};
constexpr glm::vec4 kCard{0.08f, 0.11f, 0.17f, 0.96f};
constexpr glm::vec4 kGreenButton{0.35f, 0.86f, 0.42f, 1.0f};
constexpr glm::vec4 kAmberButton{0.98f, 0.66f, 0.16f, 1.0f};
constexpr glm::vec4 kGreyButton{0.82f, 0.85f, 0.9f, 1.0f};

// The driving controls: the wheel on `side`, the pedals on the other side; the steering hints; the
// top bar. `input` takes their values.
void buildControls(World& world, GameObject& canvas, Screen& s, WheelSide side, vehicle::CarInput*& input,
                   const Ref<level::Engine>& engine) {
  GameObject& controls = world.createObject("uiControls", &canvas.transform());
  controls.addComponent<ui::RectTransform>().stretch();
  s.uiControls = &controls;
  input = &controls.addComponent<vehicle::CarInput>();

  const bool left = side == WheelSide::Left;
  const float wheelAnchor = left ? 0.0f : 1.0f;
  const float pedalAnchor = left ? 1.0f : 0.0f;
  const float toward = left ? 1.0f : -1.0f;  // from the wheel's screen edge inward

  GameObject& wheel = rect(world, controls, "SteeringWheel", {wheelAnchor, 0.0f}, {toward * 190.0f, 185.0f},
                           {290.0f, 290.0f});
  auto& wheelSlider = wheel.addComponent<ui::Slider>();
  wheelSlider.setRange(-1.0f, 1.0f);
  wheelSlider.setValue(0.0f);
  wheelSlider.drawn = false;
  // A real wheel: it turns by the angle the finger sweeps, lock to lock as the picture turns.
  wheelSlider.direction = ui::Slider::Direction::Rotary;
  wheelSlider.rotaryDegrees = 2.0f * kWheelTurnDegrees;
  GameObject& wheelPicture =
      rect(world, wheel, "SteeringWheelPicture", {0.5f, 0.5f}, {0.0f, 0.0f}, {270.0f, 270.0f});
  wheelPicture.addComponent<ui::Image>().setSprite(sprites::steeringWheel());
  addSteeringModes(world, controls, wheel, {wheelAnchor, 0.0f}, {toward * 190.0f, 185.0f}, *input);

  // The pedals, seen from the driver's seat: brake inboard, gas at the edge.
  GameObject& brake =
      rect(world, controls, "BrakePedal", {pedalAnchor, 0.0f}, {-toward * 330.0f, 105.0f}, {150.0f, 120.0f});
  auto& brakeImage = brake.addComponent<ui::Image>();
  brakeImage.setSprite(sprites::brakePedal());
  auto& brakeButton = brake.addComponent<ui::Button>();
  brakeButton.pressedColor = {0.7f, 0.7f, 0.72f, 1.0f};
  label(world, brake, "BrakeLabel", {0.5f, 0.0f}, {0.0f, -14.0f}, {150.0f, 24.0f}, "BRAKE", 18.0f);

  GameObject& gas =
      rect(world, controls, "GasPedal", {pedalAnchor, 0.0f}, {-toward * 150.0f, 150.0f}, {110.0f, 220.0f});
  auto& gasSlider = gas.addComponent<ui::Slider>();
  gasSlider.direction = ui::Slider::Direction::BottomToTop;
  gasSlider.setRange(0.0f, 1.0f);
  gasSlider.setValue(0.0f);
  gasSlider.drawn = false;
  GameObject& gasPicture = world.createObject("GasPedalPicture", &gas.transform());
  auto& gasRect = gasPicture.addComponent<ui::RectTransform>();
  gasRect.place({0.5f, 0.0f}, {0.0f, 10.0f}, {96.0f, 200.0f});
  gasRect.pivot = {0.5f, 0.0f};  // the pedal hinges at its foot
  gasPicture.addComponent<ui::Image>().setSprite(sprites::gasPedal());
  label(world, gas, "GasLabel", {0.5f, 0.0f}, {0.0f, -14.0f}, {150.0f, 24.0f}, "GAS", 18.0f);
  s.gas = &gasSlider;
  s.gasPicture = &gasRect;

  GameObject& indicator =
      rect(world, controls, "GasIndicator", {pedalAnchor, 0.0f}, {-toward * 62.0f, 150.0f}, {14.0f, 200.0f});
  auto& indicatorSlider = indicator.addComponent<ui::Slider>();
  indicatorSlider.direction = ui::Slider::Direction::BottomToTop;
  indicatorSlider.setRange(0.0f, 1.0f);
  indicatorSlider.interactable = false;
  indicatorSlider.fillColor = {0.35f, 0.86f, 0.42f, 1.0f};
  indicatorSlider.handleColor = {1.0f, 1.0f, 1.0f, 0.0f};
  s.gasIndicator = &indicatorSlider;

  // The steering hints, one for each side; the level controller shows the one of the stored side.
  for (const bool handLeft : {true, false}) {
    GameObject& hand =
        rect(world, controls, handLeft ? "lefthand" : "righthand", {handLeft ? 0.0f : 1.0f, 0.0f},
             {(handLeft ? 1.0f : -1.0f) * 190.0f, 372.0f}, {230.0f, 64.0f});
    auto& arrows = hand.addComponent<ui::Image>();
    arrows.setSprite(sprites::steerArrows());
    arrows.raycastTarget = false;
    label(world, hand, (handLeft ? "lefthand" : "righthand") + std::string("Label"), {0.5f, 0.5f},
          {0.0f, 26.0f}, {230.0f, 30.0f}, "DRAG TO STEER", 18.0f);
    (handLeft ? s.lefthand : s.righthand) = &hand;
  }

  // The top bar: the level's number and the automatic top camera's switch.
  auto& title =
      label(world, controls, "LevelTitle", {0.5f, 1.0f}, {0.0f, -42.0f}, {400.0f, 50.0f}, "LEVEL", 34.0f);
  title.gameObject().addComponent<LevelTitle>().label = refOf(title);
  GameObject& topCam =
      rect(world, controls, "ButtonAutoTopCam", {0.0f, 1.0f}, {130.0f, -44.0f}, {220.0f, 52.0f});
  auto& topCamImage = topCam.addComponent<ui::Image>();
  topCamImage.color = {0.05f, 0.07f, 0.11f, 0.78f};
  topCamImage.cornerRadius = 12.0f;
  topCam.addComponent<ui::Button>();
  auto& topCamLabel = label(world, topCam, "ButtonAutoTopCamLabel", {0.5f, 0.5f}, {0.0f, 0.0f},
                            {220.0f, 52.0f}, "AUTO TOP CAM", 20.0f, {0.55f, 0.9f, 1.0f, 1.0f});
  s.autoTopCamLabel = &topCamLabel;
  s.autoTopCamButton = &topCam;
  label(world, controls, "KeysHint", {0.5f, 0.0f}, {0.0f, 22.0f}, {700.0f, 26.0f}, game::keysHint(world),
        16.0f, {1.0f, 1.0f, 1.0f, 0.75f});

  auto& driving = controls.addComponent<OnScreenDrivingControls>();
  driving.input = refOf(*input);
  driving.wheel = refOf(wheelSlider);
  driving.wheelPicture = wheelPicture.ref();
  driving.gas = refOf(gasSlider);
  driving.gasPicture = refOf(gasRect);
  driving.brake = refOf(brakeButton);
  driving.engine = engine;
}

void buildPanels(World& world, GameObject& canvas, Screen& s, const Ref<level::Engine>& engine) {
  using E = level::Engine;

  // Pause: 0 resume, 1 main menu (both shown by the pause chain), 2 the title.
  GameObject& paused = fullScreen(world, canvas, "paused", kDim);
  button(world, paused, "PauseResumeGame", {0.5f, 0.5f}, {0.0f, 10.0f}, {320.0f, 70.0f}, "RESUME",
         kGreenButton, engineCall(engine, &E::PauseResumeGame))
      .setActive(false);
  button(world, paused, "MainMenu", {0.5f, 0.5f}, {0.0f, -80.0f}, {320.0f, 70.0f}, "MAIN MENU", kGreyButton,
         engineCall(engine, &E::MainMenu))
      .setActive(false);
  label(world, paused, "PausedTitle", {0.5f, 0.5f}, {0.0f, 120.0f}, {600.0f, 80.0f}, "PAUSED", 56.0f);
  paused.setActive(false);
  s.paused = &paused;

  // The pause button stays above the pause panel, so a second press resumes at once.
  GameObject& pause = rect(world, canvas, "PauseResumeGame", {1.0f, 1.0f}, {-56.0f, -48.0f}, {72.0f, 72.0f});
  auto& pauseImage = pause.addComponent<ui::Image>();
  pauseImage.setSprite(sprites::pauseIcon());
  pause.addComponent<ui::Button>().addListener(engineCall(engine, &E::PauseResumeGame));
  pause.addComponent<PauseIcon>().image = refOf(pauseImage);

  // Completed: 0 the card with the text, 1 next level, 2 main menu.
  GameObject& completed = fullScreen(world, canvas, "egCompleted", kDim);
  GameObject& completedCard =
      rect(world, completed, "CompletedCard", {0.5f, 0.5f}, {0.0f, 10.0f}, {600.0f, 400.0f});
  auto& completedCardImage = completedCard.addComponent<ui::Image>();
  completedCardImage.color = kCard;
  completedCardImage.cornerRadius = 22.0f;
  s.textCompleted = &label(world, completedCard, "TextCompleted", {0.5f, 1.0f}, {0.0f, -70.0f},
                           {560.0f, 70.0f}, "COMPLETED LEVEL", 44.0f, {0.45f, 0.95f, 0.5f, 1.0f});
  label(world, completedCard, "CompletedSubtitle", {0.5f, 1.0f}, {0.0f, -128.0f}, {560.0f, 36.0f},
        "Parked right on the mark.", 24.0f, {0.85f, 0.9f, 1.0f, 1.0f});
  button(world, completed, "ButtonNextLevel", {0.5f, 0.5f}, {0.0f, -40.0f}, {340.0f, 70.0f}, "NEXT LEVEL",
         kGreenButton, engineCall(engine, &E::ButtonNextLevel))
      .setActive(false);
  button(world, completed, "MainMenu", {0.5f, 0.5f}, {0.0f, -130.0f}, {340.0f, 70.0f}, "MAIN MENU",
         kGreyButton, engineCall(engine, &E::MainMenu))
      .setActive(false);
  completed.setActive(false);
  s.egCompleted = &completed;

  // Crashed: 0 the card, 1 retry (2 main menu, GamePanels.cpp).
  GameObject& crashed = fullScreen(world, canvas, "egCrashed", kDim);
  // Taller than the completed card: the skip offer sits under the retry button.
  GameObject& crashedCard =
      rect(world, crashed, "CrashedCard", {0.5f, 0.5f}, {0.0f, -5.0f}, {600.0f, 430.0f});
  auto& crashedCardImage = crashedCard.addComponent<ui::Image>();
  crashedCardImage.color = kCard;
  crashedCardImage.cornerRadius = 22.0f;
  label(world, crashedCard, "CrashedTitle", {0.5f, 1.0f}, {0.0f, -55.0f}, {560.0f, 70.0f}, "LEVEL FAILED",
        44.0f, {1.0f, 0.42f, 0.36f, 1.0f});
  label(world, crashedCard, "CrashedSubtitle", {0.5f, 1.0f}, {0.0f, -113.0f}, {560.0f, 36.0f},
        "The car touched something.", 24.0f, {0.85f, 0.9f, 1.0f, 1.0f});
  button(world, crashed, "ButtonRestartLevel", {0.5f, 0.5f}, {-135.0f, -40.0f}, {250.0f, 70.0f}, "RETRY",
         kGreenButton, engineCall(engine, &E::ButtonRestartLevel))
      .setActive(false);
  crashed.setActive(false);
  s.egCrashed = &crashed;
  placements::placeOutcomePanelScripts(world, completed, crashed);

  // The skip offer, under the retry button.
  GameObject& skip = rect(world, canvas, "skipPanel", {0.5f, 0.5f}, {0.0f, -140.0f}, {420.0f, 110.0f});
  button(world, skip, "SkipLevelButton", {0.5f, 1.0f}, {0.0f, -35.0f}, {340.0f, 70.0f}, "SKIP LEVEL",
         kAmberButton, engineCall(engine, &E::SkipLevelButton));
  auto& tokens = label(world, skip, "SkipTokens", {0.5f, 0.0f}, {0.0f, 16.0f}, {420.0f, 28.0f}, "", 20.0f,
                       {0.85f, 0.9f, 1.0f, 1.0f});
  skip.addComponent<TokenCount>().label = refOf(tokens);
  skip.setActive(false);
  s.skipPanel = &skip;

  // The overlay while an interstitial is asked for; the outcome card stays readable under it.
  GameObject& ads = fullScreen(world, canvas, "loadingads", {0.02f, 0.03f, 0.06f, 0.45f});
  label(world, ads, "LoadingAdsText", {0.5f, 0.0f}, {0.0f, 90.0f}, {600.0f, 40.0f}, "LOADING...", 28.0f);
  ads.setActive(false);
  s.loadingads = &ads;

  GameObject& loading = fullScreen(world, canvas, "panelLoading", {0.05f, 0.07f, 0.11f, 1.0f});
  label(world, loading, "PanelLoadingText", {0.5f, 0.5f}, {0.0f, 0.0f}, {600.0f, 60.0f}, "LOADING...", 40.0f);
  loading.addComponent<ads::LoadingAd>().sceneIndex = 3;
  loading.setActive(false);
  s.panelLoading = &loading;
}

// ---------------------------------------------------------------- the scene

void buildGameScene(World& world, WheelSide side) {
  setLayerMatrix(world);

  // The level controller first: its awake loads the layout and places the car before the scripts that
  // build on the car's place wake.
  GameObject& engineObject = world.createObject("Engine");
  auto& engine = engineObject.addComponent<level::Engine>();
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
  const glm::vec3 behind = focus + glm::vec3(0.0f, std::sin(pitch), -std::cos(pitch)) * kFollowDistance;
  // High behind and to the right, looking over the car into the lot; both ends look the same way, so
  // the car stays in view all the way.
  const glm::vec3 above{7.0f, 15.0f, -13.0f};
  const LocalPose introStart{above, lookRotation(above, {0.0f, 0.0f, 5.0f})};
  const LocalPose introEnd{behind, lookRotation(behind, focus)};
  cameraObject.transform().setLocalPosition(introStart.position);
  cameraObject.transform().setLocalRotation(introStart.rotation);
  cameraObject.addComponent<Animator>(makeIntroCameraController(introStart, introEnd, kIntroSeconds));
  auto& follow = cameraObject.addComponent<vehicle::FollowCamera>();
  follow.setTarget(car.car);
  follow.setDistance(kFollowDistance);
  follow.setFocusHeight(kFollowHeight);
  follow.setVerticalOrbitAngle(kFollowPitch);
  follow.setEnabled(false);

  GameObject& crash = world.createObject("CrashSound");
  crash.addComponent<AudioSource>(findClip("crash")).volume = 0.9f;

  GameObject& canvas = world.createObject("GameCanvas");
  canvas.addComponent<ui::Canvas>();
  Screen screen;
  vehicle::CarInput* input = nullptr;
  buildControls(world, canvas, screen, side, input, engineRef);
  buildPanels(world, canvas, screen, engineRef);
  buildDrivingAids(world, *screen.uiControls, *car.car, follow);
  buildRetryHelpers(world, canvas, *screen.egCrashed, engineRef);
  buildResultPanel(world, canvas, *screen.egCompleted, *car.car, engineRef);
  fitGameScreen(world, canvas, cameraObject);

  GameObject& managerObject = world.createObject("CarSceneManager");
  auto& manager = managerObject.addComponent<vehicle::CarSceneManager>();
  manager.setPlayerCar(car.controller);
  manager.setDrivingControls(input);
  manager.setFollowCamera(&follow);
  manager.setEnabled(false);

  // The around-car camera switch rides with the car on a shell a little larger than the car's body.
  GameObject& shell = world.createObject("CarAroundShell");
  shell.setLayer(layers::kCameraShell);
  Rigidbody::Definition shellBody;
  shellBody.isKinematic = true;
  shell.addComponent<Rigidbody>(shellBody);
  shell.addComponent<BoxCollider>(box({2.8f, 1.4f, 5.0f}, {0.0f, 0.85f, 0.0f}, true));
  auto& around = shell.addComponent<cameras::CarAroundControl>();
  around.textAutoTopCam = refOf(*screen.autoTopCamLabel);
  const Ref<cameras::CarAroundControl> aroundRef = refOf(around);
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

  placement.car = car.car->ref();
  placement.rigRoot = driver.rigRoot->ref();
  placement.driverBody = driver.body->ref();
  placement.driverModel = driver.model->ref();
  placement.cameraRig = cameraRig.ref();
  placement.shell = shell.ref();
}

}  // namespace

GameSceneSwitches& gameSceneSwitches(World& world) {
  return world.service<GameSceneSwitches>();
}

void registerGameScenes(World& world) {
  world.registerScene(kGameSceneLeft, kGameSceneLeftName,
                      [](World& w) { buildGameScene(w, WheelSide::Left); });
  world.registerScene(kGameSceneRight, kGameSceneRightName,
                      [](World& w) { buildGameScene(w, WheelSide::Right); });
}

}  // namespace scenes
