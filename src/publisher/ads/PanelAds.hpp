#pragma once
// On a panel: when the panel shows, the smart banner and then the interstitial of PanelAdsIndex are
// asked for; when it hides, the smart banner again. Without a facade in the scene nothing is asked.
#include "platform/scene/Component.hpp"

namespace ads {

class PanelAds : public platform::Behaviour {
 public:
  int PanelAdsIndex = 0;     // interstitial placement, set in the scene
  int SmartBannerIndex = 0;  // banner placement, set in the scene

  void onEnable() override;
  void onDisable() override;
};

}  // namespace ads
