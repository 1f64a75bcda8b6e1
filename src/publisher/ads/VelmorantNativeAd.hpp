#pragma once
// On a native-ad panel: asks the facade to show the native ad when the panel shows and to hide the one
// of sceneIndex when it hides.
#include "platform/scene/Component.hpp"

namespace ads {

class VelmorantNativeAd : public platform::Behaviour {
 public:
  int sceneIndex = 0;  // placement, set in the scene

  void onEnable() override;
  void onDisable() override;
};

}  // namespace ads
