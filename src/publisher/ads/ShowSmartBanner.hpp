#pragma once
// On a screen: when it shows, the smart banner of sceneIndex is asked for.
#include "platform/scene/Component.hpp"

namespace ads {

class ShowSmartBanner : public platform::Behaviour {
 public:
  int sceneIndex = 0;  // placement, set in the scene

  void onEnable() override;
};

}  // namespace ads
