#include "menu/MoreGames.hpp"

#include "ads/VelmorantAds.hpp"
#include "menu/FacadeButton.hpp"
#include "platform/ui/Widgets.hpp"

namespace menu {

void MoreGames::start() {
  MoreAppsButton = detail::bindFacadeButton(gameObject(), &ads::VelmorantAds::MoreApps);
}

}  // namespace menu
