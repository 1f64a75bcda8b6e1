#pragma once
// The main menu: build index 1 "Menu", driven by menu::Menu on the object "Menu".
//
// What the scene holds (names other code and the automation script rely on):
//   "DisplayCar": the game's hatchback with "body", "doorLeft", "doorRight", on the turntable podium
//     "Podium" at the origin; "MenuCamera" (Camera) looking at the car; "Sun";
//   "VelmorantAds" (the ad facade), "PlayerPrefManager";
//   "MenuCanvas" with the panels named after the menu's fields:
//     "panelMain": "ButtonPlay", "ButtonOptions", "ButtonQuit", "ButtonRateUs" (RateUS),
//       "ButtonMoreGames" (MoreGames), "ButtonLink" (the privacy policy page), "ButtonFeedback", and
//       the level card with "textCurrentLevel" and "textProgress";
//     "panelOptions" (hidden): the preset swatches "Preset0".."Preset<n-1>", "ButtonPickColor" (opens
//       the colour picker "ColorPicker"), the steering buttons "imageSteerLeft" and "imageSteerRight"
//       (child 0 not selected, child 1 selected), the control types "imageSensor", "imageButton",
//       "imageSteer", the slider "sliderSensitivity" with "textSliderSensitivityRate", "ButtonBack",
//       the frame-rate setting "ButtonShowFps" (FrameRateSetting.hpp);
//     "ButtonTestDrive" on panelMain opens the TEST DRIVE playground (TestDriveScene.hpp); the
//       publisher's scripts are listed in MenuPublisher.hpp;
//     "panelConsent" (hidden) with "ButtonConfirmConsent"; "panelInternetReachability" (hidden) with
//       "ButtonMainMenu"; "loadingforads" (hidden), the loading screen of Play;
//     the token counter "TokenCounter" (Printtokens) with its label "TokenCount".
namespace platform {
class World;
}

namespace scenes {

inline constexpr int kMenuScene = 1;
inline constexpr const char* kMenuSceneName = "Menu";

void registerMenuScene(platform::World& world);

}  // namespace scenes
