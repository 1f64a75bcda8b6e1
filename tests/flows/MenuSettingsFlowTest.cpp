// The menu's sound and keys screen, and moving through the menu with a gamepad.
#include <gtest/gtest.h>

#include <string>

#include "FlowWorld.hpp"
#include "game/PlayerSettings.hpp"
#include "platform/input/Gamepad.hpp"
#include "platform/input/Input.hpp"
#include "platform/ui/Widgets.hpp"
#include "platform/vehicle/DrivingKeys.hpp"
#include "scenes/GamepadNavigation.hpp"
#include "scenes/MenuScene.hpp"

using namespace flowtest;
using platform::GamepadReading;

namespace {

// Works the settings panel with clicks, key events and gamepad readings, and checks that a change
// reaches the audio listener or the driving keys, the store and the labels. Loading the menu again
// within a test shows whether the stored values come back. The gamepad test follows the focused
// button by name as presses move it, then opens and closes the panel from the pad alone.
class MenuSettingsFlow : public FlowWorld {
 protected:
  // The master volume is static and belongs to no world, so the 0.4 set below would otherwise
  // carry over into later tests.
  ~MenuSettingsFlow() override { platform::AudioListener::setMasterVolume(1.0f); }
  void openMenu() {
    world.loadSceneNow(scenes::kMenuScene);
    world.frame(kFrame);
  }
  platform::Input& input() { return platform::Input::of(world); }
  // A click is a press in one frame and its release in the next; the listeners run at the release.
  void click(std::string name) {
    input().queueClick(std::move(name));
    world.frame(kFrame);
    world.frame(kFrame);
  }
  std::string text(std::string_view labelObject) const {
    return anyNamed(labelObject)->getComponent<platform::ui::Label>()->text;
  }
  // One frame with these gamepad buttons held, then one with none.
  void padPress(std::initializer_list<GamepadReading::Button> buttons) {
    GamepadReading held;
    held.connected = true;
    for (auto b : buttons) held.buttons[b] = true;
    // The idle reading stays connected: the buttons are released without the pad seeming to be
    // unplugged, and the next call counts as a new press.
    GamepadReading idle;
    idle.connected = true;
    platform::Gamepads::of(world).setState(held);
    world.frame(kFrame);
    platform::Gamepads::of(world).setState(idle);
    world.frame(kFrame);
    world.frame(kFrame);  // a click's release
  }
  scenes::GamepadNavigation& navigation() const {
    return *object("MenuCanvas").getComponent<scenes::GamepadNavigation>();
  }
};

}  // namespace

TEST_F(MenuSettingsFlow, TheVolumeAndAPickedKeyAreStoredAndShownAgainOnTheNextVisit) {
  openMenu();
  EXPECT_FALSE(shown("panelSettings"));
  click("ButtonSettings");
  ASSERT_TRUE(shown("panelSettings"));
  EXPECT_EQ(text("textVolume"), "100%");
  EXPECT_EQ(text("ButtonKey_gasLabel"), "UP / W");

  object("sliderVolume").getComponent<platform::ui::Slider>()->setValue(0.4f);
  world.frame(kFrame);
  // The -1 default is no valid volume, so a missing key cannot pass.
  EXPECT_FLOAT_EQ(world.service<platform::Prefs>().getFloat(game::kSoundVolumeKey, -1.0f), 0.4f);
  EXPECT_FLOAT_EQ(platform::AudioListener::masterVolume(), 0.4f);
  EXPECT_EQ(text("textVolume"), "40%");

  click("ButtonKey_gas");
  EXPECT_EQ(text("ButtonKey_gasLabel"), "PRESS A KEY");
  // The row is waiting for a key at this point, and the next one pressed becomes its binding.
  input().queueKey("g", true);
  world.frame(kFrame);
  input().queueKey("g", false);
  world.frame(kFrame);
  EXPECT_EQ(text("ButtonKey_gasLabel"), "G");
  // The picked key replaces both defaults, UP and W, and is not added to them.
  EXPECT_EQ(world.service<platform::vehicle::DrivingKeys>().gas, std::vector<std::string>{"g"});
  // The closing semicolon is part of the search, so an entry with more than "g" for gas would not
  // match.
  EXPECT_NE(world.service<platform::Prefs>().getString(game::kKeyMapKey).find("gas=g;"), std::string::npos);

  click("ButtonSettingsDone");
  EXPECT_FALSE(shown("panelSettings"));
  openMenu();
  click("ButtonSettings");
  EXPECT_EQ(text("textVolume"), "40%");
  EXPECT_FLOAT_EQ(object("sliderVolume").getComponent<platform::ui::Slider>()->value(), 0.4f);
  EXPECT_EQ(text("ButtonKey_gasLabel"), "G");

  click("ButtonResetKeys");
  EXPECT_EQ(text("ButtonKey_gasLabel"), "UP / W");
  EXPECT_EQ(game::keyMap(world), game::KeyMap::defaults());
}

TEST_F(MenuSettingsFlow, TheGamepadStepsThroughTheButtonsClicksWithAAndGoesBackWithB) {
  openMenu();
  using B = GamepadReading::Button;
  EXPECT_EQ(navigation().focused(), nullptr) << "nothing is focused without a gamepad";
  padPress({B::DpadDown});
  ASSERT_NE(navigation().focused(), nullptr);
  // Kept as a copy of the name, to compare with after the focus has moved.
  const std::string first = navigation().focused()->name();
  padPress({B::DpadDown});
  EXPECT_NE(navigation().focused()->name(), first);
  padPress({B::DpadUp});
  EXPECT_EQ(navigation().focused()->name(), first) << "up steps back";
  // Step to the settings button and open the screen with A.
  for (int i = 0; i < 40 && navigation().focused()->name() != "ButtonSettings"; ++i) padPress({B::DpadDown});
  // The loop above gives up after 40 steps, so a button that cannot be reached fails here and does
  // not hang the test.
  ASSERT_EQ(navigation().focused()->name(), "ButtonSettings");
  padPress({B::A});
  EXPECT_TRUE(shown("panelSettings"));
  padPress({B::B});
  EXPECT_FALSE(shown("panelSettings")) << "B closes the open screen";
}
