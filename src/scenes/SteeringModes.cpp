/*
 * Lays two hold buttons and a tilt hint over the wheel's place and lets one script decide which of
 * them is seen. The choice is read once, in awake, so a control type stored later takes effect
 * when the scene is next built. After that the script's only work per frame is to turn the two
 * buttons' pressed state into one steering value for the car's input.
 */
#include "scenes/SteeringModes.hpp"

#include <string>

#include "game/StoredKeys.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Widgets.hpp"
#include "platform/vehicle/CarInput.hpp"
#include "platform/vehicle/CarSettings.hpp"
#include "uikit/Kit.hpp"

namespace scenes {
namespace {

using namespace platform;
using vehicle::ControlType;

namespace theme = uikit::theme;

// The round steering buttons, either side of the wheel's place, and the tilt hint over it.
constexpr glm::vec2 kSteerButtonSize{130.0f, 130.0f};
constexpr glm::vec2 kSteerButtonOffset{75.0f, 0.0f};
constexpr float kArrowFont = 56.0f;  // the arrow glyph is the button's picture
constexpr glm::vec2 kTiltHintSize{300.0f, 60.0f};

ControlType storedControlType(World& world) {
  // A value outside 0 to 2 falls back to the wheel, so a stored 7 or -1 still leaves the player
  // something to steer with. The cast relies on the enumerators keeping the stored numbering.
  const int stored = game::read(world, game::kControl);
  return stored >= 0 && stored <= 2 ? static_cast<ControlType>(stored) : ControlType::Wheel;
}

class SteeringModeSwitch : public Behaviour {
 public:
  Ref<vehicle::CarInput> input;
  Ref<GameObject> wheel, tiltHint;
  Ref<ui::Button> left, right;

  void awake() override {
    const ControlType type = storedControlType(world());
    world().service<vehicle::CarSettings>().setControlType(type);
    // Each of the three controls is switched by its own comparison with the same type, so exactly
    // one way of steering is shown whatever was active when the scene was built.
    if (GameObject* w = wheel.get()) w->setActive(type == ControlType::Wheel);
    for (const Ref<ui::Button>& b : {left, right})
      if (ui::Button* button = b.get()) button->gameObject().setActive(type == ControlType::Buttons);
    if (GameObject* hint = tiltHint.get()) hint->setActive(type == ControlType::Tilt);
    const char* handHint = type == ControlType::Wheel     ? "DRAG TO STEER"
                           : type == ControlType::Buttons ? "HOLD TO STEER"
                                                          : "TILT TO STEER";
    // The captions are found by name below the controls object; one that is absent or has no Label
    // is skipped.
    for (const char* name : {"lefthandLabel", "righthandLabel"})
      if (Transform* t = transform().findDescendant(name))
        if (auto* label = t->gameObject().getComponent<ui::Label>()) label->text = handHint;
  }

  void update() override {
    vehicle::CarInput* in = input.get();
    if (!in) return;
    const ui::Button* l = left.get();
    const ui::Button* r = right.get();
    // Right counts +1 and left -1, so right alone gives 1 - 0 = 1, left alone 0 - 1 = -1, and both
    // held cancel to 0. A missing button counts as not pressed.
    in->controls().steerButtons = (r && r->isPressed() ? 1.0f : 0.0f) - (l && l->isPressed() ? 1.0f : 0.0f);
  }
};

ui::Button& steerButton(World& world, GameObject& controls, const std::string& name, glm::vec2 anchor,
                        glm::vec2 position, const std::string& arrow) {
  // The click action is left empty because steering needs the button held, which update polls
  // every frame.
  GameObject& o = uikit::button(world, controls, name, {anchor, position, kSteerButtonSize}, arrow,
                                theme::kHud, {}, kArrowFont);
  // Half of the 130 unit side is a radius of 65, which rounds the square into a circle.
  o.getComponent<ui::Image>()->cornerRadius = kSteerButtonSize.y / 2;
  auto& button = *o.getComponent<ui::Button>();
  button.pressedColor = theme::kPressedTint;
  return button;
}

}  // namespace

void addSteeringModes(World& world, GameObject& controls, GameObject& wheel, glm::vec2 wheelAnchor,
                      glm::vec2 wheelPosition, vehicle::CarInput& input) {
  // The offsets of 75 to either side put the centres 150 apart; with buttons 130 wide, 20 units
  // stay free between them.
  ui::Button& left =
      steerButton(world, controls, "SteerLeftButton", wheelAnchor, wheelPosition - kSteerButtonOffset, "<");
  ui::Button& right =
      steerButton(world, controls, "SteerRightButton", wheelAnchor, wheelPosition + kSteerButtonOffset, ">");
  auto& hint = uikit::label(world, controls, "TiltHint", {wheelAnchor, wheelPosition, kTiltHintSize},
                            "TILT THE SCREEN", theme::kFontButton);

  auto& modes = controls.addComponent<SteeringModeSwitch>();
  // awake works on these references, so they all have to be set before it runs; an empty one is
  // skipped there without a message.
  modes.input = refOf(input);
  modes.wheel = wheel.ref();
  modes.tiltHint = hint.gameObject().ref();
  modes.left = refOf(left);
  modes.right = refOf(right);
}

}  // namespace scenes
