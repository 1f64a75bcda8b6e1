/*
 * Builds the hidden settings panel and the canvas button that toggles it. The values stored
 * through game:: are what counts: callbacks write there first and then redraw the texts from what
 * was stored. One KeyPicker on the panel holds the wait for a new key; a row's button starts the
 * wait, and the picker's update ends it with the next key. Hiding the panel cancels the wait.
 * Callbacks reach widgets through Refs, which they check before use.
 */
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
#include "uikit/Kit.hpp"

namespace scenes {

namespace {

using namespace platform;
using namespace uikit;
namespace theme = uikit::theme;

// Where the screen's pieces go (reference units, see uikit::Place); the rows hang from the panel's
// upper left.
namespace layout {
constexpr Place kPanel = centred({640.0f, 600.0f});
constexpr glm::vec2 kTop{0.0f, 1.0f};
constexpr Place kTitle{kTop, {320.0f, -44.0f}, {600.0f, 50.0f}};
constexpr Place kVolumeHeading{kTop, {120.0f, -104.0f}, {200.0f, 36.0f}};
constexpr Place kVolume{kTop, {350.0f, -104.0f}, {300.0f, 34.0f}};
constexpr Place kVolumeValue{kTop, {560.0f, -104.0f}, {100.0f, 36.0f}};
// Row i is centred at -170 - 56 * i, so action 2 lies at -282. The 46 high key buttons leave a gap
// of 10, and more actions push the rows down towards the buttons at the panel's foot.
constexpr float kFirstRowY = -170.0f, kRowPitch = 56.0f;
constexpr float kActionX = 160.0f, kKeyX = 450.0f;
constexpr glm::vec2 kActionSize{260.0f, 44.0f}, kKeySize{300.0f, 46.0f};
constexpr Place kResetKeys{{0.5f, 0.0f}, {-150.0f, 46.0f}, {260.0f, theme::kButtonHeight}};
constexpr Place kDone{{0.5f, 0.0f}, {150.0f, 46.0f}, {260.0f, theme::kButtonHeight}};
// The button that opens the screen, on the menu's top bar.
constexpr Place kOpen{{1.0f, 1.0f}, {-340.0f, -56.0f}, {170.0f, theme::kButtonHeight}};
}  // namespace layout

std::string percentText(float volume) {
  // Rounds instead of cutting off: 0.706 gives 70.6 and shows "71%", where a plain cast would show
  // 70.
  return std::to_string(static_cast<int>(std::lround(volume * 100.0f))) + "%";
}

// Waits for the key the player picks for one action and shows every action's keys.
class KeyPicker : public Behaviour {
 public:
  // Both arrays are indexed by the action's integer value and filled by the builder; refresh skips
  // entries whose Ref is empty.
  std::array<Ref<ui::Label>, game::kActionCount> keyLabels;
  std::array<Ref<ui::Image>, game::kActionCount> keyButtons;

  // Clicking another row during a wait moves the wait there, and the refresh gives the earlier row
  // its keys back.
  void pick(game::Action action) {
    waiting_ = static_cast<int>(action);
    armed_ = false;
    refresh();
  }
  void refresh() {
    for (game::Action action : game::kActions) {
      const int i = static_cast<int>(action);
      // With waiting_ at -1 no index matches, so every row gets the dark look and its stored keys.
      const glm::vec4& look = i == waiting_ ? theme::kAccent : theme::kButtonDark;
      if (ui::Label* l = keyLabels[i].get()) {
        l->text = i == waiting_ ? "PRESS A KEY" : game::keysText(world(), action);
        l->color = theme::textOn(look);
      }
      if (ui::Image* b = keyButtons[i].get()) b->color = look;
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
    // The map is a local copy, so a key that assign turns down leaves the stored keys as they
    // were. The wait ends either way, and the refresh then shows what is stored.
    if (map.assign(static_cast<game::Action>(waiting_), key)) game::setKeyMap(world(), map);
    waiting_ = -1;
    refresh();
  }
  // Without this, a wait left open by closing the screen would take a key pressed after it is
  // opened again.
  void onDisable() override {
    waiting_ = -1;
    refresh();
  }

 private:
  // Index of the action waiting for a key, or -1 when none is.
  int waiting_ = -1;
  // False from pick until one update has passed.
  bool armed_ = false;
};

// Text on the panel, from its upper left.
ui::Label& text(World& world, GameObject& parent, const std::string& name, glm::vec2 position, glm::vec2 size,
                const std::string& value, float fontSize) {
  return plainLabel(world, parent, name, {layout::kTop, position, size}, value, fontSize);
}

}  // namespace

// The listeners keep `world` by reference, so it must outlive them.
void buildPlayerSettingsScreen(World& world, GameObject& canvas) {
  using namespace layout;
  GameObject& panel = card(world, canvas, "panelSettings", layout::kPanel).gameObject();
  auto& picker = panel.addComponent<KeyPicker>();
  const Ref<GameObject> panelRef = panel.ref();

  plainLabel(world, panel, "SettingsTitle", kTitle, "SOUND & KEYS", theme::kFontTitle);
  plainLabel(world, panel, "VolumeHeading", kVolumeHeading, "SOUND", theme::kFontBody);
  auto& volumeText = plainLabel(world, panel, "textVolume", kVolumeValue,
                                percentText(game::soundVolume(world)), theme::kFontBody);
  auto& slider = rect(world, panel, "sliderVolume", kVolume).addComponent<ui::Slider>();
  slider.setRange(0.0f, 1.0f);
  // Set before the listener is added, so building the screen doesn't write the volume back.
  slider.setValueWithoutNotify(game::soundVolume(world));
  slider.fillColor = theme::kPrimary;
  slider.trackColor = theme::kSliderTrack;
  slider.addListener([&world, volume = refOf(volumeText)](float value) {
    game::setSoundVolume(world, value);
    // Reads the volume back instead of printing `value`, so the label shows what was really
    // stored.
    if (ui::Label* l = volume.get()) l->text = percentText(game::soundVolume(world));
  });

  const Ref<KeyPicker> pickerRef = refOf(picker);
  for (game::Action action : game::kActions) {
    const int i = static_cast<int>(action);
    const float y = kFirstRowY - kRowPitch * static_cast<float>(i);
    text(world, panel, "KeyAction_" + std::string(game::actionName(action)), {kActionX, y}, kActionSize,
         std::string(game::actionLabel(action)), theme::kFontBody);
    GameObject& key = button(
        world, panel, "ButtonKey_" + std::string(game::actionName(action)), {kTop, {kKeyX, y}, kKeySize},
        game::keysText(world, action), theme::kButtonDark,
        [pickerRef, action] {
          if (KeyPicker* p = pickerRef.get()) p->pick(action);
        },
        theme::kFontBody);
    // The same index as in refresh, which ties each row's caption and picture to its action.
    picker.keyLabels[i] = refOf(captionOf(key));
    picker.keyButtons[i] = key.getRef<ui::Image>();
  }
  button(
      world, panel, "ButtonResetKeys", kResetKeys, "DEFAULT KEYS", theme::kButtonDark,
      [&world, pickerRef] {
        // Stored before the redraw, because refresh reads the keys from the world.
        game::setKeyMap(world, game::KeyMap::defaults());
        if (KeyPicker* p = pickerRef.get()) p->refresh();
      },
      theme::kFontBody);
  button(
      world, panel, "ButtonSettingsDone", kDone, "DONE", theme::kPrimary,
      [panelRef] {
        if (GameObject* p = panelRef.get()) p->setActive(false);
      },
      theme::kFontBody);
  panel.setActive(false);

  // Sits on the canvas, not on the panel, so it stays reachable while the panel is hidden.
  button(
      world, canvas, "ButtonSettings", kOpen, "SETTINGS", theme::kButtonDark,
      [panelRef, pickerRef] {
        if (GameObject* p = panelRef.get()) p->setActive(!p->activeSelf());
        if (KeyPicker* k = pickerRef.get()) k->refresh();
      },
      theme::kFontBody);
}

}  // namespace scenes
