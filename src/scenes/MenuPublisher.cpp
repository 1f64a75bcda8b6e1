#include "scenes/MenuPublisher.hpp"

#include "platform/scene/Transform.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Widgets.hpp"
#include "publisher/ads/AdConsent.hpp"
#include "publisher/ads/BackToMainMenuAd.hpp"
#include "publisher/ads/SelectionSceneAds.hpp"
#include "publisher/ads/ShowSmartBanner.hpp"
#include "scenes/LinkNotice.hpp"
#include "scenes/PrivacyScreen.hpp"
#include "scenes/PublisherPlacements.hpp"
#include "scenes/SceneBuilding.hpp"

namespace scenes {

using namespace platform;

void placeMenuPublisherScripts(World& world, GameObject& canvas, GameObject& panelMain,
                               GameObject& panelOptions) {
  placements::crossPromotionIcon(world, panelMain, {1.0f, 1.0f}, {-95.0f, -170.0f});
  placements::iconAdSlot(world, panelMain, kMenuPlacement, {1.0f, 1.0f}, {-215.0f, -170.0f});
  panelMain.addComponent<ads::ShowSmartBanner>().sceneIndex = kMenuPlacement;
  panelOptions.addComponent<ads::SelectionSceneAds>().sceneIndex = kSelectionPlacement;
  world.createObject("BackToMainMenuAd").addComponent<ads::BackToMainMenuAd>().sceneIndex = kMenuPlacement;

  // The consent control: the current choice, and a press turns it over.
  GameObject& consent =
      building::rect(world, panelMain, "ButtonAdConsent", {1.0f, 0.0f}, {-195.0f, 122.0f}, {350.0f, 50.0f});
  auto& consentImage = consent.addComponent<ui::Image>();
  consentImage.color = {0.16f, 0.2f, 0.28f, 0.95f};
  consentImage.cornerRadius = 14.0f;
  GameObject& consentText =
      building::rect(world, consent, "ButtonAdConsentLabel", {0.5f, 0.5f}, {0.0f, 0.0f}, {350.0f, 50.0f});
  auto& consentLabel = consentText.addComponent<ui::Label>();
  consentLabel.fontSize = 19.0f;
  consentLabel.color = {1.0f, 1.0f, 1.0f, 1.0f};
  auto& control = consent.addComponent<ads::AdConsentControl>();
  control.label = refOf(consentLabel);
  const Ref<ads::AdConsentControl> controlRef = refOf(control);
  consent.addComponent<ui::Button>().addListener([controlRef] {
    if (ads::AdConsentControl* c = controlRef.get()) c->Toggle();
  });

  buildLinkNotice(world, canvas);

  // The PRIVACY button opens the privacy screen.
  GameObject& privacy = buildPrivacyScreen(world, canvas);
  if (Transform* link = panelMain.transform().findDescendant("ButtonLink"))
    if (auto* b = link->gameObject().getComponent<ui::Button>()) {
      const Ref<GameObject> screen = privacy.ref();
      b->addListener([screen] {
        if (GameObject* s = screen.get()) openPrivacyScreen(*s);
      });
    }
}

}  // namespace scenes
