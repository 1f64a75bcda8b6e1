#pragma once
// The --ads-preview card: while the ad SDK shows an interstitial's preview card, this script (on the
// object "AdPreviewCard", kept across scene loads) draws it with the immediate-mode GUI over
// everything of the game's own: a dimmed screen that takes every press, a card naming the placement,
// and a CLOSE button that closes the card (AdMediationSdk::closeCard). Main thread only; a few GUI
// controls per frame while a card shows, nothing otherwise.
#include "platform/scene/Component.hpp"
#include "platform/scene/World.hpp"

namespace app {

class AdPreviewCard : public platform::Behaviour {
 public:
  // The CLOSE button's rect in GUI units (top-left 1280 x 720 reference).
  static constexpr float kCloseX = 490.0f, kCloseY = 470.0f, kCloseWidth = 300.0f, kCloseHeight = 60.0f;

  void onGUI() override;
};

// Makes the card's kept object in `world` (before the first scene loads).
void installAdPreviewCard(platform::World& world);

}  // namespace app
