#pragma once
// The main menu's script (scene 1), one per menu scene; every reference is a weak scene reference the
// scene sets before the script wakes.
//
// start (before the menu's first frame): asks for 60 frames a second, turns multi-touch off (the game
// scene turns it back on), becomes `instance` and runs Init:
//   1. listener volume 1;
//   2. when the menu has run before ("consent" not 0): the stored preset ("ispicking" 10:
//      CarColorSettings("cb")) or the stored free colour (Check());
//   3. CarControlSettings(-1) and ShowTiltSensitivity(); 4. SteerPositionSettings(-1); 5. LoadLevelInfo(); 6.
//   LoadSkip();
//   7. first run ("consent" 0): "ispicking" 10, "cb" 6, CarColorSettings(6), "consent" 1;
//   8. panelMain shown;
//   9. first run of the token grant ("onetime" 0): "tokenBalance" 10, "onetime" 1, and the token
//      counter's label shows it.
// Play: StartGame hides panelMain and shows loadingforads; 0.5 s later (timed call "playbuttonad") the
// ad facade, when the scene has one, is asked for interstitial 2; 2 s after that ("one") game scene 3
// loads when StaticVariables::steerPosition is not 0, else scene 2. Nothing waits on the ad.
//
// Colour (MenuColors.cpp): presets from materialColors painted into the slots bodyMaterialIndex of
// "body" and doorMaterialIndex of "doorLeft" (and "doorRight" when isHaveRightDoor), the slots copied
// to level::Engine's static fields for the game scene; free colours from the colour picker on slot 0 of
// "body" and slot 1 of "doorLeft" (and of "doorRight" when isHaveRightDoor), stored under "cpp". Control
// settings (MenuControls.cpp): the steering side (stored, copied to StaticVariables), the control type
// (stored under "Control" and handed to the car-controller package, which steers by it), the tilt sensitivity
// (into the package's settings, which keep it in the store; the slider shows the kept value on each visit).
//
// Bad data (a preset number outside materialColors, a missing part or slot) writes one error line and
// leaves the car's paint as it is. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/scene/Component.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Handle.hpp"
#include "uikit/Theme.hpp"

namespace platform {
class Material;
namespace ui {
class ColorPicker;
class Image;
class Label;
class Slider;
}  // namespace ui
namespace vehicle {
class CarSettings;
}
}  // namespace platform

namespace menu {

class Menu : public platform::Behaviour {
 public:
  static constexpr int kLevelCount = 200;
  static constexpr int kStartingTokens = 10;
  static constexpr int kPlayPlacement = 2;
  static constexpr float kAdDelaySeconds = 0.5f;
  static constexpr float kLoadDelaySeconds = 2.0f;
  static constexpr int kPresetMode = 10;
  static constexpr int kFreeColourMode = 20;
  static constexpr std::string_view kFreeColourAppliedLine = "X";

  // ---- panels and labels (set in the scene)
  platform::Ref<platform::GameObject> panelMain;
  platform::Ref<platform::GameObject> panelOptions;
  platform::Ref<platform::GameObject> panelConsent;
  platform::Ref<platform::GameObject> panelInternetReachability;
  platform::Ref<platform::GameObject> loadingforads;
  platform::Ref<platform::ui::Label> textCurrentLevel;
  platform::Ref<platform::ui::Label> textProgress;
  // The package's settings object, looked up by CarSettings() on first use.
  platform::vehicle::CarSettings* carSettingsInstance = nullptr;
  // The menu alive now; empty once its scene is gone.
  static inline platform::Ref<Menu> instance;

  // ---- colour (set in the scene)
  std::vector<std::shared_ptr<platform::Material>> materialColors;
  int bodyMaterialIndex = 0;
  int doorMaterialIndex = 1;
  bool isHaveRightDoor = true;
  platform::Ref<platform::ui::ColorPicker> colorPicker;  // its apply step is wired at awake

  // ---- control settings (set in the scene)
  platform::Ref<platform::ui::Slider> sliderSensitivity;
  platform::Ref<platform::ui::Label> textSliderSensitivityRate;
  platform::Ref<platform::ui::Image> imageSteer;
  platform::Ref<platform::ui::Image> imageButton;
  platform::Ref<platform::ui::Image> imageSensor;
  // Each has child 0 (its not-selected look) and child 1 (its selected look).
  platform::Ref<platform::GameObject> imageSteerLeft;
  platform::Ref<platform::GameObject> imageSteerRight;
  glm::vec4 colorGreen = uikit::theme::kButtonChosen;  // the chosen control type's tint
  glm::vec4 colorGrey = uikit::theme::kButtonDark;     // the other control types' tint

  // ---- moments
  void awake() override;
  void start() override;
  const platform::OperationTable& operations() const override;

  // ---- start-up
  void Init();
  void LoadLevelInfo();
  void LoadSkip();

  // ---- buttons
  void StartGame();
  void playbuttonad();
  void one();
  void OpenClosePanelOptions();
  void ButtonMainMenu();
  void ButtonQuitGame();
  void ButtonConfirmConsent();
  void ButtonGoLink(std::string_view link);
  void ButtonOtherGame(std::string_view otherGameUrl);
  void RateUs(std::string_view GameUrl);
  platform::vehicle::CarSettings& CarSettings();

  // ---- colour
  void CarColorSettings(int colorIdd);
  void Carcolorbackupown(int colorId);
  void Check();
  // The colour picker's apply step.
  void ApplyPickedColor(const glm::vec4& color);

  // ---- control settings
  void SteerPositionSettings(int steerPosition);
  void CarControlSettings(int controlId);
  void ChangeGyroSensitivity();
  // The slider and its label at the package's kept sensitivity (each menu visit).
  void ShowTiltSensitivity();
};

// The sensitivity label's text: one decimal, and no digit before the separator below 1 (0.5 reads
// ".5", 2 reads "2.0").
std::string sensitivityText(float value);

}  // namespace menu
