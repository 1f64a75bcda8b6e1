#include "scenes/GameAids.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "game/StoredKeys.hpp"
#include "level/DrivingAids.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Widgets.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/FollowCamera.hpp"
#include "uikit/Kit.hpp"

namespace scenes {

namespace {

using namespace platform;
using namespace uikit;
namespace theme = uikit::theme;

// Where the aids go over the driving view (reference units, see uikit::Place).
namespace layout {
// The parking rule's card at the upper left under the top camera's switch, one row per rule.
constexpr Place kAidCard{{0.0f, 1.0f}, {200.0f, -140.0f}, {370.0f, 112.0f}};
constexpr float kAidFirstRowY = -20.0f, kAidRowPitch = 34.0f;
constexpr glm::vec2 kAidRowSize{340.0f, 32.0f};
// Gear and speed at the upper right, under the pause button.
constexpr Place kGearCard{{1.0f, 1.0f}, {-92.0f, -150.0f}, {150.0f, 104.0f}};
constexpr Place kGear{{0.5f, 1.0f}, {0.0f, -34.0f}, {150.0f, 56.0f}};
constexpr Place kSpeed{{0.5f, 0.0f}, {0.0f, 20.0f}, {150.0f, 30.0f}};
constexpr float kGearFont = 50.0f;  // one letter, read at a glance
// The sensors' distance in the middle above the keys hint, the guide's distance under the title.
constexpr Place kSensor{{0.5f, 0.0f}, {0.0f, 80.0f}, {360.0f, 40.0f}};
constexpr glm::vec2 kSensorBacking{220.0f, 40.0f};
constexpr Place kGuide{{0.5f, 1.0f}, {0.0f, -92.0f}, {300.0f, 34.0f}};
constexpr glm::vec2 kGuideBacking{170.0f, 36.0f};
}  // namespace layout

// A flat arrow like a road marking: a shaft and a head, pointing along +z, 2.4 m long.
std::shared_ptr<const Mesh> arrowMesh() {
  MeshBuilder b;
  b.box(glm::mat4(1.0f), {0.32f, 0.02f, 1.4f});
  for (const float side : {-1.0f, 1.0f}) {
    glm::mat4 at = glm::translate(glm::mat4(1.0f), {side * 0.3f, 0.0f, 0.55f});
    at = glm::rotate(at, glm::radians(side * -40.0f), glm::vec3(0, 1, 0));
    b.box(at, {0.3f, 0.02f, 1.05f});
  }
  return b.build("Bay guide arrow");
}

void buildReversingLights(World& world, GameObject& car, level::GearDisplay& display) {
  Transform* model = car.transform().findDescendant("CarModel");
  GameObject& lights = world.createObject("ReversingLights", model ? model : &car.transform());
  auto white = Material::lit("Reversing light", {1.0f, 1.0f, 0.96f, 1.0f}, 0.9f);
  white->setColor("_EmissionColor", {1.0f, 1.0f, 0.92f, 1.0f});
  MeshBuilder b;
  for (const float side : {-1.0f, 1.0f})
    b.box(glm::translate(glm::mat4(1.0f), {side * 0.46f, 0.84f, -1.995f}), {0.14f, 0.09f, 0.05f});
  auto& r = lights.addComponent<MeshRenderer>(b.build("Reversing lights"),
                                              std::vector<std::shared_ptr<Material>>{white});
  r.castShadows = false;
  lights.setActive(false);
  display.reversingLights = lights.ref();
}

// Says ON or OFF on the automatic top camera's switch, from the stored choice: when the scene starts and
// in the frame after each press (once the switch's own listener has stored the new choice).
class TopCamSwitchText : public Behaviour {
 public:
  Ref<ui::Label> label;
  void start() override { show(); }
  void update() override {
    if (!pressed_) return;
    pressed_ = false;
    show();
  }
  void pressed() { pressed_ = true; }

 private:
  void show() {
    if (ui::Label* l = label.get())
      l->text = game::read(world(), game::kAutoTopCamera) == 1 ? "AUTO TOP CAM: OFF" : "AUTO TOP CAM: ON";
  }
  bool pressed_ = false;
};

void labelTopCamSwitch(GameObject& controls) {
  Transform* button = controls.transform().findDescendant("ButtonAutoTopCam");
  Transform* text = controls.transform().findDescendant("ButtonAutoTopCamLabel");
  if (!button || !text) return;
  auto& script = button->gameObject().addComponent<TopCamSwitchText>();
  script.label = text->gameObject().getRef<ui::Label>();
  const Ref<TopCamSwitchText> ref = refOf(script);
  if (auto* b = button->gameObject().getComponent<ui::Button>())
    b->addListener([ref] {
      if (TopCamSwitchText* s = ref.get()) s->pressed();
    });
}

}  // namespace

void buildDrivingAids(World& world, GameObject& controls, GameObject& car, vehicle::FollowCamera& camera) {
  auto* controller = car.getComponent<vehicle::CarController>();
  labelTopCamSwitch(controls);

  // The parking rule, live: a card at the upper left under the top camera's switch.
  using namespace layout;
  ui::Image& cardImage =
      uikit::card(world, controls, "ParkingAid", kAidCard, theme::kHud, theme::kRadiusCard);
  cardImage.raycastTarget = false;
  GameObject& card = cardImage.gameObject();
  auto& aid = card.addComponent<level::ParkingAid>();
  aid.car = car.ref();
  const char* rows[] = {"AidAligned", "AidCentred", "AidSlow"};
  ui::Label* labels[3] = {};
  for (int i = 0; i < 3; ++i) {
    labels[i] =
        &label(world, card, rows[i],
               {{0.5f, 1.0f}, {0.0f, kAidFirstRowY - kAidRowPitch * static_cast<float>(i)}, kAidRowSize}, "",
               theme::kFontBody, theme::kText, ui::TextAlignment::MiddleLeft);
  }
  aid.aligned = refOf(*labels[0]);
  aid.centred = refOf(*labels[1]);
  aid.slow = refOf(*labels[2]);

  // Gear and speed at the upper right, under the pause button.
  ui::Image& gearImage =
      uikit::card(world, controls, "GearDisplay", kGearCard, theme::kHud, theme::kRadiusCard);
  gearImage.raycastTarget = false;
  GameObject& gearCard = gearImage.gameObject();
  auto& gear = label(world, gearCard, "GearLabel", kGear, "D", kGearFont);
  auto& speed = label(world, gearCard, "SpeedLabel", kSpeed, "0 km/h", theme::kFontBody);
  auto& display = gearCard.addComponent<level::GearDisplay>();
  display.car = controller ? refOf(*controller) : Ref<vehicle::CarController>();
  display.gear = refOf(gear);
  display.speed = refOf(speed);
  display.camera = refOf(camera);
  buildReversingLights(world, car, display);

  // The sensors' distance in the middle of the screen, above the keys hint.
  auto& sensorLabel =
      label(world, controls, "SensorLabel", kSensor, "", theme::kFontButton, theme::kTextAccent);
  backText(sensorLabel.gameObject(), kSensorBacking);
  GameObject& sensors = world.createObject("ParkingSensors", &car.transform());
  auto& beeper = sensors.addComponent<AudioSource>(findClip("beep"));
  beeper.volume = 0.6f;
  auto& sensorScript = sensors.addComponent<level::ParkingSensors>();
  sensorScript.car = controller ? refOf(*controller) : Ref<vehicle::CarController>();
  sensorScript.beeper = refOf(beeper);
  sensorScript.label = refOf(sensorLabel);

  // The way to the bay: an arrow on the ground ahead of the car and the distance under the title.
  GameObject& arrow = world.createObject("BayGuideArrow");
  auto paint = Material::lit("Bay guide", {1.0f, 0.86f, 0.2f, 1.0f}, 0.2f);
  paint->setColor("_EmissionColor", {0.45f, 0.36f, 0.05f, 1.0f});
  arrow.addComponent<MeshRenderer>(arrowMesh(), std::vector<std::shared_ptr<Material>>{paint}).castShadows =
      false;
  arrow.setActive(false);
  auto& guideLabel =
      label(world, controls, "BayGuideLabel", kGuide, "", theme::kFontButton, theme::kTextAccent);
  backText(guideLabel.gameObject(), kGuideBacking);
  auto& framing = controls.addComponent<level::BayFraming>();
  framing.car = controller ? refOf(*controller) : Ref<vehicle::CarController>();
  framing.camera = refOf(camera);
  auto& guide = controls.addComponent<level::BayGuide>();
  guide.car = car.ref();
  guide.arrow = arrow.ref();
  guide.label = refOf(guideLabel);
}

}  // namespace scenes
