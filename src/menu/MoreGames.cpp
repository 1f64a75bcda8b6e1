/*
 * Binds the button on the script's own object to the ad facade's MoreApps request at start.
 */
#include "menu/MoreGames.hpp"

#include "menu/FacadeButton.hpp"
#include "platform/ui/Widgets.hpp"
#include "publisher/ads/VelmorantAds.hpp"

namespace menu {

void MoreGames::start() {
  MoreAppsButton = detail::bindFacadeButton(gameObject(), &ads::VelmorantAds::MoreApps);
}

}  // namespace menu
