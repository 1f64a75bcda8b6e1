#pragma once
// On the privacy-policy screen: hides the banner while the screen shows and asks for the smart banner
// when it hides. A sceneIndex left at 0 is a layout mistake, reported on every show.
#include "platform/scene/Component.hpp"

namespace ads {

class PrivacyPolicyAd : public platform::Behaviour {
 public:
  int sceneIndex = 0;  // placement, set in the scene

  void onEnable() override;
  void onDisable() override;
};

}  // namespace ads
