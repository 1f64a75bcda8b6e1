/*
 * Connects a button to a request on the ad facade; RateUS and MoreGames share bindFacadeButton()
 * and differ only in the member function they pass.
 */
#include "menu/RateUS.hpp"

#include <memory>

#include "menu/FacadeButton.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Widgets.hpp"
#include "publisher/ads/VelmorantAds.hpp"

namespace menu {

namespace detail {

platform::Ref<platform::ui::Button> bindFacadeButton(platform::GameObject& object,
                                                     void (ads::VelmorantAds::*request)()) {
  platform::Ref<platform::ui::Button> button = object.getRef<platform::ui::Button>();
  ads::VelmorantAds* facade = ads::VelmorantAds::Instance(object.world());
  // The button is returned even when no listener was added, so the caller's reference does not
  // tell whether a click will work.
  if (!button || !facade) return button;
  // The listener keeps a scene reference, not the raw pointer, so a click after the facade is gone
  // does nothing.
  const auto target = facade->gameObject().getRef<ads::VelmorantAds>();
  button->addListener([target, request] {
    if (ads::VelmorantAds* f = target.get()) (f->*request)();
  });
  return button;
}

}  // namespace detail

void RateUS::start() {
  RateUSButton = detail::bindFacadeButton(gameObject(), &ads::VelmorantAds::RateUs);
}

}  // namespace menu
