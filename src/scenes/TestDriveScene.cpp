/*
 * Assembles a free-driving scene from the demo lot, one car and two cameras. Two models share the
 * car: the package's controller moves it, while the alternate controller, physics, drivetrain and
 * wheels hold the engine switch, floating state and grip. A link script on the car passes state
 * between them each frame. Keys and on-screen buttons go through the same methods of one controls
 * script, so both behave alike. The build order matters: the lot comes before its colliders, the
 * car before the cameras that follow it, and the cameras before the controls that switch them.
 */
#include "scenes/TestDriveScene.hpp"

#include <array>
#include <string>

#include "cameras/CameraController.hpp"
#include "cameras/CameraOrbitCenterInfo.hpp"
#include "cameras/Newcamrotatetry.hpp"
#include "extras/CarControllerAlt.hpp"
#include "extras/CarPhysics.hpp"
#include "extras/SoundController.hpp"
#include "extras/TractionHelper.hpp"
#include "extras/Wheel.hpp"
#include "extras/Wing.hpp"
#include "game/Layers.hpp"
#include "overlay/CGUI.hpp"
#include "overlay/ShowFps.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/input/Input.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/Models.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Widgets.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/CarDefinition.hpp"
#include "platform/vehicle/CarInput.hpp"
#include "publisher/ads/AdConsent.hpp"
#include "publisher/ads/PanelAds.hpp"
#include "publisher/ads/TestAdsScript.hpp"
#include "publisher/ads/VelmorantAds.hpp"
#include "scenes/CarModel.hpp"
#include "scenes/DemoScene.hpp"
#include "uikit/Kit.hpp"

namespace scenes {
namespace {

using namespace platform;
using namespace uikit;
namespace theme = uikit::theme;
namespace layers = game::layers;

constexpr int kMenuScene = 1;
constexpr glm::vec3 kCarStart{0.0f, 0.6f, 2.2f};
constexpr float kCarYaw = 90.0f;  // along the lane between the two rows of bays

// Where the screen's pieces go (reference units, see uikit::Place).
namespace layout {
// The title at the top, BACK and AD TEST at the upper right, the engine switch at the lower right.
constexpr Place kTitle{{0.5f, 1.0f}, {0.0f, -40.0f}, {400.0f, 50.0f}};
constexpr Place kBack{{1.0f, 1.0f}, {-100.0f, -44.0f}, {160.0f, theme::kButtonHeight}};
constexpr Place kAds{{1.0f, 1.0f}, {-270.0f, -44.0f}, {140.0f, theme::kButtonHeight}};
constexpr Place kEngine{{1.0f, 0.0f}, {-130.0f, 60.0f}, {220.0f, theme::kBigButtonHeight}};
// The ad test panel at the right, its buttons in a column from the top.
constexpr Place kAdPanel{{1.0f, 0.5f}, {-150.0f, 0.0f}, {260.0f, 380.0f}};
// Six buttons start at -40 and step down by 58, so the last sits at -40 - 5 * 58 = -330 within the
// panel's height of 380. At 46 high they leave gaps of 12; a seventh would need a taller panel.
constexpr float kAdFirstY = -40.0f, kAdPitch = 58.0f;
constexpr glm::vec2 kAdButtonSize{220.0f, 46.0f};
constexpr Place kLoadingText = centred({600.0f, 60.0f});
// The menu's TEST DRIVE button, under QUIT.
constexpr Place kMenuButton{{0.0f, 0.5f}, {230.0f, -266.0f}, {380.0f, theme::kButtonHeight}};
}  // namespace layout

// The keys that work here, for the help overlay.
constexpr std::array<overlay::HelpRow, 12> kTestDriveHelp{{
    {0.0f, "WASD / arrows - drive"},
    {30.0f, "Space - handbrake"},
    {60.0f, "E - engine on/off"},
    {90.0f, "Mouse or finger - look"},
    {120.0f, "C - orbit / showroom camera"},
    {150.0f, "R - start again"},
    {180.0f, "Escape - back to menu"},
    {210.0f, "With the engine on:"},
    {240.0f, "F - float/land"},
    {270.0f, "Space - jump"},
    {300.0f, "Shift / Ctrl - up / down"},
    {330.0f, "F1 - hide this help"},
}};

// Hands the alternate controller's switch to the package's car and the package's state back to the
// alternate model's parts: the package drives while the alternate controller may and the car is on its
// wheels; its engine runs with the switch; the front wheels' steer angle and the throttle go to the
// Wheels and the Drivetrain; the grip the traction aid gives the front Wheels goes to the tyres.
class AltCarLink : public Behaviour {
 public:
  Ref<extras::CarControllerAlt> alt;
  Ref<extras::CarPhysics> physics;
  Ref<vehicle::CarController> car;
  Ref<vehicle::CarInput> input;
  Ref<extras::Drivetrain> drivetrain;
  // Slot 0 is the front left wheel and slot 1 the front right, the numbers the package's
  // controller knows them by.
  std::array<Ref<extras::Wheel>, 2> front;

  void update() override {
    extras::CarControllerAlt* a = alt.get();
    extras::CarPhysics* p = physics.get();
    vehicle::CarController* c = car.get();
    vehicle::CarInput* in = input.get();
    // These four are needed together, so if one is gone the whole frame is skipped; wheels and
    // drivetrain are optional and checked one by one below.
    if (!a || !p || !c || !in) return;
    // Floating takes the input away but not the engine: the engine check below looks at canControl
    // alone, so a floating car keeps its engine running.
    const bool drives = a->canControl && !p->floatingCar;
    if (in->enabled() != drives) in->setEnabled(drives);
    // toggleEngine flips the state, so it is called only when the two sides differ; called every
    // frame it would switch the engine on and off in turn.
    if (c->engineRunning() != a->canControl) c->toggleEngine();
    // The share of steering in use times the limit at the present speed gives degrees: a share of
    // 0.5 with a limit of 30 makes 15.
    const float steerDegrees = c->appliedSteering() * c->steerLimit(c->speedKmh());
    for (std::size_t i = 0; i < front.size(); ++i)
      if (extras::Wheel* w = front[i].get()) {
        w->steering = steerDegrees;
        // Data runs both ways here: the steer angle goes out to the Wheel, and the grip it holds
        // comes back to the tyre of the same number.
        c->setWheelGrip(static_cast<int>(i), w->grip);
      }
    if (extras::Drivetrain* d = drivetrain.get()) d->throttle = c->inputs().gas;
  }
};

// E switches the engine, C switches between the orbit camera and the showroom camera (a drag turns it
// round the car, which it circles by itself when left alone), Escape goes back to the menu; the engine
// button's caption follows the engine.
class TestDriveControls : public Behaviour {
 public:
  Ref<extras::CarPhysics> physics;
  Ref<ui::Label> engineCaption;
  Ref<GameObject> orbitCamera, showroomCamera;

  // The showroom camera's own state decides, and the orbit camera gets the opposite, so exactly
  // one of them is on afterwards. If either is gone nothing changes, which keeps the remaining one
  // from being switched off.
  void SwitchCamera() {
    GameObject* orbit = orbitCamera.get();
    GameObject* showroom = showroomCamera.get();
    if (!orbit || !showroom) return;
    const bool toShowroom = !showroom->activeSelf();
    showroom->setActive(toShowroom);
    orbit->setActive(!toShowroom);
  }

  // Asks the physics script for the state instead of keeping a flag here, so the E key and the
  // screen button cannot disagree.
  void ToggleEngine() {
    extras::CarPhysics* p = physics.get();
    if (!p) return;
    if (p->engineRunning())
      p->OffEngine();
    else
      p->StartEngine();
  }
  void BackToMenu() { world().loadScene(kMenuScene); }

  void update() override {
    const Input& in = Input::of(world());
    // Keys are handled before the caption is worked out, so the caption is compared with the
    // engine's state after this frame's key press.
    if (in.getKeyDown("e")) ToggleEngine();
    if (in.getKeyDown("c")) SwitchCamera();
    if (in.getKeyDown("escape")) BackToMenu();
    const extras::CarPhysics* p = physics.get();
    if (ui::Label* l = engineCaption.get()) {
      // The caption names what a press will do, not the present state: a running engine shows
      // "ENGINE OFF". Without the physics script it stays at "ENGINE ON".
      const char* caption = p && p->engineRunning() ? "ENGINE OFF" : "ENGINE ON";
      if (l->text != caption) l->text = caption;
    }
  }
};

// The orbit camera's centre rides on the car: once the camera has made it ("Orbit Center"), it goes
// under `follow`, and the camera's own glide eases it onto that point.
class OrbitCentreOnCar : public Behaviour {
 public:
  Ref<GameObject> follow;
  // The centre is looked up once, so it has to exist by the time start runs; if it is not found,
  // nothing is put under the car.
  void start() override {
    GameObject* f = follow.get();
    if (!f) return;
    if (GameObject* centre = world().find("Orbit Center"))
      centre->transform().setParent(&f->transform(), true);
  }
};

BoxCollider::Definition solidBox(const glm::vec3& size, const glm::vec3& center) {
  BoxCollider::Definition d;
  d.size = size;
  d.center = center;
  return d;
}

// Plain pointers into the world, which owns the objects. They serve only while the scene is being
// built; scripts that live on get a Ref made from them.
struct AltCar {
  GameObject* car = nullptr;
  extras::CarPhysics* physics = nullptr;
  vehicle::CarController* controller = nullptr;
  vehicle::CarInput* input = nullptr;
  GameObject* follow = nullptr;
};

// Builds the car root first, then hangs the model, the solid body, lamps and wing under it, and
// adds the scripts to the root. The scripts come in order of need: those that refer to others are
// added after them, with the link last.
AltCar buildAltCar(World& world) {
  AltCar out;
  GameObject& car = world.createObject("TestCar");
  car.setLayer(layers::kCarBody);
  car.transform().setPosition(kCarStart);
  car.transform().setEulerAngles({0.0f, kCarYaw, 0.0f});
  Rigidbody::Definition body;
  body.mass = 1200.0f;
  car.addComponent<Rigidbody>(body);
  HatchbackOptions look;
  look.name = "TestCarModel";
  look.paint = {0.12f, 0.42f, 0.85f, 1.0f};
  // The model's size and the controller's measures come from the same built-in car, so the visible
  // wheels and body fit the physical ones. Taking one from another car would pull them apart.
  look.size = modelSizeOf(vehicle::builtInCar());
  GameObject& model = buildHatchback(world, look, &car.transform());
  const vehicle::CarController::Definition& def = vehicle::builtInCar().controller;
  GameObject& solid = world.createObject("TestCarBody", &car.transform());
  solid.setLayer(layers::kCarBody);
  // The box starts at the body's clearance above the origin. With a clearance of 0.3 and a height
  // of 1.0, for example, the centre lies at 0.8 and the underside at 0.3, which leaves room for
  // the wheels below.
  solid.addComponent<BoxCollider>(
      solidBox(def.bodySize, {0.0f, def.bodyClearance + def.bodySize.y * 0.5f, 0.0f}));

  auto& controller = car.addComponent<vehicle::CarController>(def);
  // The order is the wheel numbering used by the controller, with the front pair first; the
  // traction and link loops below take entries 0 and 1 as the front wheels.
  const char* wheelNames[] = {"wheelFrontLeft", "wheelFrontRight", "wheelRearLeft", "wheelRearRight"};
  std::array<extras::Wheel*, 4> wheels{};
  for (int i = 0; i < 4; ++i)
    if (Transform* w = model.transform().findDescendant(wheelNames[i])) {
      // The same object serves both models: the package's controller takes it as its wheel, and
      // the alternate model's Wheel sits on it. A name not found leaves a null entry that later
      // loops skip.
      controller.setWheelObject(i, &w->gameObject());
      wheels[static_cast<std::size_t>(i)] = &w->gameObject().addComponent<extras::Wheel>();
    }
  auto& input = world.createObject("TestCarControls").addComponent<vehicle::CarInput>();
  input.setCar(&controller);
  input.setEnabled(false);  // until the engine runs

  // The alternate model's controller, drivetrain and engine sound.
  auto& alt = car.addComponent<extras::CarControllerAlt>();
  auto& drivetrain = car.addComponent<extras::Drivetrain>();
  auto& starter = car.addComponent<AudioSource>(findClip("engineStart"));
  starter.volume = 0.8f;
  // Both sources sit on the car itself, so the sound controller is told by reference which one is
  // the starter and which the running engine.
  auto& loop = car.addComponent<AudioSource>(findClip("engine"));
  auto& sound = car.addComponent<extras::SoundController>();
  sound.engineStart = refOf(starter);
  sound.engineLoop = refOf(loop);
  sound.drivetrain = refOf(drivetrain);

  GameObject& lights = world.createObject("Headlights", &car.transform());
  // One material is shared by both lamps, so a change to its glow shows on the two together.
  auto glow = Material::lit("Headlight", {1.0f, 0.97f, 0.85f, 1.0f}, 0.2f);
  glow->setColor("_EmissionColor", {1.0f, 0.95f, 0.75f, 1.0f});
  for (const float x : {-0.55f, 0.55f}) {
    GameObject& lamp = world.createObject("Headlight", &lights.transform());
    lamp.transform().setLocalPosition({x, 0.72f, 1.98f});
    lamp.addComponent<MeshRenderer>(primitives::box({0.3f, 0.12f, 0.06f}), std::vector{glow});
  }
  // The lamps hang under one group object so that a single switch covers both; the group starts
  // dark and is handed to the physics script below.
  lights.setActive(false);

  GameObject& wing = world.createObject("RearWing", &car.transform());
  wing.transform().setLocalPosition({0.0f, 1.42f, -1.75f});
  wing.transform().setLocalEulerAngles({0.0f, 0.0f, 180.0f});  // upside down: presses the car down
  wing.addComponent<MeshRenderer>(primitives::box({1.3f, 0.05f, 0.32f}),
                                  std::vector{Material::lit("Wing", {0.1f, 0.1f, 0.12f, 1.0f}, 0.5f)});
  wing.addComponent<extras::Wing>().liftCoefficient = 1.2f;

  auto& physics = car.addComponent<extras::CarPhysics>();
  // A mask has one bit per layer: layer 3 would give 8. Only the ground's bit is set, so the car's
  // own body and the parked cars do not count.
  physics.mask = 1u << layers::kGround;
  physics.forceMultiplyer = 9000.0f;
  physics.levitationHeight = 1.6f;
  // The force is tied to the mass set above: 240000 / 1200 is 200 m/s² and a step of 0.02 s makes
  // 4 m/s. A heavier body needs a larger force for the same jump.
  physics.jumpForce = {0.0f, 240000.0f, 0.0f};  // one step of it lifts the car at about 4 m/s
  physics.carControllerAlt = refOf(alt);
  physics.headlights = lights.ref();

  auto& traction = car.addComponent<extras::TractionHelper>();
  // A missing front wheel is simply left out of this list, which then is shorter.
  for (int i = 0; i < 2; ++i)
    if (extras::Wheel* w = wheels[static_cast<std::size_t>(i)]) traction.front.push_back(refOf(*w));

  auto& link = car.addComponent<AltCarLink>();
  link.alt = refOf(alt);
  link.physics = refOf(physics);
  link.car = refOf(controller);
  link.input = refOf(input);
  link.drivetrain = refOf(drivetrain);
  // Here the place in the array matters, unlike in the traction list: a missing wheel leaves its
  // slot empty, so the other keeps its number and its grip reaches the right tyre.
  for (int i = 0; i < 2; ++i)
    if (extras::Wheel* w = wheels[static_cast<std::size_t>(i)])
      link.front[static_cast<std::size_t>(i)] = refOf(*w);

  // An empty point 1.1 above the car's origin that moves with it; the orbit camera's centre is put
  // under it when the scene starts.
  GameObject& follow = world.createObject("OrbitFollow", &car.transform());
  follow.transform().setLocalPosition({0.0f, 1.1f, 0.0f});
  out.car = &car;
  out.physics = &physics;
  out.controller = &controller;
  out.input = &input;
  out.follow = &follow;
  return out;
}

// The lot is looks only: the ground and the parked cars get solid boxes here.
void addLotColliders(World& world) {
  GameObject& ground = world.createObject("TestDriveGround");
  ground.setLayer(layers::kGround);
  // A slab 1 unit thick with its centre at -0.5 has its upper face at y = 0, the level the car
  // drives on.
  ground.addComponent<BoxCollider>(solidBox({400.0f, 1.0f, 400.0f}, {0.0f, -0.5f, 0.0f}));
  // The parked cars are found by the names the lot gives them, "ParkedCar1" to "ParkedCar6", so
  // the lot must be built first. A name not found is skipped and that car stays without a
  // collider.
  for (int i = 1; i <= 6; ++i)
    if (GameObject* parked = world.find("ParkedCar" + std::to_string(i))) {
      parked->setLayer(layers::kObstacles);
      parked->addComponent<BoxCollider>(solidBox({1.8f, 1.5f, 4.1f}, {0.0f, 0.75f, 0.0f}));
    }
}

void buildTestDrive(World& world) {
  buildDemoLot(world);
  addLotColliders(world);
  const AltCar car = buildAltCar(world);

  GameObject& centreInfo = world.createObject("OrbitCenterInfo");
  auto& info = centreInfo.addComponent<cameras::CameraOrbitCenterInfo>();
  info.closeOffset = {0.0f, 0.0f, 0.0f};
  info.normalOffset = {0.0f, 0.8f, -7.0f};
  info.zoomOffset = {0.5f, 0.5f, -3.5f};
  GameObject& aim = world.createObject("CameraTarget");
  GameObject& cameraObject = world.createObject("Main Camera");
  auto& camera = cameraObject.addComponent<Camera>();
  camera.fieldOfView = 60.0f;
  camera.nearClipPlane = 0.1f;
  camera.farClipPlane = 300.0f;
  auto& orbit = cameraObject.addComponent<cameras::CameraController>();
  orbit.currentOrbitCenter = refOf(info);
  orbit.cameraTarget = aim.ref();
  // Ground and parked cars are in the mask; the car's own body layer is left out because the
  // camera circles that very car.
  orbit.mask = (1u << layers::kGround) | (1u << layers::kObstacles);
  // The view starts with the car's own yaw, so a change to the car's starting direction turns the
  // camera along with it.
  orbit.angleH = kCarYaw;
  orbit.angleV = -12.0f;
  auto& centreOnCar = cameraObject.addComponent<OrbitCentreOnCar>();
  centreOnCar.follow = car.follow->ref();
  car.physics->cameraController = refOf(orbit);

  // The showroom camera, shown instead of the orbit camera on C: the touch-rotate camera on the car.
  GameObject& showroomObject = world.createObject("Showroom Camera");
  // The start is (4, 2.6, 6.2). The offset (4, 2, 4) has a length of 6, the square root of 36, the
  // same as the average distance set below, so the two should be changed together.
  showroomObject.transform().setPosition(kCarStart + glm::vec3(4.0f, 2.0f, 4.0f));
  showroomObject.transform().lookAt(kCarStart);
  auto& showroomView = showroomObject.addComponent<Camera>();
  showroomView.fieldOfView = 60.0f;
  showroomView.nearClipPlane = 0.1f;
  showroomView.farClipPlane = 300.0f;
  auto& showroom = showroomObject.addComponent<cameras::Newcamrotatetry>();
  showroom.targetObject = car.car->ref();
  showroom.targetOffset = {0.0f, -0.8f, 0.0f};  // look at the car's middle, not its wheels
  showroom.averageDistance = 6.0f;
  // Only the orbit camera is on at the start, the state from which SwitchCamera's first call turns
  // the showroom on.
  showroomObject.setActive(false);

  auto& help = world.createObject("Help").addComponent<overlay::CGUI>();
  help.sceneHelp = kTestDriveHelp;
  world.createObject("FrameRate").addComponent<overlay::ShowFps>();
  world.createObject("VelmorantAds").addComponent<ads::VelmorantAds>().userConsent =
      ads::storedAdConsent(world);

  GameObject& canvas = world.createObject("TestDriveCanvas");
  canvas.addComponent<ui::Canvas>();
  auto& panelAds = canvas.addComponent<ads::PanelAds>();
  panelAds.PanelAdsIndex = kTestDrivePlacement;
  panelAds.SmartBannerIndex = kTestDrivePlacement;
  using namespace layout;
  auto& title = label(world, canvas, "TestDriveTitle", kTitle, "TEST DRIVE", theme::kFontHud);
  // The title stands over the sky: a dark backing keeps it readable.
  backText(title.gameObject(), kTitle.size);

  auto& controls = canvas.addComponent<TestDriveControls>();
  controls.physics = refOf(*car.physics);
  controls.orbitCamera = cameraObject.ref();
  controls.showroomCamera = showroomObject.ref();
  const Ref<TestDriveControls> controlsRef = refOf(controls);
  // Makes a button action from a method of the controls. Both lambdas copy the Ref and the method
  // pointer, because the buttons keep the action after this function and its locals are gone.
  auto call = [controlsRef](void (TestDriveControls::*step)()) {
    return [controlsRef, step] {
      if (TestDriveControls* c = controlsRef.get()) (c->*step)();
    };
  };
  button(world, canvas, "ButtonBack", kBack, "BACK", theme::kButtonLight,
         call(&TestDriveControls::BackToMenu), theme::kFontBody);
  GameObject& engine = button(world, canvas, "ButtonEngine", kEngine, "ENGINE ON", theme::kPrimary,
                              call(&TestDriveControls::ToggleEngine), theme::kFontBody);
  controls.engineCaption = refOf(captionOf(engine));

  // The ad test panel, behind a small button.
  GameObject& adPanel =
      card(world, canvas, "AdTestPanel", kAdPanel, theme::kPanel, theme::kRadiusCard).gameObject();
  auto& adTest = adPanel.addComponent<ads::TestAdsScript>();
  adTest.SceneIndex = kTestDrivePlacement;
  // The big banner takes the placement after the scene's own, so that number must stay reserved
  // for it.
  adTest.BigSceneIndex = kTestDrivePlacement + 1;
  const Ref<ads::TestAdsScript> adRef = refOf(adTest);
  const std::pair<const char*, void (ads::TestAdsScript::*)()> adButtons[] = {
      {"BANNER", &ads::TestAdsScript::Banner},
      {"BIG BANNER", &ads::TestAdsScript::BigBanner},
      {"HIDE BANNER", &ads::TestAdsScript::HideBanner},
      {"INTERSTITIAL", &ads::TestAdsScript::ShowInterstitial},
      {"REWARDED", &ads::TestAdsScript::RewardedVideo},
      {"RELOAD", &ads::TestAdsScript::Reload}};
  float y = kAdFirstY;
  for (const auto& entry : adButtons) {
    // Copied out of the entry, since the button's action outlives both the loop and the local
    // table.
    const auto step = entry.second;
    // The object's name is the prefix plus the caption as written, spaces included: "AdTestBIG
    // BANNER". Changing a caption therefore changes the name by which the button is found.
    button(
        world, adPanel, std::string("AdTest") + entry.first, {{0.5f, 1.0f}, {0.0f, y}, kAdButtonSize},
        entry.first, theme::kButtonLight,
        [adRef, step] {
          if (ads::TestAdsScript* t = adRef.get()) (t->*step)();
        },
        theme::kFontBody);
    y -= kAdPitch;
  }
  // The loading page belongs to the canvas and not to the ad panel, so closing the panel does not
  // hide it. It starts hidden and the test script gets a reference to it.
  GameObject& adLoading = fullScreen(world, canvas, "AdTestLoading", theme::kLoading);
  plainLabel(world, adLoading, "AdTestLoadingText", kLoadingText, "LOADING...", theme::kFontTitle);
  adLoading.setActive(false);
  adTest.LoadingAd = adLoading.ref();
  adPanel.setActive(false);
  const Ref<GameObject> adPanelRef = adPanel.ref();
  button(
      world, canvas, "ButtonAds", kAds, "AD TEST", theme::kButtonDark,
      [adPanelRef] {
        // Each press flips the panel's own state; the panel was hidden above, so the first press
        // opens it.
        if (GameObject* p = adPanelRef.get()) p->setActive(!p->activeSelf());
      },
      theme::kFontBody);
}

}  // namespace

void registerTestDriveScene(World& world) {
  world.registerScene(kTestDriveScene, kTestDriveSceneName, buildTestDrive);
}

// Adds the way into this scene to the menu's main panel. The object's name matters outside this
// function: fitMenuScreen finds the button by "ButtonTestDrive" to move it in portrait.
void addTestDriveButton(World& world, GameObject& panelMain) {
  // The action keeps a plain pointer, so the world has to outlive the button.
  World* w = &world;
  button(
      world, panelMain, "ButtonTestDrive", layout::kMenuButton, "TEST DRIVE", theme::kAccent,
      [w] { w->loadScene(kTestDriveScene); }, theme::kFontBody);
}

}  // namespace scenes
