#pragma once
// On the main menu: each return to it shows the interstitial of sceneIndex, then the smart banner. The
// first showing in a process (the start of the game) shows no interstitial.
#include "platform/scene/Component.hpp"

namespace ads {

class BackToMainMenuAd : public platform::Behaviour {
 public:
  int sceneIndex = 0;  // placement, set in the scene
  // Set by the first showing; false when the process starts.
  static inline bool isBack = false;

  void onEnable() override;
};

}  // namespace ads
