#pragma once
// A test panel for the ad placements: at scene start the banner of SceneIndex and a rewarded-video load
// asked of the SDK itself; its buttons call the operations below (also by name, for the UI and the
// automation script). Reload shows the LoadingAd object and loads the menu, scene 1, 5 s later.
#include "platform/scene/Component.hpp"
#include "platform/scene/Handle.hpp"
#include "platform/scene/Routine.hpp"

namespace platform {
class GameObject;
}

namespace ads {

class TestAdsScript : public platform::Behaviour {
 public:
  int SceneIndex = 0;                             // placement, set in the scene
  int BigSceneIndex = 0;                          // placement of the big banner, set in the scene
  platform::Ref<platform::GameObject> LoadingAd;  // loading overlay, set in the scene

  void start() override;

  void Banner();
  void BigBanner();
  void HideBanner();
  void ShowInterstitial();
  void RewardedVideo();
  void Reload();

  const platform::OperationTable& operations() const override;

 private:
  platform::Routine loadMenuLater();
};

}  // namespace ads
