/*
 * Builds the demo scene and, separately, the bare parking lot that another scene can use.
 * buildDemo lays the lot, car, driver, camera, sounds and widgets, then gives a DemoDirector
 * references to the parts that move, so the director is made after them. From then on its update
 * poses the camera, door and arm each frame and carries the slider's value to the engine sound and
 * readout. The references are looked up at each use, and one that is empty is skipped.
 */
#include "scenes/DemoScene.hpp"

#include <cmath>
#include <cstdio>
#include <string>

#include <glm/gtc/constants.hpp>

#include "overlay/CGUI.hpp"
#include "overlay/ShowFps.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/Models.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Gui.hpp"
#include "platform/ui/Widgets.hpp"
#include "scenes/CarModel.hpp"
#include "uikit/Kit.hpp"

namespace scenes {

namespace {

using namespace platform;

// Where the camera is at scene time t: a slow swing back and forth in front of the car, looking at it.
void poseCamera(Transform& camera, float t) {
  // The angle is measured from +z, the way the car faces, and swings between 38 - 22 = 16 and 38 +
  // 22 = 60 degrees, so the camera stays in front on the +x side. A full swing takes 2 pi / 0.12,
  // about 52 seconds.
  const float angle = glm::radians(38.0f + 22.0f * std::sin(t * 0.12f));
  const float distance = 8.6f;
  // Sine and cosine share one distance, which keeps the camera on a circle of radius 8.6 around
  // the car at a fixed height of 2.9.
  camera.setPosition({std::sin(angle) * distance, 2.9f, std::cos(angle) * distance});
  camera.lookAt({0.0f, 0.55f, -0.2f});
}

// Circles the camera around the car, opens and closes the door on request, waves the driver's arm and
// keeps the engine sound's pitch on the slider.
class DemoDirector : public Behaviour {
 public:
  Ref<GameObject> camera, door, driverArm, driverForearm;
  Ref<AudioSource> engine, effects;
  Ref<ui::Slider> slider;
  Ref<ui::Label> speedLabel;

  void toggleDoor() {
    // Only the target changes here and update does the turning, so a press while the door is
    // moving sends it back from where it stands.
    doorOpen_ = !doorOpen_;
    if (AudioSource* s = effects.get()) {
      // The clip is chosen after the flip, so doorOpen_ already holds the new state.
      s->setClip(findClip(doorOpen_ ? "doorOpen" : "doorClose"));
      s->play();
    }
  }

  void update() override {
    const float t = static_cast<float>(time().time);
    if (GameObject* cam = camera.get()) poseCamera(cam->transform(), t);
    if (GameObject* d = door.get()) {
      const float target = doorOpen_ ? 62.0f : 0.0f;  // the left door swings out to -x
      // Each frame covers a share of the angle that remains: at 0.02 s the share is 0.08, so a
      // closed door first moves about 5 of its 62 degrees and then slows down. The cap at 1 keeps
      // a frame longer than 0.25 s from carrying the door past its target.
      doorAngle_ += (target - doorAngle_) * std::min(1.0f, time().deltaTime * 4.0f);
      d->transform().setLocalEulerAngles({0.0f, doorAngle_, 0.0f});
    }
    // The upper arm swings between 132 and 168 degrees.
    if (GameObject* arm = driverArm.get())
      arm->transform().setLocalEulerAngles({0.0f, 0.0f, 150.0f + 18.0f * std::sin(t * 5.0f)});
    // The forearm bends between 0 and 40 degrees at the same rate but one radian ahead, so the arm
    // does not wave as one stiff piece.
    if (GameObject* fore = driverForearm.get())
      fore->transform().setLocalEulerAngles({0.0f, 0.0f, 20.0f + 20.0f * std::sin(t * 5.0f + 1.0f)});
    if (ui::Slider* s = slider.get()) {
      if (AudioSource* e = engine.get()) e->pitch = s->value();
      if (ui::Label* l = speedLabel.get()) {
        char text[48];
        std::snprintf(text, sizeof text, "Engine %.0f rpm", static_cast<double>(s->value() * 850.0f));
        l->text = text;
      }
    }
  }

  void onGUI() override {
    ui::gui::label({24.0f, 684.0f, 600.0f, 28.0f}, "Immediate GUI: drag the slider, press the door button");
  }

 private:
  bool doorOpen_ = false;
  float doorAngle_ = 0.0f;
};

// Where the widgets go: a panel at the top left, below the key-help button of the corner, with the
// title, the door button, the engine's readout and its slider down it (reference units).
constexpr uikit::Place kPanel{{0.0f, 1.0f}, {190.0f, -160.0f}, {340.0f, 220.0f}};
// This place and the three after it are used with the panel as parent, so moving kPanel moves them
// all. Their vertical offsets run from -30 to -182 and have to stay within the panel's height of
// 220.
constexpr uikit::Place kTitle{{0.5f, 1.0f}, {0.0f, -30.0f}, {300.0f, 40.0f}};
constexpr uikit::Place kDoor{{0.5f, 1.0f}, {0.0f, -88.0f}, {280.0f, 48.0f}};
constexpr uikit::Place kEngine{{0.5f, 1.0f}, {0.0f, -140.0f}, {280.0f, 30.0f}};
constexpr uikit::Place kEngineSlider{{0.5f, 1.0f}, {0.0f, -182.0f}, {280.0f, 30.0f}};

// Sets local values, so an object with a parent is placed relative to it, and resets pitch and
// roll to zero.
GameObject& place(GameObject& o, const glm::vec3& position, float yawDegrees = 0.0f) {
  o.transform().setLocalPosition(position);
  o.transform().setLocalEulerAngles({0.0f, yawDegrees, 0.0f});
  return o;
}

void buildLot(World& world) {
  GameObject& sun = world.createObject("Sun");
  sun.transform().setEulerAngles({42.0f, 250.0f, 0.0f});
  auto& light = sun.addComponent<Light>();
  light.intensity = 1.05f;
  light.color = {1.0f, 0.95f, 0.85f};

  buildGround(world, {400.0f, 400.0f});

  // A row of five bays behind the player's car, opening towards it.
  BayLinesOptions bays;
  bays.bays = 5;
  GameObject& row = buildBayLines(world, bays);
  place(row, {0.0f, 0.0f, -5.2f});
  const glm::vec4 parkedPaints[] = {{0.15f, 0.35f, 0.75f, 1.0f},
                                    {0.92f, 0.92f, 0.90f, 1.0f},
                                    {0.95f, 0.72f, 0.12f, 1.0f},
                                    {0.20f, 0.22f, 0.25f, 1.0f}};
  // The bays lie 2.7 apart around x = 0, and the middle one is left out for the player's car. This
  // array and parkedPaints are read with the same index, so both need an entry for each pass of
  // the loop.
  const float bayX[] = {-5.4f, -2.7f, 2.7f, 5.4f};
  for (int i = 0; i < 4; ++i) {
    GameObject& car = buildParkedCar(world, parkedPaints[i], nullptr, "ParkedCar" + std::to_string(i + 1));
    // The second car faces the opposite way from the other three, and each stands 2 degrees off
    // straight.
    place(car, {bayX[i], 0.0f, -5.6f}, i == 1 ? 178.0f : 2.0f);
  }
  for (float x : {-5.4f, -2.7f, 0.0f, 2.7f, 5.4f}) place(buildWheelStop(world), {x, 0.0f, -7.3f});

  // The bay the player's car leaves open, marked with cones.
  place(buildCone(world), {-0.9f, 0.0f, -2.4f});
  place(buildCone(world), {0.95f, 0.0f, -2.5f}, 20.0f);

  // A second row across the lane, facing the first.
  GameObject& across = buildBayLines(world, bays);
  // The same bay options serve again, turned by 180 degrees so that this row opens towards the
  // first.
  place(across, {0.0f, 0.0f, 9.6f}, 180.0f);
  place(buildParkedCar(world, {0.35f, 0.60f, 0.30f, 1.0f}, nullptr, "ParkedCar5"), {-2.7f, 0.0f, 10.0f},
        181.0f);
  place(buildParkedCar(world, {0.62f, 0.64f, 0.68f, 1.0f}, nullptr, "ParkedCar6"), {5.4f, 0.0f, 10.1f},
        179.0f);

  place(buildWall(world, {16.0f, 1.3f, 0.3f}), {0.0f, 0.0f, -8.6f});
  for (float x : {-8.1f, -2.7f, 2.7f, 8.1f}) place(buildPillar(world, 3.4f), {x, 0.0f, -8.2f});
  place(buildBarrier(world, 2.4f), {-9.6f, 0.0f, 1.2f}, 90.0f);
  place(buildBarrier(world, 2.4f), {9.6f, 0.0f, 1.2f}, 90.0f);
  for (float x : {-10.5f, 10.5f}) place(buildLampPost(world, 5.5f), {x, 0.0f, -3.0f}, x < 0 ? 90.0f : -90.0f);
  const glm::vec3 trees[] = {{-14.0f, 0, -12.0f}, {-8.0f, 0, -14.0f}, {-1.5f, 0, -13.5f}, {5.0f, 0, -14.5f},
                             {12.0f, 0, -12.5f},  {16.0f, 0, -6.0f},  {-16.0f, 0, -4.0f}, {15.0f, 0, 8.0f}};
  // Heights repeat every three trees as 4.0, 4.8 and 5.6 while the yaw grows by 47 degrees per
  // tree, so neighbours differ. The last tree, index 7, gets 4.8 and 329 degrees.
  for (std::size_t i = 0; i < std::size(trees); ++i)
    place(buildTree(world, 4.0f + static_cast<float>(i % 3) * 0.8f), trees[i], static_cast<float>(i) * 47.0f);
}

void buildDemo(World& world) {
  buildLot(world);

  HatchbackOptions carOptions;
  carOptions.name = "PlayerCar";
  carOptions.paint = kDemoCarPaint;
  carOptions.size = modelSizeOf(platform::vehicle::builtInCar());
  GameObject& car = buildHatchback(world, carOptions);
  place(car, {0.0f, 0.0f, 0.0f});
  GameObject& driver = buildHumanoid(world);
  place(driver, {-1.55f, 0.0f, 0.35f}, 150.0f);

  GameObject& cameraObject = world.createObject("Main Camera");
  auto& camera = cameraObject.addComponent<Camera>();
  camera.fieldOfView = 50.0f;
  camera.nearClipPlane = 0.1f;
  camera.farClipPlane = 300.0f;
  // Posed once here so that the camera already stands in its place before the director's first
  // update.
  poseCamera(cameraObject.transform(), static_cast<float>(world.time().time));

  // Both sound objects are children of the car, so they move with it.
  GameObject& sounds = world.createObject("EngineSound", &car.transform());
  auto& engine = sounds.addComponent<AudioSource>(findClip("engine"));
  engine.loop = true;
  engine.volume = 0.35f;
  engine.playOnAwake = true;
  // The clip given here is only a starting value, since toggleDoor sets one before each play.
  GameObject& effectsObject = world.createObject("EffectSound", &car.transform());
  effectsObject.addComponent<AudioSource>(findClip("doorOpen"));

  // The widgets: a panel at the top left.
  GameObject& canvas = world.createObject("DemoCanvas");
  canvas.addComponent<ui::Canvas>();
  using namespace uikit;
  namespace theme = uikit::theme;
  GameObject& panel = card(world, canvas, "DemoPanel", kPanel, theme::kHud, theme::kRadiusCard).gameObject();
  label(world, panel, "TitleLabel", kTitle, "Parking Demo", theme::kFontHud);
  GameObject& doorButton = uikit::button(world, panel, "DoorButton", kDoor, "Open / close door",
                                         theme::kAccent, {}, theme::kFontBody);
  // Dereferenced without a test, so this relies on uikit::button putting a Button on the object it
  // returns.
  auto& button = *doorButton.getComponent<ui::Button>();
  // Starts empty; the director's update writes the text.
  GameObject& speed = plainLabel(world, panel, "EngineLabel", kEngine, "", theme::kFontCaption,
                                 theme::kTextSoft, ui::TextAlignment::MiddleLeft)
                          .gameObject();
  GameObject& sliderObject = rect(world, panel, "EngineSlider", kEngineSlider);
  auto& slider = sliderObject.addComponent<ui::Slider>();
  // These limits are also the limits of the engine's pitch. In the readout 0.6 gives 510 rpm, the
  // starting 1.0 gives 850 and 3.0 gives 2550.
  slider.setRange(0.6f, 3.0f);
  slider.setValue(1.0f);
  slider.trackColor = theme::kSliderTrack;

  GameObject& directorObject = world.createObject("DemoDirector");
  auto& director = directorObject.addComponent<DemoDirector>();
  director.camera = cameraObject.ref();
  // The part names must match those in the models. A name that is not found leaves the reference
  // empty, and that part then simply stays still.
  if (Transform* door = car.transform().findDescendant("doorLeft")) director.door = door->gameObject().ref();
  if (Transform* arm = driver.transform().findDescendant("upperArmRight"))
    director.driverArm = arm->gameObject().ref();
  if (Transform* fore = driver.transform().findDescendant("lowerArmRight"))
    director.driverForearm = fore->gameObject().ref();
  director.engine = sounds.getRef<AudioSource>();
  director.effects = effectsObject.getRef<AudioSource>();
  director.slider = sliderObject.getRef<ui::Slider>();
  director.speedLabel = speed.getRef<ui::Label>();
  Ref<DemoDirector> self = directorObject.getRef<DemoDirector>();
  // The listener captures a reference, not a raw pointer, so a press after the director is gone
  // does nothing.
  button.addListener([self] {
    if (DemoDirector* d = self.get()) d->toggleDoor();
  });

  // The key help (F1) and the frame-time readout in the corners.
  world.createObject("Help").addComponent<overlay::CGUI>();
  world.createObject("FrameRate").addComponent<overlay::ShowFps>();
}

}  // namespace

// Makes the lot available to other scenes, as buildLot itself is visible only in this file.
void buildDemoLot(World& world) {
  buildLot(world);
}

void registerDemoScene(World& world) {
  // buildDemo is passed as a function and not called here.
  world.registerScene(kDemoSceneIndex, "demo", buildDemo);
}

}  // namespace scenes
