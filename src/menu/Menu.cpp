/*
 * Runs the main menu: restores stored settings, shows progress and leads into the game scene.
 * start() calls Init(), which applies the saved choices and, on a first run, writes the defaults.
 * Starting a game is a timed chain, StartGame() to playbuttonad() to one(), each step scheduling
 * the next by name. The level and steering side travel to the game scene through StaticVariables,
 * while lasting values go through the game::read and game::write store.
 */
#include "menu/Menu.hpp"

#include <string>

#include "game/StaticVariables.hpp"
#include "game/StoredKeys.hpp"
#include "menu/Printtokens.hpp"
#include "menu/Today.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/core/Log.hpp"
#include "platform/input/Input.hpp"
#include "platform/os/Os.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/ColorPicker.hpp"
#include "platform/ui/Widgets.hpp"
#include "platform/vehicle/CarSettings.hpp"
#include "publisher/ads/VelmorantAds.hpp"

namespace menu {

namespace {

using game::StaticVariables;

void setShown(const platform::Ref<platform::GameObject>& panel, bool shown) {
  if (platform::GameObject* p = panel.get()) p->setActive(shown);
}

// Scene indexes for one(): the right-hand scene is loaded when steerPosition is not 0.
constexpr int kGameSceneLeft = 2;
constexpr int kGameSceneRight = 3;

}  // namespace

// ---------------------------------------------------------------- moments

void Menu::awake() {
  if (platform::ui::ColorPicker* picker = colorPicker.get()) {
    // The callback captures a weak reference instead of this, so a colour applied after the menu
    // is gone does nothing.
    const auto self = gameObject().getRef<Menu>();
    picker->setApplyCallback([self](const glm::vec4& color) {
      if (Menu* m = self.get()) m->ApplyPickedColor(color);
    });
  }
}

void Menu::start() {
  // The window has no vertical sync to switch at run time; the frame loop paces itself to this rate.
  world().time().targetFrameRate = 60;
  platform::Input::of(world()).setMultiTouchEnabled(false);
  instance = gameObject().getRef<Menu>();
  Init();
}

const platform::OperationTable& Menu::operations() const {
  // Built on the first call and shared by all instances. "playbuttonad" and "one" are also the
  // names passed to invoke() below, so renaming an entry means changing it there too.
  static const platform::OperationTable table =
      platform::OperationTable()
          .call("Init", &Menu::Init)
          .call("LoadLevelInfo", &Menu::LoadLevelInfo)
          .call("LoadSkip", &Menu::LoadSkip)
          .call("StartGame", &Menu::StartGame)
          .call("playbuttonad", &Menu::playbuttonad)
          .call("one", &Menu::one)
          .call("OpenClosePanelOptions", &Menu::OpenClosePanelOptions)
          .call("ButtonMainMenu", &Menu::ButtonMainMenu)
          .call("ButtonQuitGame", &Menu::ButtonQuitGame)
          .call("ButtonConfirmConsent", &Menu::ButtonConfirmConsent)
          .call("Check", &Menu::Check)
          .call("ChangeGyroSensitivity", &Menu::ChangeGyroSensitivity);
  return table;
}

// ---------------------------------------------------------------- start-up

void Menu::Init() {
  using namespace game;
  // The listener volume also serves as the pause state, with 1 meaning running, so a level left
  // while paused does not carry its pause into the next game.
  platform::AudioListener::setVolume(1.0f);
  // "consent" doubles as the mark that the menu has run before.
  if (read(world(), kConsent) != 0) {
    if (read(world(), kIsPicking) == kPresetMode)
      CarColorSettings(read(world(), kCb));
    else
      Check();
  }
  CarControlSettings(-1);
  ShowTiltSensitivity();
  SteerPositionSettings(-1);
  // Sets currentLevel back to the stored progress, which undoes a replay choice made earlier on
  // the level screen.
  LoadLevelInfo();
  LoadSkip();
  // First run: preset mode and the default preset are stored before they are applied, and consent
  // is marked last. Later starts then take the restoring branch at the top and find both values
  // present.
  if (read(world(), kConsent) == 0) {
    write(world(), kIsPicking, kPresetMode);
    write(world(), kCb, 6);
    CarColorSettings(read(world(), kCb));
    write(world(), kConsent, 1);
  }
  setShown(panelMain, true);
  // The starting tokens have a mark of their own, so they are granted once regardless of the
  // consent value. The counter's label is rewritten here because it may already show the balance
  // from before the grant.
  if (read(world(), kOnetime) == 0) {
    write(world(), kTokenBalance, kStartingTokens);
    write(world(), kOnetime, 1);
    if (Printtokens* counter = Printtokens::instance.get())
      if (platform::ui::Label* label = counter->text.get())
        label->text = std::to_string(read(world(), kTokenBalance));
  }
}

void Menu::LoadLevelInfo() {
  StaticVariables::currentLevel = game::read(world(), game::kCurrentLevel);
  // The index counts from 0 but the label from 1. With 200 levels, index 57 reads "58/200", and
  // 5700 / 200 gives 28% after integer division.
  const int level = StaticVariables::currentLevel;
  if (platform::ui::Label* l = textCurrentLevel.get())
    l->text = " " + std::to_string(level + 1) + "/" + std::to_string(kLevelCount);
  // 64-bit so that an edited store with a huge level cannot overflow the product.
  if (platform::ui::Label* l = textProgress.get())
    l->text = " " + std::to_string(static_cast<long long>(level) * 100 / kLevelCount) + "%";
}

void Menu::LoadSkip() {
  // Only the day number counts: the 5th of next month does not reset a count made on the 5th.
  const int today = todayDayOfMonth();
  // With 5 stored and today the 6th, the count returns to 0 and 6 is stored, so further calls
  // today leave new skips counted.
  if (game::read(world(), game::kDay) == today) return;
  game::write(world(), game::kSkipCount, 0);
  game::write(world(), game::kDay, today);
}

// ---------------------------------------------------------------- buttons

void Menu::StartGame() {
  // The loading panel replaces the main one at once, covering both delays and keeping the play
  // button from being pressed again.
  setShown(panelMain, false);
  setShown(loadingforads, true);
  invoke("playbuttonad", kAdDelaySeconds);
}

void Menu::playbuttonad() {
  // The ad is optional: without a facade the chain simply goes on to loading.
  if (ads::VelmorantAds* facade = ads::VelmorantAds::Instance(world()))
    facade->ShowInterstitial(kPlayPlacement);
  // Loading is timed from this call and does not wait for a report from the ad.
  invoke("one", kLoadDelaySeconds);
}

void Menu::one() {
  world().loadScene(StaticVariables::steerPosition != 0 ? kGameSceneRight : kGameSceneLeft);
}

void Menu::OpenClosePanelOptions() {
  const platform::GameObject* options = panelOptions.get();
  // The open state is read from the panel itself, so the toggle stays right even when other code
  // has hidden the panel.
  const bool open = options && options->activeInHierarchy();
  setShown(panelOptions, !open);
  setShown(panelMain, open);
}

void Menu::ButtonMainMenu() {
  setShown(panelInternetReachability, false);
  setShown(panelMain, true);
}

void Menu::ButtonQuitGame() {
  platform::log::info("Quit");
  world().quit();
}

void Menu::ButtonConfirmConsent() {
  // The same key that Init() uses as its first-run mark; writing 1 again changes nothing.
  game::write(world(), game::kConsent, 1);
  setShown(panelConsent, false);
  setShown(panelMain, true);
}

void Menu::ButtonGoLink(std::string_view link) {
  platform::os::openLink(link);
}
void Menu::ButtonOtherGame(std::string_view otherGameUrl) {
  platform::os::openLink(otherGameUrl);
}
void Menu::RateUs(std::string_view GameUrl) {
  platform::os::openLink(GameUrl);
}

platform::vehicle::CarSettings& Menu::CarSettings() {
  // Looked up on first use and then kept. The world owns the service; this pointer only borrows
  // it.
  if (!carSettingsInstance) carSettingsInstance = &world().service<platform::vehicle::CarSettings>();
  return *carSettingsInstance;
}

}  // namespace menu
