#pragma once
// The native-ad panel: its close button Cross appears 5 s (scaled time) after the panel shows, and the
// analytics event "NativeAd_OnScene" followed by the active scene's build index is sent then. Hiding the
// panel hides Cross; hiding it before the 5 s are up ends the wait, so nothing is shown or sent.
#include "platform/scene/Component.hpp"
#include "platform/scene/Handle.hpp"
#include "platform/scene/Routine.hpp"

namespace platform {
class GameObject;
}

namespace ads {

class NativePanel : public platform::Behaviour {
 public:
  platform::Ref<platform::GameObject> Cross;  // the panel's close button, set in the scene

  void onEnable() override;
  void onDisable() override;

 private:
  platform::Routine showCrossLater();
};

}  // namespace ads
