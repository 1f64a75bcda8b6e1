#pragma once
// On a selection screen: when it shows, the interstitial of sceneIndex and then the smart banner.
#include "platform/scene/Component.hpp"

namespace ads {

class SelectionSceneAds : public platform::Behaviour {
 public:
  int sceneIndex = 0;  // placement, set in the scene

  void onEnable() override;
};

}  // namespace ads
