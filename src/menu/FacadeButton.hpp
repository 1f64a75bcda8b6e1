#pragma once
// Shared by the rate and more-games buttons: the Button on `object`, with a listener that calls
// `request` on the ad facade found now (kept as a weak reference: a facade gone later asks nothing).
// The listener is added only when a facade exists now. Main thread only.
#include "platform/scene/Handle.hpp"

namespace platform {
class GameObject;
namespace ui {
class Button;
}
}  // namespace platform

namespace ads {
class VelmorantAds;
}

namespace menu::detail {

platform::Ref<platform::ui::Button> bindFacadeButton(platform::GameObject& object,
                                                     void (ads::VelmorantAds::*request)());

}  // namespace menu::detail
