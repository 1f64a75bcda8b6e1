#pragma once
// The publisher's scripts on the main menu (main thread, while the menu is built):
//   "CrossPromoSlot" (the cross-promotion icon, PublisherPlacements.hpp) at the upper right, under the
//     token counter; "IconAdSlot" beside it (VelmorantIconAd, placement 1);
//   panelMain: ShowSmartBanner (placement 1); the consent control "ButtonAdConsent" (AdConsentControl)
//     above the row of small buttons; the PRIVACY button "ButtonLink" opens the privacy screen
//     (PrivacyScreen.hpp);
//   panelOptions, the car and controls selection: SelectionSceneAds (placement 7);
//   "BackToMainMenuAd" (placement 1): an interstitial on every return to the menu but the first;
//   "LinkNotice" (LinkNotice.hpp): a link that cannot open says so.
#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"

namespace scenes {

inline constexpr int kMenuPlacement = 1;
inline constexpr int kSelectionPlacement = 7;

void placeMenuPublisherScripts(platform::World& world, platform::GameObject& canvas,
                               platform::GameObject& panelMain, platform::GameObject& panelOptions);

}  // namespace scenes
