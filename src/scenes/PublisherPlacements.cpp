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
#include "scenes/SceneBuilding.hpp"

namespace scenes::placements {
namespace {

using namespace platform;
using building::rect;

constexpr float kIconSize = 110.0f;
constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kInk{0.08f, 0.08f, 0.1f, 1.0f};
constexpr glm::vec4 kCard{0.07f, 0.10f, 0.16f, 0.92f};
constexpr glm::vec4 kBadge{0.95f, 0.26f, 0.22f, 1.0f};

constexpr auto text = building::plainLabel;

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
  GameObject& slot = rect(world, parent, "CrossPromoSlot", anchor, position, {kIconSize, kIconSize});

  GameObject& iconObject =
      rect(world, slot, "MiniADdIcon", {0.5f, 0.5f}, {0.0f, 0.0f}, {kIconSize, kIconSize});
  iconObject.addComponent<ui::Image>().preserveAspect = true;
  auto& icon = iconObject.addComponent<crosspromo::MiniADdIcon_script>();
  icon.switchadicon = true;
  const Ref<crosspromo::MiniADdIcon_script> iconRef = refOf(icon);
  iconObject.addComponent<ui::Button>().addListener([iconRef] {
    if (crosspromo::MiniADdIcon_script* i = iconRef.get()) i->OnMiniaddicon();
  });
  // The next app waits one icon width to the right, so the slide brings it to the slot.
  GameObject& next =
      rect(world, iconObject, "MiniADdIconNext", {0.5f, 0.5f}, {kIconSize, 0.0f}, {kIconSize, kIconSize});
  auto& nextImage = next.addComponent<ui::Image>();
  nextImage.raycastTarget = false;
  nextImage.setEnabled(false);

  GameObject& close = rect(world, slot, "MiniADdIconClose", {1.0f, 1.0f}, {0.0f, 0.0f}, {34.0f, 34.0f});
  auto& closeImage = close.addComponent<ui::Image>();
  closeImage.color = {0.05f, 0.06f, 0.09f, 0.85f};
  closeImage.cornerRadius = 17.0f;
  close.addComponent<ui::Button>().addListener([iconRef] {
    if (crosspromo::MiniADdIcon_script* i = iconRef.get()) i->OnCrossbtn();
  });
  text(world, close, "MiniADdIconCloseLabel", {0.5f, 0.5f}, {0.0f, 1.0f}, {34.0f, 34.0f}, "x", 20.0f, kWhite);
  close.setActive(false);

  GameObject& badge = rect(world, slot, "CrossPromoBadge", {0.0f, 1.0f}, {10.0f, -4.0f}, {56.0f, 24.0f});
  badge.addComponent<crosspromo::SwapIcon>();
  GameObject& dot = rect(world, badge, "CrossPromoBadgeDot", {0.5f, 0.5f}, {0.0f, 0.0f}, {56.0f, 24.0f});
  auto& dotImage = dot.addComponent<ui::Image>();
  dotImage.color = kBadge;
  dotImage.cornerRadius = 12.0f;
  dotImage.raycastTarget = false;
  text(world, dot, "CrossPromoBadgeText", {0.5f, 0.5f}, {0.0f, 0.0f}, {56.0f, 24.0f}, "NEW", 15.0f, kWhite);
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
  GameObject& panel = rect(world, parent, "NativeAdPanel", anchor, position, {250.0f, 150.0f});
  auto& card = panel.addComponent<ui::Image>();
  card.color = kCard;
  card.cornerRadius = 16.0f;
  text(world, panel, "NativeAdCaption", {0.5f, 1.0f}, {0.0f, -22.0f}, {230.0f, 26.0f}, "SPONSORED", 16.0f,
       {0.7f, 0.76f, 0.86f, 1.0f});
  text(world, panel, "NativeAdText", {0.5f, 0.5f}, {0.0f, -10.0f}, {230.0f, 70.0f},
       "Ads keep this game free.", 18.0f, kWhite);
  GameObject& cross = rect(world, panel, "NativeAdCross", {1.0f, 1.0f}, {-20.0f, -20.0f}, {32.0f, 32.0f});
  auto& crossImage = cross.addComponent<ui::Image>();
  crossImage.color = {0.82f, 0.85f, 0.9f, 1.0f};
  crossImage.cornerRadius = 16.0f;
  const Ref<GameObject> panelRef = panel.ref();
  cross.addComponent<ui::Button>().addListener([panelRef] {
    if (GameObject* p = panelRef.get()) p->setActive(false);
  });
  text(world, cross, "NativeAdCrossLabel", {0.5f, 0.5f}, {0.0f, 1.0f}, {32.0f, 32.0f}, "x", 20.0f, kInk);
  cross.setActive(false);

  panel.addComponent<ads::VelmorantNativeAd>().sceneIndex = placement;
  panel.addComponent<ads::NativePanel>().Cross = cross.ref();
  return panel;
}

GameObject& iconAdSlot(World& world, GameObject& parent, int placement, glm::vec2 anchor,
                       glm::vec2 position) {
  GameObject& slot = rect(world, parent, "IconAdSlot", anchor, position, {kIconSize, kIconSize});
  slot.addComponent<crosspromo::VelmorantIconAd>().sceneIndex = placement;
  return slot;
}

void placeOutcomePanelScripts(World& world, GameObject& completed, GameObject& crashed) {
  constexpr int kWonPlacement = 6;
  constexpr int kLostPlacement = 5;
  for (GameObject* panel : {&completed, &crashed}) {
    // Clear of the card even when it slides one width to the left.
    crossPromotionIcon(world, *panel, {0.5f, 0.5f}, {465.0f, 80.0f});
    nativeAdPanel(world, *panel, panel == &completed ? kWonPlacement : kLostPlacement, {0.5f, 0.5f},
                  {-455.0f, 40.0f});
  }
  // A store link the icon cannot open says so, over the panels.
  if (Transform* canvas = completed.transform().parent()) buildLinkNotice(world, canvas->gameObject());
}

}  // namespace scenes::placements
