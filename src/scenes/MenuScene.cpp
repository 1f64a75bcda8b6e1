/*
 * Builds the main menu: a 3D stage with the car on a turntable and an orbiting camera, and a
 * canvas of panels over it. The Menu script is created first because the buttons' handlers keep a
 * Ref to it, and its own references are filled in last, from the pointers that the builders leave
 * in a MenuScreen. The order in between counts too: canvas pieces built later draw over earlier
 * ones, and several steps need a panel, or look up an object by name, that an earlier step made.
 */
#include "scenes/MenuScene.hpp"
#include "scenes/MenuLevels.hpp"
#include "scenes/ScreenFit.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include <glm/gtc/constants.hpp>

#include "cameras/CameraRotate.hpp"
#include "game/AGameUtils.hpp"
#include "level/CarPaints.hpp"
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
#include "publisher/ads/AdConsent.hpp"
#include "publisher/ads/VelmorantAds.hpp"
#include "scenes/CarModel.hpp"
#include "scenes/FrameRateSetting.hpp"
#include "scenes/GamepadNavigation.hpp"
#include "scenes/MenuPublisher.hpp"
#include "scenes/PlayerSettingsScreen.hpp"
#include "scenes/SceneBuilding.hpp"
#include "scenes/TestDriveScene.hpp"
#include "uikit/Kit.hpp"

namespace scenes {

namespace {

using namespace platform;
using namespace building;
using namespace uikit;
namespace theme = uikit::theme;

constexpr glm::vec3 kCarSpot{0.0f, 0.32f, 0.0f};  // on the podium's top
// This yaw turns +z towards about (-0.57, -0.82) in x and z, close to the direction of the
// camera's starting offset from the car, (-3.9, -7.6).
constexpr float kCarYaw = 215.0f;

// Where the menu's pieces go (reference units, see uikit::Place).
namespace layout {
// The title at the upper left, the token counter at the upper right.
constexpr Place kTitleCard{{0.0f, 1.0f}, {195.0f, -71.0f}, {360.0f, 110.0f}};
// The title and subtitle are placed on the canvas, not inside the title card, so they do not
// follow when kTitleCard moves. The card spans x 15 to 375 and the texts 32 to 372.
constexpr Place kTitle{{0.0f, 1.0f}, {202.0f, -58.0f}, {340.0f, 70.0f}};
constexpr Place kSubtitle{{0.0f, 1.0f}, {202.0f, -104.0f}, {340.0f, 30.0f}};
constexpr Place kTokenCounter{{1.0f, 1.0f}, {-130.0f, -56.0f}, {220.0f, 70.0f}};
constexpr Place kTokenCaption{{0.0f, 0.5f}, {78.0f, 0.0f}, {130.0f, 60.0f}};
constexpr Place kTokenCoin{{1.0f, 0.5f}, {-44.0f, 0.0f}, {56.0f, 56.0f}};
// The progress card and the big buttons down the left side; the small buttons at the lower right.
constexpr Place kLevelCard{{0.0f, 0.5f}, {230.0f, 150.0f}, {380.0f, 130.0f}};
constexpr Place kLevelCaption{{0.0f, 1.0f}, {100.0f, -28.0f}, {170.0f, 30.0f}};
constexpr Place kLevelValue{{0.0f, 0.0f}, {100.0f, 48.0f}, {170.0f, 60.0f}};
constexpr Place kProgressCaption{{1.0f, 1.0f}, {-90.0f, -28.0f}, {150.0f, 30.0f}};
constexpr Place kProgressValue{{1.0f, 0.0f}, {-90.0f, 48.0f}, {150.0f, 60.0f}};
// The left column shares x = 230 and width 380, so it spans 40 to 420. The gaps from the progress
// card down to QUIT are 25, 22 and 20 units.
constexpr Place kPlay{{0.0f, 0.5f}, {230.0f, 10.0f}, {380.0f, 100.0f}};
constexpr Place kOptions{{0.0f, 0.5f}, {230.0f, -100.0f}, {380.0f, 76.0f}};
constexpr Place kQuit{{0.0f, 0.5f}, {230.0f, -190.0f}, {380.0f, 64.0f}};
// The four small buttons are laid out from the right edge with gaps of 10: feedback spans -155 to
// -25, privacy -335 to -165, more games -515 to -345 and this one -695 to -525. A wider button
// needs the ones to its left shifted.
constexpr Place kRateUs{{1.0f, 0.0f}, {-610.0f, 50.0f}, {170.0f, theme::kButtonHeight}};
constexpr Place kMoreGames{{1.0f, 0.0f}, {-430.0f, 50.0f}, {170.0f, theme::kButtonHeight}};
constexpr Place kPrivacy{{1.0f, 0.0f}, {-250.0f, 50.0f}, {170.0f, theme::kButtonHeight}};
constexpr Place kFeedback{{1.0f, 0.0f}, {-90.0f, 50.0f}, {130.0f, theme::kButtonHeight}};
// CAR & CONTROLS: rows of a heading and its controls, the DONE button at the bottom.
constexpr Place kOptionsPanel{{0.0f, 0.5f}, {320.0f, -68.0f}, {580.0f, 570.0f}};
constexpr float kHeadingX = 160.0f;
constexpr glm::vec2 kHeadingSize{280.0f, 30.0f};
// A heading's centre lies 42 to 50 units above that of its first row, so the two have to move
// together: -196 goes with kSteerY at -244, and -300 with kControlY at -348.
constexpr float kColourHeadingY = -32.0f, kSteerHeadingY = -196.0f, kControlHeadingY = -300.0f,
                kSensitivityHeadingY = -404.0f;
constexpr int kSwatchColumns = 5;
// There is room for two rows, that is ten swatches: the rows are centred at -82 and -146, and a
// third at -210 would run into the steering heading at -196.
constexpr glm::vec2 kSwatchFirst{60.0f, -82.0f};  // from the panel's upper left
constexpr float kSwatchPitch = 64.0f;
constexpr glm::vec2 kSwatchSize{54.0f, 54.0f};
// The button covers the same height as two swatch rows, from -55 to -173, since 64 of pitch plus
// 54 of swatch makes 118. Its left edge is at 580 - 120 - 100 = 360, clear of the fifth swatch,
// which ends at 343.
constexpr Place kPickColour{{1.0f, 1.0f}, {-120.0f, -114.0f}, {200.0f, 118.0f}};
constexpr float kSteerY = -244.0f, kSteerLeftX = 155.0f, kSteerRightX = 425.0f;
constexpr glm::vec2 kSteerSize{250.0f, theme::kButtonHeight};
// kControlX is indexed by the control's id. The three buttons span 30 to 550 in the panel, the
// same as the two steering buttons above and the slider with its value below.
constexpr float kControlY = -348.0f, kControlX[] = {112.0f, 290.0f, 468.0f};
constexpr glm::vec2 kControlSize{164.0f, theme::kButtonHeight};
constexpr Place kSensitivity{{0.0f, 1.0f}, {230.0f, -446.0f}, {400.0f, 36.0f}};
constexpr Place kSensitivityValue{{0.0f, 1.0f}, {500.0f, -446.0f}, {100.0f, 40.0f}};
constexpr Place kOptionsDone{{0.5f, 0.0f}, {0.0f, 40.0f}, {300.0f, theme::kButtonHeight}};
// The colour picker's window right of the panel: x, y from the screen's top left, width, height.
constexpr ui::gui::Rect kColourPicker{920.0f, 130.0f, 340.0f, 400.0f};
// The notices over a dimmed screen, and the loading screen.
constexpr Place kNoticeCard = centred({620.0f, 360.0f});
constexpr Place kNoticeTitle{{0.5f, 1.0f}, {0.0f, -60.0f}, {560.0f, 60.0f}};
constexpr Place kNoticeText{{0.5f, 0.5f}, {0.0f, 10.0f}, {540.0f, 120.0f}};
constexpr Place kNoticeButton{{0.5f, 0.0f}, {0.0f, 60.0f}, {300.0f, 64.0f}};
constexpr Place kLoadingTitle{{0.5f, 0.5f}, {0.0f, 30.0f}, {700.0f, 70.0f}};
constexpr Place kLoadingHint{{0.5f, 0.5f}, {0.0f, -40.0f}, {800.0f, 40.0f}};
}  // namespace layout

// ---------------------------------------------------------------- UI helpers

constexpr auto kLeft = ui::TextAlignment::MiddleLeft;
constexpr auto kRight = ui::TextAlignment::MiddleRight;

// Turns a call on Menu into a click handler. The Ref is resolved at each press instead of keeping
// a pointer, so the handler can outlive Menu and then does nothing.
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

  // Runs every frame because the offset depends on the camera's present direction: as the camera
  // circles, the point it orbits has to move round the car with it. If the car or the camera is
  // gone, the point stays where it was.
  void update() override {
    GameObject* c = car.get();
    GameObject* cam = camera.get();
    if (!c || !cam) return;
    // Only the level part of the camera's right counts, so that its tilt does not raise or lower
    // the point. If hardly anything is left of it, normalizing would divide by nearly zero, so the
    // frame is skipped.
    glm::vec3 right = cam->transform().right();
    right.y = 0.0f;
    if (glm::length(right) < 1e-4f) return;
    const ui::UiSystem* ui = world().system<ui::UiSystem>();
    // Without a UI system the screen counts as landscape, and so does a square one.
    const bool portrait = ui && ui->screenSize().y > ui->screenSize().x;
    // Moving the point to the left makes the car appear on the right. With the camera's right
    // along +x and the car at (0, 0.32, 0), the point goes to (-1.3, 0.87, 0).
    const glm::vec3 offset = portrait ? portraitLift : lift - glm::normalize(right) * sideways;
    transform().setPosition(c->transform().position() + offset);
  }
};

// Builds everything that is not on the canvas. The car and the camera object come before the
// framing, which takes Refs to both, and the camera's name "MenuCamera" matters, because
// buildMenuScene finds it by that name to connect the colour picker and to fit the screen.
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
  // The podium's parts stack by their heights: the base fills 0 to 0.2 and the top disc 0.2 to
  // 0.32.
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
  // The ring is wider than the top disc (3.12 against 3.0) but narrower than the base (3.4), and
  // reaches from 0.18 to 0.23. So it shows as a thin band around the foot of the top disc, its
  // lower part sunk in the base.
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
    // The index skips the two middle bays: i = 0, 1, 2, 3 takes bays 0, 1, 4 and 5, which gives
    // -2.5, -1.5, 1.5 and 2.5 bay widths, leaving a gap behind the display car. The 2.5 is half of
    // the six bays less one and has to change with bays.bays.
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
    // The trees stand on an arc behind the lot, from 0.15 pi to 0.85 pi. The first is at about x =
    // -26.7, z = 14.9, the last mirrors it at x = 26.7, and the arc is deepest in the middle, near
    // z = 28. The 13 is the number of trees less one, so that the last one reaches the arc's end.
    const float a = glm::pi<float>() * (0.15f + 0.7f * static_cast<float>(i) / 13.0f);
    GameObject& tree = buildTree(world, 4.5f + static_cast<float>(i % 3) * 0.8f, &lot.transform());
    tree.transform().setLocalPosition({-std::cos(a) * 30.0f, 0.0f, std::sin(a) * 24.0f + 4.0f});
  }
  GameObject& wall = buildWall(world, {40.0f, 1.2f, 0.3f}, &lot.transform());
  wall.transform().setLocalPosition({0.0f, 0.0f, 19.5f});
  // Comes after the last backdrop piece is in its place, because it works on what is under lot at
  // this moment. The podium and the car are not under lot and stay separate objects.
  combineStaticMeshes(lot);

  // The car: the game's hatchback, painted by the menu as the stored colour says.
  HatchbackOptions look;
  look.name = "DisplayCar";
  // The size comes from the built-in car's own data instead of being set here, so the display car
  // keeps to the proportions of that car.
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
  // The pivot is placed by hand here with the landscape formula of DisplayFraming, because its
  // update() has not run yet and the camera's first rotation and distance are worked out from the
  // pivot. If one formula changes, the other has to follow, or the view jumps in the first frame.
  const glm::vec3 above = kCarSpot + framing.lift;
  const glm::vec3 eye = above + glm::vec3(-3.9f, 2.4f, -7.6f);
  // Flattened to the ground, the direction is (3.9, 0, 7.6) over its length 8.54, about (0.46, 0,
  // 0.89). The right is then (0.89, 0, -0.46), and the pivot lands at about (-1.16, 0.87, 0.59).
  const glm::vec3 towardCar = glm::normalize(glm::vec3(above.x - eye.x, 0.0f, above.z - eye.z));
  const glm::vec3 right{towardCar.z, 0.0f, -towardCar.x};  // +z forward turns to +x on the right
  pivot.transform().setPosition(above - right * framing.sideways);
  cameraObject.transform().setPosition(eye);
  cameraObject.transform().setRotation(lookRotation(eye, pivot.transform().position()));
  auto& orbit = cameraObject.addComponent<cameras::CameraRotate>();
  orbit.targetObject = pivot.ref();
  // The orbit's distance is measured from the placed pivot, not the car, and comes to about 8.97.
  // That lies between the limits of 6 and 14 below; a new eye position should stay within them
  // too.
  orbit.averageDistance = glm::length(pivot.transform().position() - eye);
  orbit.minDistance = 6.0f;
  orbit.maxDistance = 14.0f;
  orbit.yMinLimit = 5;
  orbit.yMaxLimit = 45;
  return car;
}

// ---------------------------------------------------------------- the screen

struct MenuScreen {
  // These plain pointers serve only while the scene is being built: buildMenuScene turns them into
  // Refs on Menu before it returns. It dereferences every one of them, so a builder that is left
  // out or returns early would break the build.
  GameObject* panelMain = nullptr;
  GameObject* panelOptions = nullptr;
  GameObject* panelConsent = nullptr;
  GameObject* panelInternetReachability = nullptr;
  GameObject* loadingforads = nullptr;
  ui::Label* textCurrentLevel = nullptr;
  ui::Label* textProgress = nullptr;
  // The steering choices are kept as objects because their look lies in two child objects, while
  // the three controls below are kept as images.
  GameObject* imageSteerLeft = nullptr;
  GameObject* imageSteerRight = nullptr;
  ui::Image* imageSensor = nullptr;
  ui::Image* imageButton = nullptr;
  ui::Image* imageSteer = nullptr;
  ui::Slider* sliderSensitivity = nullptr;
  ui::Label* textSliderSensitivityRate = nullptr;
};

// Places its pieces straight on the canvas, not on panelMain, so they stay visible when the main
// panel is hidden. Each card is made before its texts, since later pieces draw on top.
void buildTopBar(World& world, GameObject& canvas) {
  using namespace layout;
  // An empty product name falls back to a fixed title, so the card is not left blank.
  const std::string title =
      game::AGameUtils::shared().PRODUCT_NAME.empty() ? "PARKING" : game::AGameUtils::shared().PRODUCT_NAME;
  // The title stands over the sky and the trees: a dark card behind it keeps it readable.
  card(world, canvas, "TitleCard", kTitleCard, theme::kHud, theme::kRadiusCard).raycastTarget = false;
  label(world, canvas, "GameTitle", kTitle, title, theme::kFontDisplay, theme::kText, kLeft);
  label(world, canvas, "GameSubtitle", kSubtitle, "200 levels of tight spots", theme::kFontBody,
        theme::kTextSoft, kLeft);

  // A radius of half the height makes the counter a pill (70 / 2 = 35), and the square coin below
  // a full circle (56 / 2 = 28).
  ui::Image& counter =
      card(world, canvas, "TokenCounter", kTokenCounter, theme::kPanel, kTokenCounter.size.y / 2);
  label(world, counter.gameObject(), "TokenCaption", kTokenCaption, "SKIP\nTOKENS", theme::kFontSmall,
        theme::kTextSoft, kLeft);
  ui::Image& coin =
      card(world, counter.gameObject(), "TokenCoin", kTokenCoin, theme::kAccent, kTokenCoin.size.y / 2);
  auto& count = plainLabel(world, coin.gameObject(), "TokenCount", centred(kTokenCoin.size), "0",
                           theme::kFontButton, theme::kInk);
  counter.gameObject().addComponent<menu::Printtokens>().text = refOf(count);
}

void buildMainPanel(World& world, GameObject& canvas, MenuScreen& s, const Ref<menu::Menu>& m) {
  using namespace layout;
  GameObject& panel = world.createObject("panelMain", &canvas.transform());
  // The panel has no picture of its own and fills the canvas, so the anchors of its children refer
  // to the screen's corners and hiding this one object hides them together.
  panel.addComponent<ui::RectTransform>().stretch();
  s.panelMain = &panel;

  // The progress card and the three big buttons, down the left side.
  GameObject& lc = card(world, panel, "LevelCard", kLevelCard).gameObject();
  label(world, lc, "LevelCaption", kLevelCaption, "LEVEL", theme::kFontCaption, theme::kTextSoft, kLeft);
  s.textCurrentLevel =
      &label(world, lc, "textCurrentLevel", kLevelValue, "", theme::kFontTitle, theme::kText, kLeft);
  label(world, lc, "ProgressCaption", kProgressCaption, "DONE", theme::kFontCaption, theme::kTextSoft,
        kRight);
  s.textProgress =
      &label(world, lc, "textProgress", kProgressValue, "", theme::kFontTitle, theme::kPrimary, kRight);

  button(world, panel, "ButtonPlay", kPlay, "PLAY", theme::kPrimary,
         menuCall(m, [](menu::Menu& x) { x.StartGame(); }), theme::kFontHero);
  button(world, panel, "ButtonOptions", kOptions, "CAR & CONTROLS", theme::kButtonLight,
         menuCall(m, [](menu::Menu& x) { x.OpenClosePanelOptions(); }));
  GameObject& quit = button(world, panel, "ButtonQuit", kQuit, "QUIT", theme::kButtonDark,
                            menuCall(m, [](menu::Menu& x) { x.ButtonQuitGame(); }), theme::kFontBody);
  quit.setActive(platform::os::hostCanQuit());  // a browser's page cannot close its own tab

  // The small buttons at the lower right.
  button(world, panel, "ButtonRateUs", kRateUs, "RATE US", theme::kAccent, {}, theme::kFontCaption)
      .addComponent<menu::RateUS>();
  button(world, panel, "ButtonMoreGames", kMoreGames, "MORE GAMES", theme::kButtonLight, {},
         theme::kFontCaption)
      .addComponent<menu::MoreGames>();
  // Opens the privacy screen (MenuPublisher.hpp).
  button(world, panel, "ButtonLink", kPrivacy, "PRIVACY", theme::kButtonDark, {}, theme::kFontCaption);
  // This handler goes straight to a static function and not through Menu. It holds the world by
  // reference, which is sound as long as the button lives in that same world.
  button(
      world, panel, "ButtonFeedback", kFeedback, "FEEDBACK", theme::kButtonDark,
      [&world] { game::AGameUtils::SendFeedbackMail(world); }, theme::kFontCaption);
}

// Builds the car and controls panel, its pieces placed from the panel's upper left corner except
// the colour button and DONE. presetCount must not be larger than presets, because each swatch
// reads its colour from the entry with its own index.
void buildOptionsPanel(World& world, GameObject& canvas, MenuScreen& s, const Ref<menu::Menu>& m,
                       int presetCount, ui::ColorPicker& picker,
                       const std::vector<std::shared_ptr<Material>>& presets) {
  using namespace layout;
  GameObject& panel = card(world, canvas, "panelOptions", kOptionsPanel).gameObject();
  s.panelOptions = &panel;
  auto heading = [&](const std::string& name, float y, const std::string& text) {
    label(world, panel, name, {{0.0f, 1.0f}, {kHeadingX, y}, kHeadingSize}, text, theme::kFontCaption,
          theme::kTextSoft, kLeft);
  };

  heading("ColourHeading", kColourHeadingY, "CAR COLOUR");
  for (int i = 0; i < presetCount; ++i) {
    // The row is negated because y grows upwards. Swatch 7 is column 2, row 1, so it lands at (60
    // + 128, -82 - 64) = (188, -146).
    const glm::vec2 at = kSwatchFirst + kSwatchPitch * glm::vec2(static_cast<float>(i % kSwatchColumns),
                                                                 -static_cast<float>(i / kSwatchColumns));
    const glm::vec4 paint = presets[static_cast<std::size_t>(i)]->color();
    // The index passed to Menu is the material's place in presets. Menu receives the same list in
    // the same order as materialColors, so swatch and paint agree only while both keep that order.
    GameObject& swatch = button(world, panel, "Preset" + std::to_string(i), {{0.0f, 1.0f}, at, kSwatchSize},
                                "", paint, menuCall(m, [i](menu::Menu& x) { x.CarColorSettings(i); }));
    swatch.getComponent<ui::Image>()->cornerRadius = kSwatchSize.y / 2;
  }
  const Ref<ui::ColorPicker> pickerRef = refOf(picker);
  button(
      world, panel, "ButtonPickColor", kPickColour, "ANY\nCOLOUR", theme::kAccent,
      [pickerRef] {
        if (ui::ColorPicker* p = pickerRef.get()) p->toggle();
      },
      theme::kFontBody);

  heading("SteerHeading", kSteerHeadingY, "STEERING WHEEL");
  auto steerButton = [&](const std::string& name, float x, const std::string& text,
                         const std::function<void()>& click) {
    // The outer object carries an invisible image that takes the tap, while both looks drawn over
    // it let taps through. So the button keeps working whichever of the two is shown.
    GameObject& b = rect(world, panel, name, {{0.0f, 1.0f}, {x, kSteerY}, kSteerSize});
    auto& hit = b.addComponent<ui::Image>();
    hit.color = {0.0f, 0.0f, 0.0f, 0.0f};
    b.addComponent<ui::Button>().addListener(click);
    // Child 0 the not-selected look, child 1 the selected look.
    ui::Image& off =
        card(world, b, name + "Off", centred(kSteerSize), theme::kButtonDark, theme::kRadiusButton);
    off.raycastTarget = false;
    label(world, off.gameObject(), name + "OffLabel", centred(kSteerSize), text, theme::kFontBody,
          theme::kTextSoft);
    ui::Image& on = card(world, b, name + "On", centred(kSteerSize), theme::kPrimary, theme::kRadiusButton);
    on.raycastTarget = false;
    plainLabel(world, on.gameObject(), name + "OnLabel", centred(kSteerSize), text, theme::kFontBody,
               theme::kInk);
    // Both steering buttons start out as not selected; which one is chosen is not decided while
    // building.
    on.gameObject().setActive(false);
    return &b;
  };
  s.imageSteerLeft = steerButton("imageSteerLeft", kSteerLeftX, "ON THE LEFT",
                                 menuCall(m, [](menu::Menu& x) { x.SteerPositionSettings(0); }));
  s.imageSteerRight = steerButton("imageSteerRight", kSteerRightX, "ON THE RIGHT",
                                  menuCall(m, [](menu::Menu& x) { x.SteerPositionSettings(1); }));

  heading("ControlHeading", kControlHeadingY, "CONTROLS");
  auto controlImage = [&](const std::string& name, int controlId, const std::string& text) {
    // controlId does two jobs: it picks the button's position from kControlX and is the value sent
    // to Menu. It must therefore stay between 0 and 2, and reordering the buttons on screen means
    // changing kControlX, not the ids.
    GameObject& b =
        button(world, panel, name, {{0.0f, 1.0f}, {kControlX[controlId], kControlY}, kControlSize}, text,
               theme::kButtonDark,
               menuCall(m, [controlId](menu::Menu& target) { target.CarControlSettings(controlId); }),
               theme::kFontBody);
    return b.getComponent<ui::Image>();
  };
  s.imageSensor = controlImage("imageSensor", 0, "TILT");
  s.imageButton = controlImage("imageButton", 1, "BUTTONS");
  s.imageSteer = controlImage("imageSteer", 2, "WHEEL");

  heading("SensitivityHeading", kSensitivityHeadingY, "TILT SENSITIVITY");
  GameObject& sliderObject = rect(world, panel, "sliderSensitivity", kSensitivity);
  auto& slider = sliderObject.addComponent<ui::Slider>();
  // The range and the value are set before the listener is added, and the value without notice.
  // Otherwise building the slider could call into Menu, whose reference to this slider is not
  // filled in until the end of the scene's build.
  slider.setRange(0.1f, 3.0f);
  slider.setValueWithoutNotify(1.0f);
  slider.fillColor = theme::kPrimary;
  slider.trackColor = theme::kSliderTrack;
  // The new value is not passed on, since ChangeGyroSensitivity() takes no argument. The Ref is
  // checked here directly because a slider's listener takes a float, which menuCall's handlers do
  // not.
  slider.addListener([m](float) {
    if (menu::Menu* x = m.get()) x->ChangeGyroSensitivity();
  });
  s.sliderSensitivity = &slider;
  // The first text is made from the slider's own value, so the label agrees with the slider before
  // it is ever moved.
  s.textSliderSensitivityRate = &label(world, panel, "textSliderSensitivityRate", kSensitivityValue,
                                       menu::sensitivityText(slider.value()), theme::kFontBody);

  // DONE calls the same toggle as the button that opens the panel. Its object name is one of those
  // that GamepadNavigation looks up for the B button, so renaming it would cut that off.
  button(world, panel, "ButtonBack", kOptionsDone, "DONE", theme::kPrimary,
         menuCall(m, [](menu::Menu& x) { x.OpenClosePanelOptions(); }));
  panel.setActive(false);
}

void buildNotices(World& world, GameObject& canvas, MenuScreen& s, const Ref<menu::Menu>& m) {
  using namespace layout;
  // Makes one notice: a dimmed layer over the whole screen with a card, a title, a text and a
  // single button. The name is also the prefix of the card's and texts' names. Each notice is
  // hidden as soon as it is complete.
  auto notice = [&](const std::string& name, const std::string& title, const std::string& text,
                    const std::string& buttonName, const std::string& buttonText,
                    std::function<void()> click) {
    GameObject& panel = fullScreen(world, canvas, name, theme::kOverlayDim);
    GameObject& box = card(world, panel, name + "Card", kNoticeCard).gameObject();
    label(world, box, name + "Title", kNoticeTitle, title, theme::kFontTitle);
    label(world, box, name + "Text", kNoticeText, text, theme::kFontBody, theme::kTextSoft);
    button(world, box, buttonName, kNoticeButton, buttonText, theme::kPrimary, std::move(click));
    panel.setActive(false);
    return &panel;
  };
  s.panelConsent =
      notice("panelConsent", "BEFORE YOU PLAY",
             "The game keeps your progress and settings on this device and shows ads between levels.",
             "ButtonConfirmConsent", "OK", menuCall(m, [](menu::Menu& x) { x.ButtonConfirmConsent(); }));
  // The BACK button is named "ButtonMainMenu", which lets the gamepad's B press it. The consent
  // notice's button has no such name, so B does not confirm it.
  s.panelInternetReachability =
      notice("panelInternetReachability", "NO CONNECTION",
             "Some extras need the internet. Check your connection and try again.", "ButtonMainMenu", "BACK",
             menuCall(m, [](menu::Menu& x) { x.ButtonMainMenu(); }));

  // The loading screen has no button, so the player cannot dismiss it: whatever shows it also has
  // to hide it.
  GameObject& loading = fullScreen(world, canvas, "loadingforads", theme::kLoading);
  label(world, loading, "LoadingTitle", kLoadingTitle, "LOADING...", theme::kFontTitle);
  label(world, loading, "LoadingHint", kLoadingHint, "Line the car up with the bay and stop inside it.",
        theme::kFontBody, theme::kTextSoft);
  loading.setActive(false);
  s.loadingforads = &loading;
}

void buildMenuScene(World& world) {
  GameObject& menuObject = world.createObject("Menu");
  auto& m = menuObject.addComponent<menu::Menu>();
  const Ref<menu::Menu> menuRef = refOf(m);

  buildStage(world);

  GameObject& adsObject = world.createObject("VelmorantAds");
  adsObject.addComponent<ads::VelmorantAds>().userConsent = ads::storedAdConsent(world);
  world.createObject("PlayerPrefManager").addComponent<menu::PlayerPrefManager>();

  GameObject& pickerObject = world.createObject("ColorPicker");
  auto& picker = pickerObject.addComponent<ui::ColorPicker>();
  // The display camera stands still while the picker is up.
  if (GameObject* cameraObject = world.find("MenuCamera"))
    if (auto* orbit = cameraObject->getComponent<cameras::CameraRotate>()) orbit->colorPicker = refOf(picker);
  picker.rect = layout::kColourPicker;

  GameObject& canvas = world.createObject("MenuCanvas");
  canvas.addComponent<ui::Canvas>();
  // One list serves both the swatches and Menu, which keeps their indices the same.
  const auto presets = level::carPaintPresets();
  MenuScreen s;
  buildTopBar(world, canvas);
  buildMainPanel(world, canvas, s, menuRef);
  buildLevelsScreen(world, canvas, *s.panelMain, menuRef);
  buildOptionsPanel(world, canvas, s, menuRef, static_cast<int>(presets.size()), picker, presets);
  // Before the notices and the privacy screen: those draw over the SETTINGS button and take its taps.
  buildPlayerSettingsScreen(world, canvas);
  buildNotices(world, canvas, s, menuRef);
  // Needs both panels, and also the button "ButtonLink" that buildMainPanel made: the handler that
  // opens the privacy screen is attached by finding that name, and without it PRIVACY would do
  // nothing.
  placeMenuPublisherScripts(world, canvas, *s.panelMain, *s.panelOptions);
  addTestDriveButton(world, *s.panelMain);
  addFrameRateToggle(world, *s.panelOptions);
  if (GameObject* cameraObject = world.find("MenuCamera")) fitMenuScreen(world, canvas, *cameraObject);
  // idleWhileShown is left empty, as nothing is driven here, so a connected gamepad can move the
  // focus whenever a button can be clicked.
  canvas.addComponent<GamepadNavigation>();
  // Hidden until Init shows it.
  s.panelMain->setActive(false);

  // From here on the pointers become Refs, which Menu can keep after the local MenuScreen is gone.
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
  m.colorGreen = theme::kButtonChosen;
  // The grey is the colour the control buttons were built with, so a button set to it looks as it
  // did at the start.
  m.colorGrey = theme::kButtonDark;
}

}  // namespace

// Hands the world the function that builds the menu, together with the scene's number and name;
// the menu's objects are made when that function runs.
void registerMenuScene(World& world) {
  world.registerScene(kMenuScene, kMenuSceneName, buildMenuScene);
}

}  // namespace scenes
