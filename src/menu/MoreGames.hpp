#pragma once
// The more-games button: as RateUS, with the ad facade's MoreApps(). Main thread only.
#include "platform/scene/Component.hpp"
#include "platform/scene/Handle.hpp"

namespace platform::ui {
class Button;
}

namespace menu {

class MoreGames : public platform::Behaviour {
 public:
  platform::Ref<platform::ui::Button> MoreAppsButton;  // found at start

  void start() override;
};

}  // namespace menu
