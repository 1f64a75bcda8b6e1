#pragma once
// Makes its object's first child blink while the ad facade exists: shown 2.5 s, hidden 0.5 s, again and
// again (scaled time, so it pauses with the game). When ads are hidden by the player's purchase the whole
// object goes away when it is enabled. Without a facade the child is left alone and the loop keeps
// running. The scene gives the object at least one child.
#include "platform/scene/Component.hpp"

namespace crosspromo {

class SwapIcon : public platform::Behaviour {
 public:
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  platform::Routine blink();
  void setChildShown(bool shown);
};

}  // namespace crosspromo
