#pragma once
// The menu's privacy screen "PrivacyScreen" (hidden until the menu's PRIVACY button opens it): the
// publisher's privacy text (PrivacyTextGetter reads <game id>UserContent.txt, and off Android the splash
// picture into "PrivacySplash"), "ButtonOpenPolicy" (PrivacyManager.OpenPrivacy: the publisher's page),
// "ButtonPrivacyBack" (closes the screen) and the acceptance bar "privacypanal" with "ButtonAccept"
// (PrivacyManager.Accept: "PrivacyAccepted" 1, the analytics event, the loading screen
// "PrivacyLoading", and the menu again 0.5 s later). The bar shows until the policy was accepted once.
// PrivacyPolicyAd (placement 9) hides the banner while the screen shows. Main thread only.
#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"

namespace scenes {

inline constexpr int kPrivacyPlacement = 9;

// Builds the screen under `canvas`, hidden.
platform::GameObject& buildPrivacyScreen(platform::World& world, platform::GameObject& canvas);
// Shows the screen and reads the privacy text into it.
void openPrivacyScreen(platform::GameObject& screen);

}  // namespace scenes
