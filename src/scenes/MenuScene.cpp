#include "scenes/MenuScene.hpp"
#include "scenes/MenuLevels.hpp"
#include "scenes/ScreenFit.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include <glm/gtc/constants.hpp>

#include "ads/AdConsent.hpp"
#include "ads/VelmorantAds.hpp"
#include "cameras/CameraRotate.hpp"
#include "game/CarPaints.hpp"
#include "menu/AGameUtils.hpp"
#include "menu/Menu.hpp"
#include "menu/MoreGames.hpp"
#include "menu/PlayerPrefManager.hpp"
#include "menu/Printtokens.hpp"
#include "menu/RateUS.hpp"
#include "platform/core/Config.hpp"
#include "platform/os/Host.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/Models.hpp"
#include "platform/render/StaticBatch.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/ColorPicker.hpp"
#include "platform/ui/UiSystem.hpp"
#include "platform/ui/Widgets.hpp"
#include "scenes/CarModel.hpp"
#include "scenes/FrameRateSetting.hpp"
#include "scenes/GamepadNavigation.hpp"
#include "scenes/MenuPublisher.hpp"
#include "scenes/PlayerSettingsScreen.hpp"
#include "scenes/SceneBuilding.hpp"
#include "scenes/TestDriveScene.hpp"

namespace scenes {

namespace {

using namespace platform;
using namespace building;

constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kInk{0.08f, 0.08f, 0.1f, 1.0f};
constexpr glm::vec4 kSoftText{0.78f, 0.84f, 0.93f, 1.0f};
constexpr glm::vec4 kCard{0.07f, 0.10f, 0.16f, 0.9f};
constexpr glm::vec4 kTitleCard{0.03f, 0.05f, 0.09f, 0.72f};
constexpr glm::vec4 kDim{0.02f, 0.03f, 0.06f, 0.65f};
constexpr glm::vec4 kGreen{0.35f, 0.86f, 0.42f, 1.0f};
constexpr glm::vec4 kAmber{0.98f, 0.66f, 0.16f, 1.0f};
constexpr glm::vec4 kSteel{0.82f, 0.85f, 0.9f, 1.0f};
constexpr glm::vec4 kQuiet{0.16f, 0.2f, 0.28f, 0.95f};
constexpr glm::vec4 kSelected{0.35f, 0.86f, 0.42f, 1.0f};
// The chosen control's button keeps its white caption: a green dark enough for it.
constexpr glm::vec4 kChosenControl{0.1f, 0.5f, 0.2f, 1.0f};
constexpr glm::vec4 kNotSelected{0.22f, 0.26f, 0.34f, 1.0f};

constexpr glm::vec3 kCarSpot{0.0f, 0.32f, 0.0f};  // on the podium's top
constexpr float kCarYaw = 215.0f;

// ---------------------------------------------------------------- UI helpers

ui::Image& card(World& world, GameObject& parent, const std::string& name, glm::vec2 anchor,
                glm::vec2 position, glm::vec2 size, const glm::vec4& color = kCard, float radius = 20.0f) {
  GameObject& o = rect(world, parent, name, anchor, position, size);
  auto& image = o.addComponent<ui::Image>();
  image.color = color;
  image.cornerRadius = radius;
  return image;
}

ui::Label& label(World& world, GameObject& parent, const std::string& name, glm::vec2 anchor,
                 glm::vec2 position, glm::vec2 size, const std::string& text, float fontSize,
                 const glm::vec4& color = kWhite,
                 ui::TextAlignment alignment = ui::TextAlignment::MiddleCenter) {
  GameObject& o = rect(world, parent, name, anchor, position, size);
  auto& l = o.addComponent<ui::Label>();
  l.text = text;
  l.fontSize = fontSize;
  l.color = color;
  l.alignment = alignment;
  l.shadowColor = {0.0f, 0.0f, 0.0f, 0.5f};
  return l;
}

GameObject& button(World& world, GameObject& parent, const std::string& name, glm::vec2 anchor,
                   glm::vec2 position, glm::vec2 size, const std::string& text, const glm::vec4& color,
                   std::function<void()> onClick, float fontSize = 26.0f) {
  GameObject& o = rect(world, parent, name, anchor, position, size);
  auto& image = o.addComponent<ui::Image>();
  image.color = color;
  image.cornerRadius = 14.0f;
  auto& b = o.addComponent<ui::Button>();
  if (onClick) b.addListener(std::move(onClick));
  const bool dark = color.r + color.g + color.b < 1.2f;
  auto& l =
      label(world, o, name + "Label", {0.5f, 0.5f}, {0.0f, 0.0f}, size, text, fontSize, dark ? kWhite : kInk);
  l.shadowColor = {0.0f, 0.0f, 0.0f, 0.0f};
  return o;
}

std::function<void()> menuCall(const Ref<menu::Menu>& m, std::function<void(menu::Menu&)> call) {
  return [m, call = std::move(call)] {
    if (menu::Menu* target = m.get()) call(*target);
  };
}

// ---------------------------------------------------------------- the 3D view

// Keeps the point the display camera orbits beside the car, to the camera's left, so that the car stands
// right of the screen's middle from every side of the orbit, clear of the menu's panels on the left.
class DisplayFraming : public Behaviour {
 public:
  Ref<GameObject> car;
  Ref<GameObject> camera;
  glm::vec3 lift{0.0f, 0.55f, 0.0f};  // the point looked at, above the car's origin
  float sideways = 1.3f;              // metres to the camera's left of it
  // On a phone held upright the panels stand below the car, not beside it: the point looked at is
  // straight below the car's roof, so that the car stands in the upper half, above the buttons.
  glm::vec3 portraitLift{0.0f, -0.45f, 0.0f};

  void update() override {
    GameObject* c = car.get();
    GameObject* cam = camera.get();
    if (!c || !cam) return;
    glm::vec3 right = cam->transform().right();
    right.y = 0.0f;
    if (glm::length(right) < 1e-4f) return;
    const ui::UiSystem* ui = world().system<ui::UiSystem>();
    const bool portrait = ui && ui->screenSize().y > ui->screenSize().x;
    const glm::vec3 offset = portrait ? portraitLift : lift - glm::normalize(right) * sideways;
    transform().setPosition(c->transform().position() + offset);
  }
};

GameObject& buildStage(World& world) {
  GameObject& sun = world.createObject("Sun");
  sun.transform().setEulerAngles({40.0f, 150.0f, 0.0f});
  auto& light = sun.addComponent<Light>();
  light.intensity = 1.1f;
  light.color = {1.0f, 0.94f, 0.85f};

  GameObject& ground = buildGround(world, {160.0f, 160.0f});
  ground.setName("Ground");

  // A low two-step turntable under the car.
  GameObject& podium = world.createObject("Podium");
  GameObject& base = world.createObject("PodiumBase", &podium.transform());
  base.transform().setLocalPosition({0.0f, 0.1f, 0.0f});
  base.addComponent<MeshRenderer>(
      primitives::cylinder(3.4f, 0.2f, 64),
      std::vector{Material::lit("Podium Base", {0.16f, 0.18f, 0.22f, 1.0f}, 0.5f)});
  GameObject& top = world.createObject("PodiumTop", &podium.transform());
  top.transform().setLocalPosition({0.0f, 0.26f, 0.0f});
  top.addComponent<MeshRenderer>(
      primitives::cylinder(3.0f, 0.12f, 64),
      std::vector{Material::lit("Podium Top", {0.86f, 0.87f, 0.9f, 1.0f}, 0.7f, 0.1f)});
  GameObject& ring = world.createObject("PodiumRing", &podium.transform());
  ring.transform().setLocalPosition({0.0f, 0.205f, 0.0f});
  auto ringLook = Material::lit("Podium Ring", {0.98f, 0.66f, 0.16f, 1.0f}, 0.4f);
  ringLook->setColor("_EmissionColor", {0.45f, 0.28f, 0.04f, 1.0f});
  ring.addComponent<MeshRenderer>(primitives::cylinder(3.12f, 0.05f, 64), std::vector{ringLook});

  // The lot behind the podium: bays with parked cars, lamps and trees, all for the backdrop.
  GameObject& lot = world.createObject("Backdrop");
  BayLinesOptions bays;
  bays.bays = 6;
  GameObject& lines = buildBayLines(world, bays, &lot.transform());
  lines.transform().setLocalPosition({0.0f, 0.01f, 12.0f});
  const glm::vec4 parkedPaints[] = {{0.10f, 0.30f, 0.72f, 1.0f},
                                    {0.92f, 0.92f, 0.90f, 1.0f},
                                    {0.06f, 0.06f, 0.07f, 1.0f},
                                    {0.66f, 0.68f, 0.72f, 1.0f}};
  for (int i = 0; i < 4; ++i) {
    GameObject& parked =
        buildParkedCar(world, parkedPaints[i], &lot.transform(), "ParkedCar" + std::to_string(i));
    const float x = (static_cast<float>(i < 2 ? i : i + 2) - 2.5f) * bays.bayWidth;
    parked.transform().setLocalPosition({x, 0.0f, 12.6f});
    parked.transform().setLocalEulerAngles({0.0f, 180.0f, 0.0f});
  }
  for (int i = 0; i < 5; ++i) {
    GameObject& lamp = buildLampPost(world, 6.0f, &lot.transform());
    lamp.transform().setLocalPosition({-16.0f + 8.0f * static_cast<float>(i), 0.0f, 17.5f});
    lamp.transform().setLocalEulerAngles({0.0f, 180.0f, 0.0f});
  }
  for (int i = 0; i < 14; ++i) {
    const float a = glm::pi<float>() * (0.15f + 0.7f * static_cast<float>(i) / 13.0f);
    GameObject& tree = buildTree(world, 4.5f + static_cast<float>(i % 3) * 0.8f, &lot.transform());
    tree.transform().setLocalPosition({-std::cos(a) * 30.0f, 0.0f, std::sin(a) * 24.0f + 4.0f});
  }
  GameObject& wall = buildWall(world, {40.0f, 1.2f, 0.3f}, &lot.transform());
  wall.transform().setLocalPosition({0.0f, 0.0f, 19.5f});
  combineStaticMeshes(lot);

  // The car: the game's hatchback, painted by the menu as the stored colour says.
  HatchbackOptions look;
  look.name = "DisplayCar";
  look.size = modelSizeOf(platform::vehicle::builtInCar());
  GameObject& car = buildHatchback(world, look);
  car.transform().setLocalPosition(kCarSpot);
  car.transform().setLocalEulerAngles({0.0f, kCarYaw, 0.0f});

  // The camera starts at the car's front left, a little above, and orbits the car: a drag turns it,
  // and after a short idle time it circles the car by itself.
  GameObject& cameraObject = world.createObject("MenuCamera");
  auto& camera = cameraObject.addComponent<Camera>();
  camera.fieldOfView = 40.0f;
  camera.nearClipPlane = 0.1f;
  camera.farClipPlane = 300.0f;
  camera.backgroundColor = {0.42f, 0.58f, 0.78f, 1.0f};
  GameObject& pivot = world.createObject("DisplayFocus");
  auto& framing = pivot.addComponent<DisplayFraming>();
  framing.car = car.ref();
  framing.camera = cameraObject.ref();
  const glm::vec3 above = kCarSpot + framing.lift;
  const glm::vec3 eye = above + glm::vec3(-3.9f, 2.4f, -7.6f);
  const glm::vec3 towardCar = glm::normalize(glm::vec3(above.x - eye.x, 0.0f, above.z - eye.z));
  const glm::vec3 right{towardCar.z, 0.0f, -towardCar.x};  // +z forward turns to +x on the right
  pivot.transform().setPosition(above - right * framing.sideways);
  cameraObject.transform().setPosition(eye);
  cameraObject.transform().setRotation(lookRotation(eye, pivot.transform().position()));
  auto& orbit = cameraObject.addComponent<cameras::CameraRotate>();
  orbit.targetObject = pivot.ref();
  orbit.averageDistance = glm::length(pivot.transform().position() - eye);
  orbit.minDistance = 6.0f;
  orbit.maxDistance = 14.0f;
  orbit.yMinLimit = 5;
  orbit.yMaxLimit = 45;
  return car;
}

// ---------------------------------------------------------------- the screen

struct MenuScreen {
  GameObject* panelMain = nullptr;
  GameObject* panelOptions = nullptr;
  GameObject* panelConsent = nullptr;
  GameObject* panelInternetReachability = nullptr;
  GameObject* loadingforads = nullptr;
  ui::Label* textCurrentLevel = nullptr;
  ui::Label* textProgress = nullptr;
  GameObject* imageSteerLeft = nullptr;
  GameObject* imageSteerRight = nullptr;
  ui::Image* imageSensor = nullptr;
  ui::Image* imageButton = nullptr;
  ui::Image* imageSteer = nullptr;
  ui::Slider* sliderSensitivity = nullptr;
  ui::Label* textSliderSensitivityRate = nullptr;
};

void buildTopBar(World& world, GameObject& canvas) {
  const std::string title =
      menu::AGameUtils::shared().PRODUCT_NAME.empty() ? "PARKING" : menu::AGameUtils::shared().PRODUCT_NAME;
  // The title stands over the sky and the trees: a dark card behind it keeps it readable.
  card(world, canvas, "TitleCard", {0.0f, 1.0f}, {195.0f, -71.0f}, {360.0f, 110.0f}, kTitleCard, 16.0f)
      .raycastTarget = false;
  label(world, canvas, "GameTitle", {0.0f, 1.0f}, {202.0f, -58.0f}, {340.0f, 70.0f}, title, 52.0f, kWhite,
        ui::TextAlignment::MiddleLeft);
  label(world, canvas, "GameSubtitle", {0.0f, 1.0f}, {202.0f, -104.0f}, {340.0f, 30.0f},
        "200 levels of tight spots", 22.0f, kSoftText, ui::TextAlignment::MiddleLeft);

  ui::Image& counter =
      card(world, canvas, "TokenCounter", {1.0f, 1.0f}, {-130.0f, -56.0f}, {220.0f, 70.0f}, kCard, 35.0f);
  label(world, counter.gameObject(), "TokenCaption", {0.0f, 0.5f}, {78.0f, 0.0f}, {130.0f, 60.0f},
        "SKIP\nTOKENS", 16.0f, kSoftText, ui::TextAlignment::MiddleLeft);
  ui::Image& coin = card(world, counter.gameObject(), "TokenCoin", {1.0f, 0.5f}, {-44.0f, 0.0f},
                         {56.0f, 56.0f}, kAmber, 28.0f);
  auto& count = label(world, coin.gameObject(), "TokenCount", {0.5f, 0.5f}, {0.0f, 0.0f}, {56.0f, 56.0f}, "0",
                      26.0f, kInk);
  count.shadowColor = {0.0f, 0.0f, 0.0f, 0.0f};
  counter.gameObject().addComponent<menu::Printtokens>().text = refOf(count);
}

void buildMainPanel(World& world, GameObject& canvas, MenuScreen& s, const Ref<menu::Menu>& m) {
  GameObject& panel = world.createObject("panelMain", &canvas.transform());
  panel.addComponent<ui::RectTransform>().stretch();
  s.panelMain = &panel;

  // The progress card and the three big buttons, down the left side.
  ui::Image& levelCard = card(world, panel, "LevelCard", {0.0f, 0.5f}, {230.0f, 150.0f}, {380.0f, 130.0f});
  GameObject& lc = levelCard.gameObject();
  label(world, lc, "LevelCaption", {0.0f, 1.0f}, {100.0f, -28.0f}, {170.0f, 30.0f}, "LEVEL", 20.0f, kSoftText,
        ui::TextAlignment::MiddleLeft);
  s.textCurrentLevel = &label(world, lc, "textCurrentLevel", {0.0f, 0.0f}, {100.0f, 48.0f}, {170.0f, 60.0f},
                              "", 40.0f, kWhite, ui::TextAlignment::MiddleLeft);
  label(world, lc, "ProgressCaption", {1.0f, 1.0f}, {-90.0f, -28.0f}, {150.0f, 30.0f}, "DONE", 20.0f,
        kSoftText, ui::TextAlignment::MiddleRight);
  s.textProgress = &label(world, lc, "textProgress", {1.0f, 0.0f}, {-90.0f, 48.0f}, {150.0f, 60.0f}, "",
                          40.0f, kGreen, ui::TextAlignment::MiddleRight);

  button(world, panel, "ButtonPlay", {0.0f, 0.5f}, {230.0f, 10.0f}, {380.0f, 100.0f}, "PLAY", kGreen,
         menuCall(m, [](menu::Menu& x) { x.StartGame(); }), 44.0f);
  button(world, panel, "ButtonOptions", {0.0f, 0.5f}, {230.0f, -100.0f}, {380.0f, 76.0f}, "CAR & CONTROLS",
         kSteel, menuCall(m, [](menu::Menu& x) { x.OpenClosePanelOptions(); }));
  GameObject& quit = button(world, panel, "ButtonQuit", {0.0f, 0.5f}, {230.0f, -190.0f}, {380.0f, 64.0f},
                            "QUIT", kQuiet, menuCall(m, [](menu::Menu& x) { x.ButtonQuitGame(); }), 22.0f);
  quit.setActive(platform::os::hostCanQuit());  // a browser's page cannot close its own tab

  // The small round buttons at the lower right.
  GameObject& rate = button(world, panel, "ButtonRateUs", {1.0f, 0.0f}, {-610.0f, 50.0f}, {170.0f, 56.0f},
                            "RATE US", kAmber, {}, 20.0f);
  rate.addComponent<menu::RateUS>();
  GameObject& more = button(world, panel, "ButtonMoreGames", {1.0f, 0.0f}, {-430.0f, 50.0f}, {170.0f, 56.0f},
                            "MORE GAMES", kSteel, {}, 20.0f);
  more.addComponent<menu::MoreGames>();
  // Opens the privacy screen (MenuPublisher.hpp).
  button(world, panel, "ButtonLink", {1.0f, 0.0f}, {-250.0f, 50.0f}, {170.0f, 56.0f}, "PRIVACY", kQuiet, {},
         20.0f);
  button(
      world, panel, "ButtonFeedback", {1.0f, 0.0f}, {-90.0f, 50.0f}, {130.0f, 56.0f}, "FEEDBACK", kQuiet,
      [] { menu::AGameUtils::SendFeedbackMail(); }, 18.0f);
}

void buildOptionsPanel(World& world, GameObject& canvas, MenuScreen& s, const Ref<menu::Menu>& m,
                       int presetCount, ui::ColorPicker& picker,
                       const std::vector<std::shared_ptr<Material>>& presets) {
  ui::Image& panelCard =
      card(world, canvas, "panelOptions", {0.0f, 0.5f}, {320.0f, -68.0f}, {580.0f, 570.0f});
  GameObject& panel = panelCard.gameObject();
  s.panelOptions = &panel;
  auto heading = [&](const std::string& name, float y, const std::string& text) {
    label(world, panel, name, {0.0f, 1.0f}, {160.0f, y}, {280.0f, 30.0f}, text, 20.0f, kSoftText,
          ui::TextAlignment::MiddleLeft);
  };

  heading("ColourHeading", -32.0f, "CAR COLOUR");
  for (int i = 0; i < presetCount; ++i) {
    const int column = i % 5;
    const int row = i / 5;
    const glm::vec4 paint = presets[static_cast<std::size_t>(i)]->color();
    GameObject& swatch =
        button(world, panel, "Preset" + std::to_string(i), {0.0f, 1.0f},
               {60.0f + 64.0f * static_cast<float>(column), -82.0f - 64.0f * static_cast<float>(row)},
               {54.0f, 54.0f}, "", paint, menuCall(m, [i](menu::Menu& x) { x.CarColorSettings(i); }));
    swatch.getComponent<ui::Image>()->cornerRadius = 27.0f;
  }
  const Ref<ui::ColorPicker> pickerRef = refOf(picker);
  button(
      world, panel, "ButtonPickColor", {1.0f, 1.0f}, {-120.0f, -114.0f}, {200.0f, 118.0f}, "ANY\nCOLOUR",
      kAmber,
      [pickerRef] {
        if (ui::ColorPicker* p = pickerRef.get()) p->toggle();
      },
      22.0f);

  heading("SteerHeading", -196.0f, "STEERING WHEEL");
  auto steerButton = [&](const std::string& name, float x, const std::string& text,
                         const std::function<void()>& click) {
    GameObject& b = rect(world, panel, name, {0.0f, 1.0f}, {x, -244.0f}, {250.0f, 56.0f});
    auto& hit = b.addComponent<ui::Image>();
    hit.color = {0.0f, 0.0f, 0.0f, 0.0f};
    b.addComponent<ui::Button>().addListener(click);
    // Child 0 the not-selected look, child 1 the selected look.
    ui::Image& off =
        card(world, b, name + "Off", {0.5f, 0.5f}, {0.0f, 0.0f}, {250.0f, 56.0f}, kNotSelected, 14.0f);
    off.raycastTarget = false;
    label(world, off.gameObject(), name + "OffLabel", {0.5f, 0.5f}, {0.0f, 0.0f}, {250.0f, 56.0f}, text,
          22.0f, kSoftText);
    ui::Image& on =
        card(world, b, name + "On", {0.5f, 0.5f}, {0.0f, 0.0f}, {250.0f, 56.0f}, kSelected, 14.0f);
    on.raycastTarget = false;
    auto& onText = label(world, on.gameObject(), name + "OnLabel", {0.5f, 0.5f}, {0.0f, 0.0f},
                         {250.0f, 56.0f}, text, 22.0f, kInk);
    onText.shadowColor = {0.0f, 0.0f, 0.0f, 0.0f};
    on.gameObject().setActive(false);
    return &b;
  };
  s.imageSteerLeft = steerButton("imageSteerLeft", 155.0f, "ON THE LEFT",
                                 menuCall(m, [](menu::Menu& x) { x.SteerPositionSettings(0); }));
  s.imageSteerRight = steerButton("imageSteerRight", 425.0f, "ON THE RIGHT",
                                  menuCall(m, [](menu::Menu& x) { x.SteerPositionSettings(1); }));

  heading("ControlHeading", -300.0f, "CONTROLS");
  auto controlImage = [&](const std::string& name, float x, const std::string& text, int controlId) {
    GameObject& b =
        button(world, panel, name, {0.0f, 1.0f}, {x, -348.0f}, {164.0f, 56.0f}, text, kNotSelected,
               menuCall(m, [controlId](menu::Menu& target) { target.CarControlSettings(controlId); }), 20.0f);
    return b.getComponent<ui::Image>();
  };
  s.imageSensor = controlImage("imageSensor", 112.0f, "TILT", 0);
  s.imageButton = controlImage("imageButton", 290.0f, "BUTTONS", 1);
  s.imageSteer = controlImage("imageSteer", 468.0f, "WHEEL", 2);

  heading("SensitivityHeading", -404.0f, "TILT SENSITIVITY");
  GameObject& sliderObject =
      rect(world, panel, "sliderSensitivity", {0.0f, 1.0f}, {230.0f, -446.0f}, {400.0f, 36.0f});
  auto& slider = sliderObject.addComponent<ui::Slider>();
  slider.setRange(0.1f, 3.0f);
  slider.setValueWithoutNotify(1.0f);
  slider.fillColor = kGreen;
  slider.addListener([m](float) {
    if (menu::Menu* x = m.get()) x->ChangeGyroSensitivity();
  });
  s.sliderSensitivity = &slider;
  s.textSliderSensitivityRate =
      &label(world, panel, "textSliderSensitivityRate", {0.0f, 1.0f}, {500.0f, -446.0f}, {100.0f, 40.0f},
             menu::sensitivityText(slider.value()), 26.0f);

  button(world, panel, "ButtonBack", {0.5f, 0.0f}, {0.0f, 40.0f}, {300.0f, 56.0f}, "DONE", kGreen,
         menuCall(m, [](menu::Menu& x) { x.OpenClosePanelOptions(); }));
  panel.setActive(false);
}

void buildNotices(World& world, GameObject& canvas, MenuScreen& s, const Ref<menu::Menu>& m) {
  auto notice = [&](const std::string& name, const std::string& title, const std::string& text,
                    const std::string& buttonName, const std::string& buttonText,
                    std::function<void()> click) {
    GameObject& panel = fullScreen(world, canvas, name, kDim);
    ui::Image& box = card(world, panel, name + "Card", {0.5f, 0.5f}, {0.0f, 0.0f}, {620.0f, 360.0f});
    label(world, box.gameObject(), name + "Title", {0.5f, 1.0f}, {0.0f, -60.0f}, {560.0f, 60.0f}, title,
          36.0f);
    label(world, box.gameObject(), name + "Text", {0.5f, 0.5f}, {0.0f, 10.0f}, {540.0f, 120.0f}, text, 22.0f,
          kSoftText);
    button(world, box.gameObject(), buttonName, {0.5f, 0.0f}, {0.0f, 60.0f}, {300.0f, 64.0f}, buttonText,
           kGreen, std::move(click));
    panel.setActive(false);
    return &panel;
  };
  s.panelConsent =
      notice("panelConsent", "BEFORE YOU PLAY",
             "The game keeps your progress and settings on this device and shows ads between levels.",
             "ButtonConfirmConsent", "OK", menuCall(m, [](menu::Menu& x) { x.ButtonConfirmConsent(); }));
  s.panelInternetReachability =
      notice("panelInternetReachability", "NO CONNECTION",
             "Some extras need the internet. Check your connection and try again.", "ButtonMainMenu", "BACK",
             menuCall(m, [](menu::Menu& x) { x.ButtonMainMenu(); }));

  GameObject& loading = fullScreen(world, canvas, "loadingforads", {0.05f, 0.07f, 0.11f, 1.0f});
  label(world, loading, "LoadingTitle", {0.5f, 0.5f}, {0.0f, 30.0f}, {700.0f, 70.0f}, "LOADING...", 48.0f);
  label(world, loading, "LoadingHint", {0.5f, 0.5f}, {0.0f, -40.0f}, {800.0f, 40.0f},
        "Line the car up with the bay and stop inside it.", 24.0f, kSoftText);
  loading.setActive(false);
  s.loadingforads = &loading;
}

void buildMenuScene(World& world) {
  GameObject& menuObject = world.createObject("Menu");
  auto& m = menuObject.addComponent<menu::Menu>();
  const Ref<menu::Menu> menuRef = refOf(m);

  buildStage(world);

  GameObject& adsObject = world.createObject("VelmorantAds");
  adsObject.addComponent<ads::VelmorantAds>().userConsent = ads::storedAdConsent();
  world.createObject("PlayerPrefManager").addComponent<menu::PlayerPrefManager>();

  GameObject& pickerObject = world.createObject("ColorPicker");
  auto& picker = pickerObject.addComponent<ui::ColorPicker>();
  // The display camera stands still while the picker is up.
  if (GameObject* cameraObject = world.find("MenuCamera"))
    if (auto* orbit = cameraObject->getComponent<cameras::CameraRotate>()) orbit->colorPicker = refOf(picker);
  picker.rect = {920.0f, 130.0f, 340.0f, 400.0f};

  GameObject& canvas = world.createObject("MenuCanvas");
  canvas.addComponent<ui::Canvas>();
  const auto presets = game::carPaintPresets();
  MenuScreen s;
  buildTopBar(world, canvas);
  buildMainPanel(world, canvas, s, menuRef);
  buildLevelsScreen(world, canvas, *s.panelMain, menuRef);
  buildOptionsPanel(world, canvas, s, menuRef, static_cast<int>(presets.size()), picker, presets);
  // Before the notices and the privacy screen: those draw over the SETTINGS button and take its taps.
  buildPlayerSettingsScreen(world, canvas);
  buildNotices(world, canvas, s, menuRef);
  placeMenuPublisherScripts(world, canvas, *s.panelMain, *s.panelOptions);
  addTestDriveButton(world, *s.panelMain);
  addFrameRateToggle(world, *s.panelOptions);
  if (GameObject* cameraObject = world.find("MenuCamera")) fitMenuScreen(world, canvas, *cameraObject);
  canvas.addComponent<GamepadNavigation>();
  // Hidden until Init shows it.
  s.panelMain->setActive(false);

  m.panelMain = s.panelMain->ref();
  m.panelOptions = s.panelOptions->ref();
  m.panelConsent = s.panelConsent->ref();
  m.panelInternetReachability = s.panelInternetReachability->ref();
  m.loadingforads = s.loadingforads->ref();
  m.textCurrentLevel = refOf(*s.textCurrentLevel);
  m.textProgress = refOf(*s.textProgress);
  m.materialColors = presets;
  // The hatchback's paint: slot 0 of "body" and slot 1 of each door; it has a right door of its own.
  m.bodyMaterialIndex = 0;
  m.doorMaterialIndex = 1;
  m.isHaveRightDoor = true;
  m.colorPicker = refOf(picker);
  m.sliderSensitivity = refOf(*s.sliderSensitivity);
  m.textSliderSensitivityRate = refOf(*s.textSliderSensitivityRate);
  m.imageSteer = refOf(*s.imageSteer);
  m.imageButton = refOf(*s.imageButton);
  m.imageSensor = refOf(*s.imageSensor);
  m.imageSteerLeft = s.imageSteerLeft->ref();
  m.imageSteerRight = s.imageSteerRight->ref();
  m.colorGreen = kChosenControl;
  m.colorGrey = kNotSelected;
}

}  // namespace

void registerMenuScene(World& world) {
  world.registerScene(kMenuScene, kMenuSceneName, buildMenuScene);
}

}  // namespace scenes
