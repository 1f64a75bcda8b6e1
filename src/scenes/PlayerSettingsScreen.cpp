#include "scenes/PlayerSettingsScreen.hpp"

#include <cmath>
#include <functional>
#include <string>

#include "game/PlayerSettings.hpp"
#include "platform/input/Input.hpp"
#include "platform/scene/Component.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Handle.hpp"
#include "platform/ui/Widgets.hpp"
#include "scenes/SceneBuilding.hpp"

namespace scenes {

namespace {

using namespace platform;
using building::rect;

constexpr glm::vec4 kPanel{0.07f, 0.10f, 0.16f, 0.95f};
constexpr glm::vec4 kKeyButton{0.22f, 0.26f, 0.34f, 1.0f};
constexpr glm::vec4 kWaiting{0.98f, 0.66f, 0.16f, 1.0f};
constexpr glm::vec4 kDone{0.35f, 0.86f, 0.42f, 1.0f};
constexpr glm::vec4 kText{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kDarkText{0.08f, 0.08f, 0.1f, 1.0f};

std::string percentText(float volume) {
  return std::to_string(static_cast<int>(std::lround(volume * 100.0f))) + "%";
}

// Waits for the key the player picks for one action and shows every action's keys.
class KeyPicker : public Behaviour {
 public:
  std::array<Ref<ui::Label>, game::kActionCount> keyLabels;
  std::array<Ref<ui::Image>, game::kActionCount> keyButtons;

  void pick(game::Action action) {
    waiting_ = static_cast<int>(action);
    armed_ = false;
    refresh();
  }
  void refresh() {
    for (game::Action action : game::kActions) {
      const int i = static_cast<int>(action);
      if (ui::Label* l = keyLabels[i].get())
        l->text = i == waiting_ ? "PRESS A KEY" : game::keysText(world(), action);
      if (ui::Image* b = keyButtons[i].get()) b->color = i == waiting_ ? kWaiting : kKeyButton;
    }
  }

 protected:
  void update() override {
    if (waiting_ < 0) return;
    const Input& input = Input::of(world());
    // The click that opened the wait may come with a key of the same frame: keys count from the next.
    if (!armed_) {
      armed_ = true;
      return;
    }
    const std::string_view key = input.firstKeyDown();
    if (key.empty()) return;
    game::KeyMap map = game::keyMap(world());
    if (map.assign(static_cast<game::Action>(waiting_), key)) game::setKeyMap(world(), map);
    waiting_ = -1;
    refresh();
  }
  void onDisable() override {
    waiting_ = -1;
    refresh();
  }

 private:
  int waiting_ = -1;
  bool armed_ = false;
};

ui::Label& text(World& world, GameObject& parent, const std::string& name, glm::vec2 position, glm::vec2 size,
                const std::string& value, float fontSize, const glm::vec4& color = kText) {
  auto& l = rect(world, parent, name, {0.0f, 1.0f}, position, size).addComponent<ui::Label>();
  l.text = value;
  l.fontSize = fontSize;
  l.color = color;
  return l;
}

// A button whose caption is the returned label.
ui::Label& clickable(World& world, GameObject& parent, const std::string& name, glm::vec2 anchor,
                     glm::vec2 position, glm::vec2 size, const std::string& caption, const glm::vec4& color,
                     std::function<void()> onClick) {
  GameObject& o = rect(world, parent, name, anchor, position, size);
  auto& background = o.addComponent<ui::Image>();
  background.color = color;
  background.cornerRadius = 12.0f;
  o.addComponent<ui::Button>().addListener(std::move(onClick));
  auto& caption_ = rect(world, o, name + "Label", {0.5f, 0.5f}, {0.0f, 0.0f}, size).addComponent<ui::Label>();
  caption_.text = caption;
  caption_.fontSize = 22.0f;
  caption_.color = color.r + color.g + color.b < 1.2f ? kText : kDarkText;
  return caption_;
}

}  // namespace

void buildPlayerSettingsScreen(World& world, GameObject& canvas) {
  GameObject& panel = rect(world, canvas, "panelSettings", {0.5f, 0.5f}, {0.0f, 0.0f}, {640.0f, 600.0f});
  auto& backdrop = panel.addComponent<ui::Image>();
  backdrop.color = kPanel;
  backdrop.cornerRadius = 20.0f;
  auto& picker = panel.addComponent<KeyPicker>();
  const Ref<GameObject> panelRef = panel.ref();

  text(world, panel, "SettingsTitle", {320.0f, -44.0f}, {600.0f, 50.0f}, "SOUND & KEYS", 34.0f);
  text(world, panel, "VolumeHeading", {120.0f, -104.0f}, {200.0f, 36.0f}, "SOUND", 22.0f);
  auto& volumeText = text(world, panel, "textVolume", {560.0f, -104.0f}, {100.0f, 36.0f},
                          percentText(game::soundVolume(world)), 22.0f);
  auto& slider = rect(world, panel, "sliderVolume", {0.0f, 1.0f}, {350.0f, -104.0f}, {300.0f, 34.0f})
                     .addComponent<ui::Slider>();
  slider.setRange(0.0f, 1.0f);
  slider.setValueWithoutNotify(game::soundVolume(world));
  slider.fillColor = kDone;
  slider.addListener([&world, volume = refOf(volumeText)](float value) {
    game::setSoundVolume(world, value);
    if (ui::Label* l = volume.get()) l->text = percentText(game::soundVolume(world));
  });

  const Ref<KeyPicker> pickerRef = refOf(picker);
  for (game::Action action : game::kActions) {
    const int i = static_cast<int>(action);
    const float y = -170.0f - 56.0f * static_cast<float>(i);
    text(world, panel, "KeyAction_" + std::string(game::actionName(action)), {160.0f, y}, {260.0f, 44.0f},
         std::string(game::actionLabel(action)), 22.0f);
    const std::string name = "ButtonKey_" + std::string(game::actionName(action));
    ui::Label& caption = clickable(world, panel, name, {0.0f, 1.0f}, {450.0f, y}, {300.0f, 46.0f},
                                   game::keysText(world, action), kKeyButton, [pickerRef, action] {
                                     if (KeyPicker* p = pickerRef.get()) p->pick(action);
                                   });
    picker.keyLabels[i] = refOf(caption);
    picker.keyButtons[i] = refOf(*world.find(name)->getComponent<ui::Image>());
  }
  clickable(world, panel, "ButtonResetKeys", {0.5f, 0.0f}, {-150.0f, 46.0f}, {260.0f, 56.0f}, "DEFAULT KEYS",
            kKeyButton, [&world, pickerRef] {
              game::setKeyMap(world, game::KeyMap::defaults());
              if (KeyPicker* p = pickerRef.get()) p->refresh();
            });
  clickable(world, panel, "ButtonSettingsDone", {0.5f, 0.0f}, {150.0f, 46.0f}, {260.0f, 56.0f}, "DONE", kDone,
            [panelRef] {
              if (GameObject* p = panelRef.get()) p->setActive(false);
            });
  panel.setActive(false);

  clickable(world, canvas, "ButtonSettings", {1.0f, 1.0f}, {-340.0f, -56.0f}, {170.0f, 56.0f}, "SETTINGS",
            kKeyButton, [panelRef, pickerRef] {
              if (GameObject* p = panelRef.get()) p->setActive(!p->activeSelf());
              if (KeyPicker* k = pickerRef.get()) k->refresh();
            });
}

}  // namespace scenes
