#include "scenes/ScreenFit.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/input/Input.hpp"
#include "platform/os/Os.hpp"
#include "platform/render/Camera.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/ColorPicker.hpp"
#include "platform/ui/UiSystem.hpp"
#include "platform/ui/Widgets.hpp"
#include "uikit/Kit.hpp"

namespace scenes {

namespace {

using namespace platform;

glm::ivec2 screenOf(World& world) {
  const ui::UiSystem* ui = world.system<ui::UiSystem>();
  return ui ? ui->screenSize() : glm::ivec2(1280, 720);
}

struct Placement {
  glm::vec2 anchor, position, size;
};

// Switches rects between their landscape placement (as built) and a portrait one.
class PortraitLayout : public Behaviour {
 public:
  void add(ui::RectTransform& rect, Placement portrait) {
    entries_.push_back({refOf(rect), {rect.anchorMin, rect.anchoredPosition, rect.sizeDelta}, portrait});
  }
  void update() override {
    const glm::ivec2 screen = screenOf(world());
    const int shape = screen.y > screen.x ? 1 : 0;
    if (shape == applied_) return;
    applied_ = shape;
    for (const Entry& e : entries_)
      if (ui::RectTransform* r = e.rect.get()) {
        const Placement& p = shape ? e.portrait : e.landscape;
        r->place(p.anchor, p.position, p.size);
      }
  }

 private:
  struct Entry {
    Ref<ui::RectTransform> rect;
    Placement landscape, portrait;
  };
  std::vector<Entry> entries_;
  int applied_ = -1;
};

class CameraFit : public Behaviour {
 public:
  static constexpr float kMinHorizontalDegrees = 65.0f;
  static constexpr float kMenuMinHorizontalDegrees = 40.0f;
  Ref<Camera> camera;
  float minHorizontalDegrees = kMinHorizontalDegrees;
  float verticalDegrees = 55.0f;  // as built, for landscape

  void update() override {
    Camera* c = camera.get();
    const glm::ivec2 screen = screenOf(world());
    if (!c || screen.x <= 0 || screen.y <= 0) return;
    const float aspect = static_cast<float>(screen.x) / static_cast<float>(screen.y);
    const float needed =
        glm::degrees(2.0f * std::atan(std::tan(glm::radians(minHorizontalDegrees) * 0.5f) / aspect));
    c->fieldOfView = std::clamp(std::max(verticalDegrees, needed), 1.0f, 120.0f);
  }
};

// The keyboard's hint, on a desktop only: hidden on a touch device and once the screen has been touched.
class DesktopOnly : public Behaviour {
 public:
  void update() override {
    if (os::touchDevice() || !Input::of(world()).rawTouches().empty()) gameObject().setActive(false);
  }
};

// The colour picker is an immediate-GUI window, not a rect of the canvas: its rect switches here.
class PickerFit : public Behaviour {
 public:
  Ref<ui::ColorPicker> picker;
  ui::gui::Rect landscape, portrait;
  void update() override {
    const glm::ivec2 screen = screenOf(world());
    const int shape = screen.y > screen.x ? 1 : 0;
    ui::ColorPicker* p = picker.get();
    if (!p || shape == applied_) return;
    applied_ = shape;
    p->rect = shape ? portrait : landscape;
  }

 private:
  int applied_ = -1;
};

void inPortrait(PortraitLayout& layout, World& world, std::string_view name, Placement portrait) {
  if (GameObject* o = world.find(name))
    if (auto* r = o->getComponent<ui::RectTransform>()) layout.add(*r, portrait);
}

// The same for a rect under a screen that is hidden while the scene is built (find sees active ones).
void inPortrait(PortraitLayout& layout, GameObject& screen, std::string_view name, Placement portrait) {
  if (Transform* t = screen.transform().findDescendant(name))
    if (auto* r = t->gameObject().getComponent<ui::RectTransform>()) layout.add(*r, portrait);
}

}  // namespace

void fitGameScreen(World& world, GameObject& canvas, GameObject& camera) {
  // The controls' captions stand over whatever the camera shows: each gets a dark backing.
  const struct {
    const char* name;
    glm::vec2 size;
  } captions[] = {{"GasLabel", {70.0f, 26.0f}},
                  {"BrakeLabel", {90.0f, 26.0f}},
                  {"lefthandLabel", {200.0f, 30.0f}},
                  {"righthandLabel", {200.0f, 30.0f}}};
  for (const auto& c : captions)
    if (Transform* t = canvas.transform().findDescendant(c.name)) uikit::backText(t->gameObject(), c.size);
  auto& layout = canvas.addComponent<PortraitLayout>();
  if (GameObject* title = world.find("LevelTitle")) uikit::backText(*title, {250.0f, 50.0f});
  inPortrait(layout, world, "LevelTitle", {{0.5f, 1.0f}, {0.0f, -42.0f}, {250.0f, 50.0f}});
  inPortrait(layout, world, "ButtonAutoTopCam", {{0.0f, 1.0f}, {112.0f, -44.0f}, {190.0f, 52.0f}});
  inPortrait(layout, world, "BayGuideLabel", {{0.5f, 1.0f}, {0.0f, -226.0f}, {170.0f, 36.0f}});
  inPortrait(layout, world, "SensorLabel", {{0.5f, 0.0f}, {0.0f, 430.0f}, {220.0f, 40.0f}});
  if (GameObject* hint = world.find("KeysHint")) {
    // Pale text over a pale sky or a white line reads badly: the hint gets a dark backing of its own.
    uikit::backText(*hint, {520.0f, 30.0f});
    if (auto* l = hint->getComponent<ui::Label>()) l->color = uikit::theme::kText;
    hint->addComponent<DesktopOnly>();
  }
  inPortrait(layout, world, "KeysHint", {{0.5f, 1.0f}, {0.0f, -264.0f}, {680.0f, 34.0f}});
  if (GameObject* brake = world.find("BrakePedal"))
    if (auto* r = brake->getComponent<ui::RectTransform>())
      layout.add(*r, {r->anchorMin, {r->anchoredPosition.x * 0.88f, r->anchoredPosition.y}, r->sizeDelta});
  auto& fit = canvas.addComponent<CameraFit>();
  if (auto* c = camera.getComponent<Camera>()) {
    fit.camera = refOf(*c);
    fit.verticalDegrees = c->fieldOfView;
  }
}

void fitMenuScreen(World& world, GameObject& canvas, GameObject& camera) {
  auto& layout = canvas.addComponent<PortraitLayout>();
  // From the bottom up: the small buttons' row and the ads switch stay as built; then QUIT beside
  // TEST DRIVE, CAR & CONTROLS, PLAY and the progress card, each across the width.
  const glm::vec2 bottom{0.5f, 0.0f};
  inPortrait(layout, world, "ButtonQuit", {bottom, {-165.0f, 185.0f}, {310.0f, 60.0f}});
  inPortrait(layout, world, "ButtonQuitLabel", {{0.5f, 0.5f}, {0.0f, 0.0f}, {310.0f, 60.0f}});
  // Where the game cannot quit (a browser), TEST DRIVE takes QUIT's place, across the width upright.
  const bool quitShown = world.find("ButtonQuit") != nullptr;
  const float testDriveX = quitShown ? 165.0f : 0.0f, testDriveWidth = quitShown ? 310.0f : 640.0f;
  const Transform* quit = canvas.transform().findDescendant("ButtonQuit");
  GameObject* testDrive = world.find("ButtonTestDrive");
  if (!quitShown && quit && testDrive) {
    const auto* from = quit->gameObject().getComponent<ui::RectTransform>();
    if (auto* to = testDrive->getComponent<ui::RectTransform>(); from && to)
      to->place(from->anchorMin, from->anchoredPosition, to->sizeDelta);
  }
  inPortrait(layout, world, "ButtonTestDrive", {bottom, {testDriveX, 185.0f}, {testDriveWidth, 60.0f}});
  inPortrait(layout, world, "ButtonTestDriveLabel", {{0.5f, 0.5f}, {0.0f, 0.0f}, {testDriveWidth, 60.0f}});
  inPortrait(layout, world, "ButtonOptions", {bottom, {0.0f, 263.0f}, {640.0f, 72.0f}});
  inPortrait(layout, world, "ButtonPlay", {bottom, {0.0f, 359.0f}, {640.0f, 96.0f}});
  inPortrait(layout, world, "LevelCard", {bottom, {0.0f, 484.0f}, {640.0f, 130.0f}});
  // The top: the title at the left, the token counter at the right with SETTINGS and LEVELS under it,
  // the promotion icons under the title.
  const glm::vec2 topRight{1.0f, 1.0f}, topLeft{0.0f, 1.0f};
  inPortrait(layout, world, "ButtonSettings", {topRight, {-320.0f, -162.0f}, {170.0f, 64.0f}});
  inPortrait(layout, world, "ButtonLevels", {topRight, {-130.0f, -162.0f}, {170.0f, 64.0f}});
  inPortrait(layout, world, "CrossPromoSlot", {topLeft, {75.0f, -220.0f}, {110.0f, 110.0f}});
  inPortrait(layout, world, "IconAdSlot", {topLeft, {195.0f, -220.0f}, {110.0f, 110.0f}});

  // The privacy screen's card is wider than an upright screen: narrower and taller, the picture above
  // the text.
  inPortrait(layout, canvas, "PrivacyCard", {{0.5f, 0.5f}, {0.0f, 20.0f}, {700.0f, 720.0f}});
  inPortrait(layout, canvas, "PrivacySplash", {{0.5f, 1.0f}, {0.0f, -170.0f}, {160.0f, 160.0f}});
  inPortrait(layout, canvas, "PrivacyBody", {{0.5f, 1.0f}, {0.0f, -380.0f}, {640.0f, 230.0f}});
  inPortrait(layout, canvas, "privacypanal", {{0.5f, 0.0f}, {0.0f, 60.0f}, {660.0f, 84.0f}});
  inPortrait(layout, canvas, "PrivacyAcceptText", {{0.0f, 0.5f}, {210.0f, 0.0f}, {380.0f, 70.0f}});

  // The picker stands beside the options panel in landscape; upright there is no room beside it, and
  // it stands over the panel's lower part, in the middle.
  if (GameObject* pickerObject = world.find("ColorPicker"))
    if (auto* picker = pickerObject->getComponent<ui::ColorPicker>()) {
      auto& pickerFit = canvas.addComponent<PickerFit>();
      pickerFit.picker = refOf(*picker);
      pickerFit.landscape = picker->rect;
      pickerFit.portrait = {190.0f, 560.0f, 340.0f, 400.0f};
    }

  auto& fit = canvas.addComponent<CameraFit>();
  fit.minHorizontalDegrees = CameraFit::kMenuMinHorizontalDegrees;
  if (auto* c = camera.getComponent<Camera>()) {
    fit.camera = refOf(*c);
    fit.verticalDegrees = c->fieldOfView;
  }
}

}  // namespace scenes
