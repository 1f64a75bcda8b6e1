#pragma once
// In the game scene: 1 s (scaled time) after its object is enabled, sends the level-start event
// "LevlStarted" followed by StaticVariables.currentLevel + 1 (spelled so: that is the event's name in
// the reports) and logs "Level start analytics sent".
#include "platform/scene/Component.hpp"

namespace ads {

class starting_analytics : public platform::Behaviour {
 public:
  void onEnable() override;
  // Called by name, 1 s after the enable.
  void start_analytics();

  const platform::OperationTable& operations() const override;
};

}  // namespace ads
