#pragma once
// The publisher's scene scripts as the menu and the game scenes carry them (main thread, while a scene
// is built). Each helper builds one piece of screen under `parent` and returns its root.
//
// The cross-promotion icon ("CrossPromoSlot"): the slot holds the icon "MiniADdIcon" (a 110 x 110 UI
// image with MiniADdIcon_script in rotating mode and a Button whose tap opens the shown app's store
// page), its first child "MiniADdIconNext" (the next app, shown only while the icon slides), the close
// control "MiniADdIconClose" (hides the icon for 11 s) and the blinking badge "CrossPromoBadge"
// (SwapIcon, its first child "CrossPromoBadgeDot"). The close control and the badge show only while
// the icon shows a picture, so that off Android, where the list has no candidates, nothing of it is
// seen.
//
// The native-ad panel ("NativeAdPanel"): VelmorantNativeAd of `placement` and NativePanel, whose close
// button "NativeAdCross" appears 5 s after the panel shows and hides the panel.
//
// The icon-ad slot ("IconAdSlot"): VelmorantIconAd of `placement` on an empty UI rect, where the ad SDK
// places its icon ad (the offline SDK records the requests and shows nothing).
#include <glm/vec2.hpp>

#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"

namespace scenes::placements {

platform::GameObject& crossPromotionIcon(platform::World& world, platform::GameObject& parent,
                                         glm::vec2 anchor, glm::vec2 position);

platform::GameObject& nativeAdPanel(platform::World& world, platform::GameObject& parent, int placement,
                                    glm::vec2 anchor, glm::vec2 position);

platform::GameObject& iconAdSlot(platform::World& world, platform::GameObject& parent, int placement,
                                 glm::vec2 anchor, glm::vec2 position);

// The completed and crashed panels of a game scene: each gets the cross-promotion icon right of its
// card and a native-ad panel left of it (placement 6 on the completed panel, 5 on the crashed one, the
// placements of their interstitials); the game canvas (their parent) gets the link notice
// (LinkNotice.hpp) after them.
void placeOutcomePanelScripts(platform::World& world, platform::GameObject& completed,
                              platform::GameObject& crashed);

}  // namespace scenes::placements
