/*
 * Giving and withdrawing consent share one helper, which stores the flag first and then, if there
 * is a facade, sets its flag before initialising it again. The menu control decides from the
 * stored flag and not from its label.
 */
#include "publisher/ads/AdConsent.hpp"

#include "game/StoredKeys.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Widgets.hpp"
#include "publisher/ads/VelmorantAds.hpp"

namespace ads {

bool storedAdConsent(platform::World& world) {
  return game::read(world, game::kConsentAd) == 1;
}

namespace {

void applyAdConsent(platform::World& world, bool consent) {
  game::write(world, game::kConsentAd, consent ? 1 : 0);
  if (VelmorantAds* facade = VelmorantAds::Instance(world)) {
    facade->userConsent = consent;
    facade->initializeAds();
  }
}

}  // namespace

void answerAdConsent(platform::World& world, bool ticked) {
  applyAdConsent(world, ticked);
  game::write(world, game::kConsentAnswered, 1);
}

void giveAdConsent(platform::World& world) {
  // The answered mark is left alone. After a withdrawal it is 0, but the start-up screen asks only
  // while both values are 0, so stored consent alone keeps it away.
  applyAdConsent(world, true);
}

void withdrawAdConsent(platform::World& world) {
  applyAdConsent(world, false);
  game::write(world, game::kConsentAnswered, 0);
}

void AdConsentControl::onEnable() {
  showChoice();
}

void AdConsentControl::Toggle() {
  if (storedAdConsent(world()))
    withdrawAdConsent(world());
  else
    giveAdConsent(world());
  showChoice();
}

void AdConsentControl::showChoice() {
  if (platform::ui::Label* l = label.get())
    l->text = storedAdConsent(world()) ? "PERSONAL ADS: ON" : "PERSONAL ADS: OFF";
}

}  // namespace ads
