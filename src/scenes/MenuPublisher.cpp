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
#include "uikit/Kit.hpp"

namespace scenes {

using namespace platform;

namespace {
// Where the publisher's pieces go on the main panel: the icons under the top bar's right end, the
// consent control above the row of small buttons.
constexpr glm::vec2 kCrossPromotion{-95.0f, -170.0f};
constexpr glm::vec2 kIconAd{-215.0f, -170.0f};
constexpr uikit::Place kConsent{{1.0f, 0.0f}, {-195.0f, 122.0f}, {350.0f, 50.0f}};
}  // namespace

void placeMenuPublisherScripts(World& world, GameObject& canvas, GameObject& panelMain,
                               GameObject& panelOptions) {
  placements::crossPromotionIcon(world, panelMain, {1.0f, 1.0f}, kCrossPromotion);
  placements::iconAdSlot(world, panelMain, kMenuPlacement, {1.0f, 1.0f}, kIconAd);
  panelMain.addComponent<ads::ShowSmartBanner>().sceneIndex = kMenuPlacement;
  panelOptions.addComponent<ads::SelectionSceneAds>().sceneIndex = kSelectionPlacement;
  world.createObject("BackToMainMenuAd").addComponent<ads::BackToMainMenuAd>().sceneIndex = kMenuPlacement;

  // The consent control: the current choice, and a press turns it over.
  GameObject& consent = uikit::button(world, panelMain, "ButtonAdConsent", kConsent, "",
                                      uikit::theme::kButtonDark, {}, uikit::theme::kFontCaption);
  auto& control = consent.addComponent<ads::AdConsentControl>();
  control.label = refOf(uikit::captionOf(consent));
  const Ref<ads::AdConsentControl> controlRef = refOf(control);
  consent.getComponent<ui::Button>()->addListener([controlRef] {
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
