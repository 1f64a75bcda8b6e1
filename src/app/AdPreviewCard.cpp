#include "app/AdPreviewCard.hpp"

#include <string>

#include "platform/scene/GameObject.hpp"
#include "platform/sdk/AdMediationSdk.hpp"
#include "platform/ui/Gui.hpp"

namespace app {

namespace gui = platform::ui::gui;

void AdPreviewCard::onGUI() {
  auto* sdk = world().system<platform::sdk::AdMediationSdk>();
  if (!sdk || !sdk->cardShowing()) return;
  const auto card = *sdk->card();

  // The dimmed screen: a control over the whole screen, so that no press reaches the game beneath.
  gui::Skin dim;
  dim.buttonColor = dim.hoverColor = dim.activeColor = {0.01f, 0.02f, 0.04f, 0.82f};
  dim.rounding = 0.0f;
  gui::setSkin(dim);
  gui::button({0.0f, 0.0f, 1280.0f, 720.0f}, "");
  gui::Skin face;
  face.buttonColor = face.hoverColor = face.activeColor = {0.96f, 0.97f, 1.0f, 1.0f};
  face.rounding = 18.0f;
  gui::setSkin(face);
  gui::button({340.0f, 150.0f, 600.0f, 410.0f}, "");

  gui::Skin text;
  text.fontSize = 34.0f;
  text.textColor = {0.08f, 0.08f, 0.1f, 1.0f};
  gui::setSkin(text);
  gui::label({340.0f, 190.0f, 600.0f, 50.0f}, "ADVERTISEMENT", platform::ui::TextAlignment::MiddleCenter);
  text.fontSize = 22.0f;
  text.textColor = {0.25f, 0.28f, 0.34f, 1.0f};
  gui::setSkin(text);
  gui::label({360.0f, 270.0f, 560.0f, 40.0f}, "Interstitial, placement " + std::to_string(card.placement),
             platform::ui::TextAlignment::MiddleCenter);
  gui::label({360.0f, 320.0f, 560.0f, 90.0f},
             "A preview of the ad shown here. The offline ad SDK has no real ads to show.",
             platform::ui::TextAlignment::MiddleCenter);

  gui::Skin close;
  close.fontSize = 24.0f;
  close.textColor = {0.08f, 0.08f, 0.1f, 1.0f};
  close.buttonColor = {0.35f, 0.86f, 0.42f, 1.0f};
  close.hoverColor = {0.45f, 0.92f, 0.52f, 1.0f};
  close.activeColor = {0.28f, 0.72f, 0.35f, 1.0f};
  close.rounding = 14.0f;
  gui::setSkin(close);
  if (gui::button({kCloseX, kCloseY, kCloseWidth, kCloseHeight}, "CLOSE")) sdk->closeCard();
  gui::resetSkin();
}

void installAdPreviewCard(platform::World& world) {
  platform::GameObject& o = world.createObject("AdPreviewCard");
  world.keepAcrossLoads(o);
  o.addComponent<AdPreviewCard>();
}

}  // namespace app
