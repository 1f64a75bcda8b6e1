#pragma once
// Shows the ad-mediation SDK's icon ad on its own object through the ad facade and refreshes it: shown
// when enabled, then every 5.5 s of scaled time hidden and shown again 0.5 s later (show at 0 s, hide at
// 5 s, show at 5.5 s, hide at 10.5 s, ...). Disabling or destroying it removes the icon ad. Without a
// facade no icon ad is placed; the loop keeps running.
#include "platform/scene/Component.hpp"

namespace crosspromo {

class VelmorantIconAd : public platform::Behaviour {
 public:
  int sceneIndex = 0;  // the placement handed to the facade, set in the scene

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  platform::Routine refresh();
  void show();
  void hide();
};

}  // namespace crosspromo
