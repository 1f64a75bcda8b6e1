#pragma once
// The start-up scene: build index 0 "Startup", the first scene of a normal start. It asks once for the
// ad consent and then shows the publisher's splash for 6 s before the main menu (scene 1) loads; the
// start-up loader starts the publisher layer meanwhile.
//
// What the scene holds (names other code and the automation script rely on):
//   "GameId" (ads::GameId, the configuration's "publisher_game_id", empty when unset);
//   "VelmorantAds" (the ad facade, with the stored consent);
//   "StartupAnalytics" (ads::AnalyticsInit, ads::StartupAnalytics): kept across loads and made once, so
//     the start-up events go out once per process;
//   "Quorvanelocal" (publisher::Quorvanelocal) and "LoadAdIcon" (crosspromo::LoadAdIcon): both are kept
//     across scene loads and made only when no earlier start made them, so the 10 s start-up window
//     runs on in the menu;
//   "ConsentController" (ads::AdsConsentFirstController, ads::Privacy_PolicyUIText);
//   "StartupCanvas" with
//     "consentad_untickpanel" (hidden until its picture loads): "PrivacyText" (the user-content text),
//       "ButtonTick", "ButtonConsentOk";
//     "consenttad_tickpanel" (hidden; over the first page): "ButtonUntick", "ButtonConsentOkTicked";
//     "UserSplash" (hidden until the wait for the menu shows it): "LoadingLine" (the loading text).
namespace platform {
class World;
}

namespace scenes {

inline constexpr int kStartupScene = 0;
inline constexpr const char* kStartupSceneName = "Startup";

void registerStartupScene(platform::World& world);

}  // namespace scenes
