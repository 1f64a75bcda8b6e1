/*
 * Draws a modal card afresh on each GUI pass and keeps no state of its own: whether to draw, and
 * what, is read from the mediation SDK. Controls are issued from back to front, each group under a
 * skin set just before it. A press on CLOSE is handed to the SDK, whose cardShowing answer decides
 * what the next pass does.
 */
#include "app/AdPreviewCard.hpp"

#include <string>

#include "platform/scene/GameObject.hpp"
#include "platform/sdk/AdMediationSdk.hpp"
#include "platform/ui/Gui.hpp"
#include "uikit/Theme.hpp"

namespace app {

namespace gui = platform::ui::gui;
namespace theme = uikit::theme;

void AdPreviewCard::onGUI() {
  auto* sdk = world().system<platform::sdk::AdMediationSdk>();
  if (!sdk || !sdk->cardShowing()) return;
  // The card is dereferenced without a check of its own, which relies on the cardShowing test
  // above.
  const auto card = *sdk->card();

  // The dimmed screen: a control over the whole screen, so that no press reaches the game beneath.
  gui::Skin dim;
  dim.buttonColor = dim.hoverColor = dim.activeColor = theme::kOverlayDim;
  dim.rounding = 0.0f;
  gui::setSkin(dim);
  gui::button({0.0f, 0.0f, 1280.0f, 720.0f}, "");
  gui::Skin face;
  face.buttonColor = face.hoverColor = face.activeColor = theme::kPage;
  face.rounding = theme::kRadiusPanel;
  gui::setSkin(face);
  // Another button whose result is ignored, used as a panel. It is centred across the 1280 units:
  // (1280 - 600) / 2 = 340.
  gui::button({340.0f, 150.0f, 600.0f, 410.0f}, "");

  gui::Skin text;
  text.fontSize = theme::kFontHud;
  text.textColor = theme::kInk;
  gui::setSkin(text);
  gui::label({340.0f, 190.0f, 600.0f, 50.0f}, "ADVERTISEMENT", platform::ui::TextAlignment::MiddleCenter);
  text.fontSize = theme::kFontBody;
  text.textColor = theme::kInkSoft;
  gui::setSkin(text);
  gui::label({360.0f, 270.0f, 560.0f, 40.0f}, "Interstitial, placement " + std::to_string(card.placement),
             platform::ui::TextAlignment::MiddleCenter);
  gui::label({360.0f, 320.0f, 560.0f, 90.0f},
             "A preview of the ad shown here. The offline ad SDK has no real ads to show.",
             platform::ui::TextAlignment::MiddleCenter);

  gui::Skin close;
  close.fontSize = theme::kFontButton;
  close.textColor = theme::kInk;
  close.buttonColor = theme::kPrimary;
  // A little lighter under the pointer, a little darker while pressed.
  close.hoverColor = glm::min(theme::kPrimary + glm::vec4(0.1f, 0.06f, 0.1f, 0.0f), glm::vec4(1.0f));
  // The last factor of 1.0 keeps the alpha while the colour is darkened.
  close.activeColor = theme::kPrimary * glm::vec4(0.8f, 0.84f, 0.83f, 1.0f);
  close.rounding = theme::kRadiusButton;
  gui::setSkin(close);
  if (gui::button({kCloseX, kCloseY, kCloseWidth, kCloseHeight}, "CLOSE")) sdk->closeCard();
  // Without this the CLOSE skin would stay set for GUI code that runs later.
  gui::resetSkin();
}

void installAdPreviewCard(platform::World& world) {
  platform::GameObject& o = world.createObject("AdPreviewCard");
  world.keepAcrossLoads(o);
  o.addComponent<AdPreviewCard>();
}

}  // namespace app
