/*
 * Each frame works in a fixed order: drop a focus that can no longer be clicked, clear it while no
 * gamepad is connected or the driving object shows, step it, and then turn A and B into clicks
 * queued by object name. The lit colour is handled in focus() alone, so a change of focus has to
 * go through it or a button would stay lit.
 */
#include "scenes/GamepadNavigation.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/input/Gamepad.hpp"
#include "platform/input/Input.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Widgets.hpp"

namespace scenes {

namespace {

using platform::GameObject;

bool clickable(const GameObject& o) {
  if (o.isDestroyed() || !o.activeInHierarchy()) return false;
  const auto* button = o.getComponent<platform::ui::Button>();
  return button && button->interactable && button->enabled();
}

constexpr const char* kBackButtons[] = {"ButtonSettingsDone", "ButtonBack", "ButtonMainMenu"};

}  // namespace

void GamepadNavigation::update() {
  const platform::GamepadActions& pad = platform::Gamepads::of(world()).actions();
  GameObject* current = focused_.get();
  if (current && !clickable(*current)) {
    focus(nullptr);
    current = nullptr;
  }
  const GameObject* driving = idleWhileShown.get();
  if (!pad.connected || (driving && driving->activeInHierarchy())) {
    focus(nullptr);
    return;
  }
  // navY is positive for up, hence the minus sign; when both axes report a step, the vertical one
  // wins.
  const int step = pad.navY != 0 ? -pad.navY : pad.navX;  // down and right go forward
  if (step != 0) {
    std::vector<GameObject*> buttons;
    for (GameObject* o : world().objects())
      if (clickable(*o)) buttons.push_back(o);
    if (!buttons.empty()) {
      const auto at = std::ranges::find(buttons, current);
      const int count = static_cast<int>(buttons.size());
      // Adding count before the modulo keeps a step back in range: from the first of 5 buttons, (0
      // - 1 + 5) % 5 = 4.
      const int index = at == buttons.end() ? (step > 0 ? 0 : count - 1)
                                            : (static_cast<int>(at - buttons.begin()) + step + count) % count;
      focus(buttons[static_cast<std::size_t>(index)]);
    }
  }
  platform::Input& input = platform::Input::of(world());
  if (pad.acceptPressed && focused_.get()) input.queueClick(focused_.get()->name());
  if (pad.backPressed) {
    for (const char* name : kBackButtons) {
      if (GameObject* back = world().find(name); back && clickable(*back)) {
        input.queueClick(name);
        break;
      }
    }
  }
}

void GamepadNavigation::onDisable() {
  focus(nullptr);
}

void GamepadNavigation::focus(GameObject* target) {
  // Restoring comes before saving, so that focusing a lone button again saves its own colour and
  // not the lit one.
  if (GameObject* old = focused_.get()) {
    if (auto* image = old->getComponent<platform::ui::Image>()) image->color = focusedColor_;
  }
  focused_ = target ? target->ref() : platform::Ref<GameObject>();
  if (!target) return;
  if (auto* image = target->getComponent<platform::ui::Image>()) {
    focusedColor_ = image->color;
    // Lit: halfway to white, whatever the button's own colour.
    image->color = glm::vec4(glm::mix(glm::vec3(focusedColor_), glm::vec3(1.0f), 0.5f), focusedColor_.a);
  }
}

}  // namespace scenes
