#pragma once
// On a loading screen: the smart banner while it shows; the banner is hidden when it hides and again
// when it is destroyed.
#include "platform/scene/Component.hpp"

namespace ads {

class LoadingAd : public platform::Behaviour {
 public:
  int sceneIndex = 0;  // placement, set in the scene

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
};

}  // namespace ads
