// The main menu (scene 1) headless, in-process: its start-up on a fresh and on a used installation,
// Play's timing, the panels, the daily skip reset, the first-run tokens, the control settings and the
// car colour, and what the game scene takes from them.
#include <gtest/gtest.h>

#include <string>

#include "FlowWorld.hpp"
#include "game/StoredKeys.hpp"
#include "level/CarPaints.hpp"
#include "level/Engine.hpp"
#include "menu/Menu.hpp"
#include "menu/Today.hpp"
#include "platform/input/Input.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/ColorPicker.hpp"
#include "platform/ui/UiSystem.hpp"
#include "platform/ui/Widgets.hpp"
#include "platform/vehicle/CarSettings.hpp"
#include "scenes/MenuScene.hpp"

using namespace flowtest;
using game::StaticVariables;

namespace {

// Drives the menu scene frame by frame and checks each choice in up to three places: the stored
// preferences, the static or service state that other scenes read, and what the objects on screen
// show. A repeated openMenu() inside one test stands for a later visit: the scene is loaded anew
// while the store keeps its values. The menu reads the store as it starts, so a test that prepares
// stored values has to write them before openMenu(). The day of the month is fixed by the fixture,
// which keeps the skip count's reset independent of the real date.
constexpr int kToday = 17;

class MenuFlow : public FlowWorld {
 protected:
  // The day is set through a free function that takes no world, so it would outlive this fixture.
  // The destructor clears it again with an empty optional.
  MenuFlow() { menu::setTodayDayOfMonth(kToday); }
  ~MenuFlow() override { menu::setTodayDayOfMonth(std::nullopt); }

  // Opens the menu and runs its first frame (the menu starts in it).
  void openMenu() {
    world.loadSceneNow(scenes::kMenuScene);
    world.frame(kFrame);
  }
  menu::Menu& theMenu() const { return *object("Menu").getComponent<menu::Menu>(); }
  // A click is a press in one frame and its release in the next; the listeners run at the release.
  void click(std::string name) {
    platform::Input::of(world).queueClick(std::move(name));
    world.frame(kFrame);
    world.frame(kFrame);
  }
  // A key that was never written reads -999, which cannot pass for a real value such as 0, or the
  // -1 that "cb" can hold.
  int stored(const char* key) { return world.service<platform::Prefs>().getInt(key, -999); }
  // Goes through anyNamed because labels are also read while their panel is closed, as with the
  // sensitivity label straight after openMenu().
  std::string text(std::string_view labelObject) const {
    return anyNamed(labelObject)->getComponent<platform::ui::Label>()->text;
  }
  glm::vec4 tintOf(std::string_view imageObject) const {
    return anyNamed(imageObject)->getComponent<platform::ui::Image>()->color;
  }
  // The tests use slot 0 for the body and slot 1 for the doors. The index is not checked here, so
  // i has to be a slot the part really has.
  std::shared_ptr<platform::Material> slot(std::string_view part, int i) const {
    return object(part)
        .getComponent<platform::MeshRenderer>()
        ->sharedMaterials()[static_cast<std::size_t>(i)];
  }
  // Paint is compared by material name, so a slot passes whether it holds the preset itself or a
  // copy that kept the name.
  std::string presetName(int i) const {
    return level::carPaintPresets()[static_cast<std::size_t>(i)]->name();
  }
};

}  // namespace

TEST_F(MenuFlow, AFreshInstallationIsSetUpOnceAndShowsTheFirstLevelTenTokensAndPresetSix) {
  openMenu();
  EXPECT_EQ(world.activeScene()->name, "Menu");
  EXPECT_EQ(stored("consent"), 1);
  // 10 is preset mode; the colour test below sees 20 once a free colour is applied.
  EXPECT_EQ(stored("ispicking"), 10);
  // "cb" keeps the last number passed and "CarColorSelected" the preset in force. They agree here
  // and part only when -1 is passed.
  EXPECT_EQ(stored("cb"), 6);
  EXPECT_EQ(stored("CarColorSelected"), 6);
  EXPECT_EQ(stored("onetime"), 1);
  EXPECT_EQ(stored("tokenBalance"), 10);
  EXPECT_EQ(stored("skipCount"), 0);
  EXPECT_EQ(stored("day"), kToday);
  EXPECT_EQ(text("textCurrentLevel"), " 1/200");
  EXPECT_EQ(text("textProgress"), " 0%");
  EXPECT_EQ(text("TokenCount"), "10") << "the counter was enabled before the grant and shows it at once";
  EXPECT_EQ(world.time().targetFrameRate, 60);
  EXPECT_FALSE(platform::Input::of(world).multiTouchEnabled());

  EXPECT_TRUE(shown("panelMain"));
  for (const char* hidden : {"panelOptions", "panelConsent", "panelInternetReachability", "loadingforads"})
    EXPECT_FALSE(shown(hidden)) << hidden;

  // The display car wears preset 6 and the game scene is told the slots.
  EXPECT_EQ(slot("body", 0)->name(), presetName(6));
  EXPECT_EQ(slot("doorLeft", 1)->name(), presetName(6));
  EXPECT_EQ(slot("doorRight", 1)->name(), presetName(6));
  // These statics carry the slot numbers into the game scene, so they must match the slots painted
  // above: 0 for the body, 1 for the doors.
  EXPECT_EQ(level::Engine::bodyMaterialIndex, 0);
  EXPECT_EQ(level::Engine::doorMaterialIndex, 1);
  EXPECT_TRUE(level::Engine::isHaveRightDoor);

  // Steering on the left, control type 2 (the wheel) marked.
  EXPECT_TRUE(childShown("imageSteerLeft", 1));
  // Child 1 is the marked look and child 0 the plain one. Both children are checked on both sides,
  // so a side showing the two at once fails.
  EXPECT_FALSE(childShown("imageSteerLeft", 0));
  EXPECT_TRUE(childShown("imageSteerRight", 0));
  EXPECT_FALSE(childShown("imageSteerRight", 1));
  EXPECT_EQ(tintOf("imageSteer"), theMenu().colorGreen);
  EXPECT_EQ(tintOf("imageButton"), theMenu().colorGrey);
  EXPECT_EQ(tintOf("imageSensor"), theMenu().colorGrey);

  // The first game paints the player's car with the same preset.
  world.loadSceneNow(scenes::kGameSceneLeft);
  world.frame(kFrame);
  // The same lookup now finds the car of the game scene, since the menu's scene has been replaced.
  EXPECT_EQ(slot("body", 0)->name(), presetName(6));
}

// The label is the stored index plus one, and the percentage is the index out of 200 with the
// fraction dropped: 199 gives " 200/200" and 99.5, shown as " 99%". Values outside 0 to 200 are
// brought to the nearer end first, so 2147483647 reads as 200 and shows " 201/200".
TEST_F(MenuFlow, TheLabelsShowTheNextLevelAndTheTruncatedPercentage) {
  struct Case {
    int stored;
    const char* level;
    const char* progress;
    int index;  // StaticVariables::currentLevel afterwards
  };
  // A store edited from outside reads within the levels, so the label's +1 cannot overflow.
  for (const Case& c :
       {Case{0, " 1/200", " 0%", 0}, Case{2, " 3/200", " 1%", 2}, Case{199, " 200/200", " 99%", 199},
        Case{200, " 201/200", " 100%", 200}, Case{2147483647, " 201/200", " 100%", 200},
        Case{-1, " 1/200", " 0%", 0}, Case{-2147483647 - 1, " 1/200", " 0%", 0}}) {
    game::write(world, game::kCurrentLevel, c.stored);
    openMenu();
    EXPECT_EQ(text("textCurrentLevel"), c.level) << c.stored;
    EXPECT_EQ(text("textProgress"), c.progress) << c.stored;
    // The limited value has to reach the static too, not just the labels, because the level to
    // play is taken from there.
    EXPECT_EQ(StaticVariables::currentLevel, c.index);
  }
}

TEST_F(MenuFlow, PlayShowsTheLoadingScreenAsksForTheAdAtHalfASecondAndLoadsTheSideSceneAtTwoAndAHalf) {
  struct Case {
    int steer;
    int scene;
  };
  for (const Case& c : {Case{0, scenes::kGameSceneLeft}, Case{1, scenes::kGameSceneRight},
                        Case{2, scenes::kGameSceneRight}}) {
    game::write(world, game::kSteerPosition, c.steer);
    openMenu();
    // Requests from earlier cases stay in the log, so each case counts from where it began.
    const std::size_t adsBefore = adRequests("interstitial").size();
    // Queued directly instead of through click(), whose two frames would pass before the moment
    // the loading screen appears could be taken. Both delays below are measured from that moment.
    platform::Input::of(world).queueClick("ButtonPlay");
    const auto clicked = runUntil([&] { return shown("loadingforads"); }, 0.5f);
    ASSERT_TRUE(clicked);
    const double pressed = *clicked;
    EXPECT_FALSE(shown("panelMain"));
    // Waits for any scene other than the menu, so a wrong side fails on the comparison below with
    // its number and not as a timeout.
    const auto loaded = runUntil([&] { return world.activeScene()->buildIndex != scenes::kMenuScene; }, 4.0f);
    ASSERT_TRUE(loaded) << "steer " << c.steer;
    EXPECT_EQ(world.activeScene()->buildIndex, c.scene) << "steer " << c.steer;
    // The load asked for in one frame takes effect at the start of the next.
    EXPECT_NEAR(*loaded - pressed, 2.5, 2 * kFrame + 1e-6);
    const auto ads = adRequests("interstitial");
    ASSERT_EQ(ads.size(), adsBefore + 1);
    EXPECT_EQ(ads.back()["placement"], 2);
    // One frame of slack is enough here, as the request is made in the frame that notices the half
    // second has passed; the scene load above needs a second one.
    EXPECT_NEAR(ads.back()["t"].get<double>() - pressed, 0.5, kFrame + 1e-6);
  }
}

TEST_F(MenuFlow, OptionsOpensTheOptionsPanelAndASecondPressReturnsToTheMainPanel) {
  openMenu();
  click("ButtonOptions");
  EXPECT_TRUE(shown("panelOptions"));
  EXPECT_FALSE(shown("panelMain"));
  click("ButtonBack");
  EXPECT_FALSE(shown("panelOptions"));
  EXPECT_TRUE(shown("panelMain"));

  // The notices only ever close.
  anyNamed("panelConsent")->setActive(true);
  // The notice was opened by hand because the menu starts with it hidden. The click then has to
  // close it.
  click("ButtonConfirmConsent");
  EXPECT_FALSE(shown("panelConsent"));
  anyNamed("panelInternetReachability")->setActive(true);
  click("ButtonMainMenu");
  EXPECT_FALSE(shown("panelInternetReachability"));
  EXPECT_TRUE(shown("panelMain"));
}

TEST_F(MenuFlow, EveryButtonOfTheMainPanelAndThePickerLieOnTheScreenAndApartInEveryShape) {
  openMenu();
  for (const glm::ivec2 screen :
       {glm::ivec2(720, 1280), glm::ivec2(1280, 720), glm::ivec2(2400, 1080), glm::ivec2(1080, 2400)}) {
    platform::Input::of(world).setScreenSize(screen);
    world.frame(kFrame);
    world.frame(kFrame);
    // Rectangles are in canvas units, so the screen's pixels are divided by the UI scale first: at
    // a scale of 2, 1280x720 pixels would be a canvas of 640x360.
    const glm::vec2 canvas = glm::vec2(screen) / world.system<platform::ui::UiSystem>()->scale();
    struct Shown {
      std::string name;
      glm::vec4 rect;
    };
    std::vector<Shown> buttons;
    // Only buttons active in the hierarchy count, as those of closed panels may share the same
    // place.
    for (platform::GameObject* o : world.objects())
      if (o->activeInHierarchy() && o->getComponent<platform::ui::Button>())
        if (const auto* r = o->getComponent<platform::ui::RectTransform>())
          buttons.push_back({o->name(), r->canvasRect()});
    const std::string shape = std::to_string(screen.x) + "x" + std::to_string(screen.y);
    // Without a minimum, an empty list would pass both loops below without checking anything.
    ASSERT_GE(buttons.size(), 10u) << shape;
    // The colour picker's window (from the top-left) stands on the screen too.
    const auto& picker = object("ColorPicker").getComponent<platform::ui::ColorPicker>()->rect;
    EXPECT_TRUE(picker.x >= 0.0f && picker.y >= 0.0f && picker.x + picker.width <= canvas.x &&
                picker.y + picker.height <= canvas.y)
        << shape << ": the colour picker off the screen";
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      const glm::vec4 a = buttons[i].rect;
      EXPECT_TRUE(a.x >= 0.0f && a.y >= 0.0f && a.x + a.z <= canvas.x + 0.01f &&
                  a.y + a.w <= canvas.y + 0.01f)
          << shape << ": " << buttons[i].name << " off the screen";
      // Starting at i + 1 compares each pair once and never a button with itself.
      for (std::size_t j = i + 1; j < buttons.size(); ++j) {
        const glm::vec4 b = buttons[j].rect;
        // x and y are the corner, z and w the width and height. Two rectangles are apart if one
        // ends before the other begins on either axis. Touching edges count as apart: a button
        // from 0 to 100 and one starting at 100 give 100 <= 100.
        const bool apart = a.x + a.z <= b.x || b.x + b.z <= a.x || a.y + a.w <= b.y || b.y + b.w <= a.y;
        EXPECT_TRUE(apart) << shape << ": " << buttons[i].name << " overlaps " << buttons[j].name;
      }
    }
  }
}

TEST_F(MenuFlow, TheSkipCountResetsOnlyWhenTheDayNumberChanges) {
  game::write(world, game::kDay, kToday);
  game::write(world, game::kSkipCount, 3);
  openMenu();
  EXPECT_EQ(stored("skipCount"), 3) << "same day";

  // The stored day is still 17 while today becomes 18, so this visit must clear the count and
  // store the new day.
  menu::setTodayDayOfMonth(kToday + 1);
  openMenu();
  EXPECT_EQ(stored("skipCount"), 0);
  EXPECT_EQ(stored("day"), kToday + 1);

  // The stored day and today are both 18 now, so a fresh count of 2 has to survive the visit.
  game::write(world, game::kSkipCount, 2);
  openMenu();
  EXPECT_EQ(stored("skipCount"), 2) << "reopened on the same day, or the same day number a month on";
}

TEST_F(MenuFlow, TheStartingTokensAreGrantedOnlyOnce) {
  openMenu();
  ASSERT_EQ(stored("tokenBalance"), 10);
  // An empty balance looks most like a new installation, so a grant decided by the amount and not
  // by a one-time mark would show up here.
  game::write(world, game::kTokenBalance, 0);
  openMenu();
  EXPECT_EQ(stored("tokenBalance"), 0) << "never raised again, even at 0";
  EXPECT_EQ(text("TokenCount"), "0");
}

TEST_F(MenuFlow, ControlSettingsAreStoredShownAndKeptAcrossVisits) {
  openMenu();
  click("ButtonOptions");
  click("imageSteerRight");
  EXPECT_EQ(stored("steerPosition"), 1);
  EXPECT_EQ(StaticVariables::steerPosition, 1);
  EXPECT_TRUE(childShown("imageSteerRight", 1));
  EXPECT_FALSE(childShown("imageSteerRight", 0));
  EXPECT_TRUE(childShown("imageSteerLeft", 0));
  EXPECT_FALSE(childShown("imageSteerLeft", 1));

  click("imageButton");
  EXPECT_EQ(tintOf("imageButton"), theMenu().colorGreen);
  EXPECT_EQ(tintOf("imageSteer"), theMenu().colorGrey);
  EXPECT_EQ(stored("Control"), 1);
  using platform::vehicle::ControlType;
  EXPECT_EQ(world.service<platform::vehicle::CarSettings>().controlType(), ControlType::Buttons);

  // Setting the value runs the slider's listener at once: label and car settings are checked
  // without a frame in between. The label drops the leading zero.
  theMenu().sliderSensitivity->setValue(0.3f);
  EXPECT_EQ(text("textSliderSensitivityRate"), ".3");
  EXPECT_FLOAT_EQ(world.service<platform::vehicle::CarSettings>().tiltSensitivity(), 0.3f);

  // A restart: the package's settings start over and read back what was stored.
  StaticVariables::steerPosition = 0;
  // The assignment through the reference replaces the world's own settings object in place, so
  // whatever the menu shows next can only come from the store.
  platform::vehicle::CarSettings& settings = world.service<platform::vehicle::CarSettings>();
  settings = platform::vehicle::CarSettings(world);
  settings.restoreStored();
  openMenu();
  EXPECT_EQ(StaticVariables::steerPosition, 1) << "copied from the store at every visit";
  EXPECT_TRUE(childShown("imageSteerRight", 1));
  EXPECT_EQ(tintOf("imageButton"), theMenu().colorGreen) << "the stored type (1) again";
  EXPECT_EQ(tintOf("imageSteer"), theMenu().colorGrey);
  EXPECT_EQ(world.service<platform::vehicle::CarSettings>().controlType(), ControlType::Buttons);
  EXPECT_FLOAT_EQ(world.service<platform::vehicle::CarSettings>().tiltSensitivity(), 0.3f)
      << "kept in the store";
  EXPECT_EQ(text("textSliderSensitivityRate"), ".3") << "the slider shows the kept value";
  EXPECT_FLOAT_EQ(theMenu().sliderSensitivity->value(), 0.3f);
}

TEST_F(MenuFlow, ColourChoicesAreStoredShownRestoredAndPickedUpByTheGameScene) {
  openMenu();
  click("ButtonOptions");
  click("Preset3");
  EXPECT_EQ(stored("cb"), 3);
  EXPECT_EQ(stored("CarColorSelected"), 3);
  EXPECT_EQ(stored("ispicking"), 10);
  EXPECT_EQ(slot("body", 0)->name(), presetName(3));
  EXPECT_EQ(slot("doorRight", 1)->name(), presetName(3));

  // The colour picker's apply step.
  const glm::vec4 picked{0.2f, 0.6f, 0.9f, 1.0f};
  // Calls the handler directly, without working the picker's window.
  theMenu().ApplyPickedColor(picked);
  EXPECT_EQ(log.count("X"), 1);
  EXPECT_EQ(stored("ispicking"), 20);
  EXPECT_EQ(game::read(world, game::kCpp), picked);
  EXPECT_EQ(slot("body", 0)->getColor("_BaseColor"), picked);
  EXPECT_EQ(slot("body", 0)->getColor("_Color"), glm::vec4(1.0f))
      << "the shader multiplies: the pick shows as it is";
  EXPECT_EQ(slot("doorLeft", 1)->getColor("_BaseColor"), picked);
  EXPECT_EQ(slot("doorRight", 1)->getColor("_BaseColor"), picked) << "no two-tone car: the right door too";
  // Preset 3 was on the car when the colour was picked. The pick must go to a separate material,
  // or the preset would keep that colour for later choices.
  EXPECT_EQ(theMenu().materialColors[3]->getColor("_BaseColor"), glm::vec4(1.0f))
      << "the preset itself is untouched";
  EXPECT_EQ(theMenu().colorPicker->selectedColor, picked);

  // The next visit is in free-colour mode and re-applies the stored colour; the preset choice stays.
  openMenu();
  EXPECT_EQ(stored("ispicking"), 20);
  EXPECT_EQ(stored("CarColorSelected"), 3);
  EXPECT_EQ(slot("body", 0)->getColor("_BaseColor"), picked);
  // The visit's re-apply sets the detail colour along with the base colour.
  EXPECT_EQ(slot("body", 0)->getColor("_DetailColor"), picked);
  EXPECT_EQ(slot("doorLeft", 1)->getColor("_BaseColor"), picked);
  EXPECT_EQ(slot("doorRight", 1)->getColor("_DetailColor"), picked);

  world.loadSceneNow(scenes::kGameSceneLeft);
  world.frame(kFrame);
  EXPECT_EQ(slot("body", 0)->getColor("_BaseColor"), picked) << "the game scene paints the free colour";
  EXPECT_EQ(slot("doorLeft", 1)->getColor("_BaseColor"), picked);
  EXPECT_EQ(slot("doorRight", 1)->getColor("_BaseColor"), picked);

  // A preset after a free colour switches back to preset mode, in the menu and in the game.
  openMenu();
  theMenu().CarColorSettings(2);
  EXPECT_EQ(stored("ispicking"), 10);
  EXPECT_EQ(slot("body", 0)->name(), presetName(2));
  world.loadSceneNow(scenes::kGameSceneLeft);
  world.frame(kFrame);
  EXPECT_EQ(slot("body", 0)->name(), presetName(2));

  // -1 re-applies the stored selection and records -1 as the last number passed.
  openMenu();
  theMenu().Carcolorbackupown(-1);
  // Only "cb" takes the -1. The selection stays 2, which is what the car is painted from.
  EXPECT_EQ(stored("cb"), -1);
  EXPECT_EQ(stored("CarColorSelected"), 2);
  EXPECT_EQ(slot("body", 0)->name(), presetName(2));
}
