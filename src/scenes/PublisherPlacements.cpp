#include "scenes/PublisherPlacements.hpp"

#include <string>

#include "platform/scene/Transform.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Widgets.hpp"
#include "publisher/ads/NativePanel.hpp"
#include "publisher/ads/VelmorantNativeAd.hpp"
#include "publisher/crosspromo/MiniADdIcon_script.hpp"
#include "publisher/crosspromo/SwapIcon.hpp"
#include "publisher/crosspromo/VelmorantIconAd.hpp"
#include "scenes/LinkNotice.hpp"
#include "uikit/Kit.hpp"

namespace scenes::placements {
namespace {

using namespace platform;
using namespace uikit;
namespace theme = uikit::theme;

// Where the placements' pieces go (reference units, see uikit::Place).
namespace layout {
// The cross-promotion icon with its close control at the upper right and its badge at the upper left.
constexpr float kIconSize = 110.0f;
constexpr glm::vec2 kIcon{kIconSize, kIconSize};
constexpr Place kIconNext{{0.5f, 0.5f}, {kIconSize, 0.0f}, kIcon};  // one icon width to the right
constexpr Place kClose{{1.0f, 1.0f}, {0.0f, 0.0f}, {34.0f, 34.0f}};
constexpr Place kCloseMark{{0.5f, 0.5f}, {0.0f, 1.0f}, {34.0f, 34.0f}};
constexpr Place kBadge{{0.0f, 1.0f}, {10.0f, -4.0f}, {56.0f, 24.0f}};
// The native ad card: its caption, its text and its close control.
constexpr glm::vec2 kNativeCard{250.0f, 150.0f};
constexpr Place kNativeCaption{{0.5f, 1.0f}, {0.0f, -22.0f}, {230.0f, 26.0f}};
constexpr Place kNativeText{{0.5f, 0.5f}, {0.0f, -10.0f}, {230.0f, 70.0f}};
constexpr Place kNativeCross{{1.0f, 1.0f}, {-20.0f, -20.0f}, {32.0f, 32.0f}};
constexpr Place kNativeCrossMark{{0.5f, 0.5f}, {0.0f, 1.0f}, {32.0f, 32.0f}};
// On the outcome panels: clear of the card even when it slides one width to the left.
constexpr glm::vec2 kOutcomeIcon{465.0f, 80.0f};
constexpr glm::vec2 kOutcomeNative{-455.0f, 40.0f};
}  // namespace layout

// The icon's surroundings follow what the icon shows: the close control and the badge only while it
// shows a picture, the next app's picture only while the slide runs (it rides beside the icon).
class CrossPromoFrame : public Behaviour {
 public:
  Ref<crosspromo::MiniADdIcon_script> icon;
  Ref<GameObject> close, badge;
  Ref<ui::Image> next;

  void update() override {
    crosspromo::MiniADdIcon_script* i = icon.get();
    const ui::Image* picture = i ? i->gameObject().getComponent<ui::Image>() : nullptr;
    const bool showing = i && i->gameObject().activeInHierarchy() && picture && picture->enabled() &&
                         picture->sprite() != nullptr;
    for (const Ref<GameObject>& part : {close, badge})
      if (GameObject* p = part.get(); p && p->activeSelf() != showing) p->setActive(showing);
    if (ui::Image* n = next.get()) n->setEnabled(i && i->checktransition && n->sprite() != nullptr);
  }
};

}  // namespace

GameObject& crossPromotionIcon(World& world, GameObject& parent, glm::vec2 anchor, glm::vec2 position) {
  using namespace layout;
  GameObject& slot = rect(world, parent, "CrossPromoSlot", {anchor, position, kIcon});

  GameObject& iconObject = rect(world, slot, "MiniADdIcon", centred(kIcon));
  iconObject.addComponent<ui::Image>().preserveAspect = true;
  auto& icon = iconObject.addComponent<crosspromo::MiniADdIcon_script>();
  icon.switchadicon = true;
  const Ref<crosspromo::MiniADdIcon_script> iconRef = refOf(icon);
  iconObject.addComponent<ui::Button>().addListener([iconRef] {
    if (crosspromo::MiniADdIcon_script* i = iconRef.get()) i->OnMiniaddicon();
  });
  // The next app waits one icon width to the right, so the slide brings it to the slot.
  GameObject& next = rect(world, iconObject, "MiniADdIconNext", kIconNext);
  auto& nextImage = next.addComponent<ui::Image>();
  nextImage.raycastTarget = false;
  nextImage.setEnabled(false);

  GameObject& close =
      card(world, slot, "MiniADdIconClose", kClose, theme::kHud, kClose.size.y / 2).gameObject();
  close.addComponent<ui::Button>().addListener([iconRef] {
    if (crosspromo::MiniADdIcon_script* i = iconRef.get()) i->OnCrossbtn();
  });
  plainLabel(world, close, "MiniADdIconCloseLabel", kCloseMark, "x", theme::kFontCaption);
  close.setActive(false);

  GameObject& badge = rect(world, slot, "CrossPromoBadge", layout::kBadge);
  badge.addComponent<crosspromo::SwapIcon>();
  ui::Image& dotImage =
      card(world, badge, "CrossPromoBadgeDot", centred(kBadge.size), theme::kBadge, kBadge.size.y / 2);
  dotImage.raycastTarget = false;
  plainLabel(world, dotImage.gameObject(), "CrossPromoBadgeText", centred(kBadge.size), "NEW",
             theme::kFontSmall, theme::textOn(theme::kBadge));
  badge.setActive(false);

  auto& frame = slot.addComponent<CrossPromoFrame>();
  frame.icon = iconRef;
  frame.close = close.ref();
  frame.badge = badge.ref();
  frame.next = refOf(nextImage);
  return slot;
}

GameObject& nativeAdPanel(World& world, GameObject& parent, int placement, glm::vec2 anchor,
                          glm::vec2 position) {
  using namespace layout;
  GameObject& panel =
      card(world, parent, "NativeAdPanel", {anchor, position, kNativeCard}, theme::kPanel, theme::kRadiusCard)
          .gameObject();
  plainLabel(world, panel, "NativeAdCaption", kNativeCaption, "SPONSORED", theme::kFontSmall,
             theme::kTextSoft);
  plainLabel(world, panel, "NativeAdText", kNativeText, "Ads keep this game free.", theme::kFontCaption);
  GameObject& cross =
      card(world, panel, "NativeAdCross", kNativeCross, theme::kButtonLight, kNativeCross.size.y / 2)
          .gameObject();
  const Ref<GameObject> panelRef = panel.ref();
  cross.addComponent<ui::Button>().addListener([panelRef] {
    if (GameObject* p = panelRef.get()) p->setActive(false);
  });
  plainLabel(world, cross, "NativeAdCrossLabel", kNativeCrossMark, "x", theme::kFontCaption, theme::kInk);
  cross.setActive(false);

  panel.addComponent<ads::VelmorantNativeAd>().sceneIndex = placement;
  panel.addComponent<ads::NativePanel>().Cross = cross.ref();
  return panel;
}

GameObject& iconAdSlot(World& world, GameObject& parent, int placement, glm::vec2 anchor,
                       glm::vec2 position) {
  GameObject& slot = rect(world, parent, "IconAdSlot", {anchor, position, layout::kIcon});
  slot.addComponent<crosspromo::VelmorantIconAd>().sceneIndex = placement;
  return slot;
}

void placeOutcomePanelScripts(World& world, GameObject& completed, GameObject& crashed) {
  constexpr int kWonPlacement = 6;
  constexpr int kLostPlacement = 5;
  for (GameObject* panel : {&completed, &crashed}) {
    // Clear of the card even when it slides one width to the left.
    crossPromotionIcon(world, *panel, {0.5f, 0.5f}, layout::kOutcomeIcon);
    nativeAdPanel(world, *panel, panel == &completed ? kWonPlacement : kLostPlacement, {0.5f, 0.5f},
                  layout::kOutcomeNative);
  }
  // A store link the icon cannot open says so, over the panels.
  if (Transform* canvas = completed.transform().parent()) buildLinkNotice(world, canvas->gameObject());
}

}  // namespace scenes::placements
