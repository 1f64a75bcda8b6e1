#pragma once
// At start-up: asks the event analytics SDK to check and repair what it depends on, and waits for the
// answer (a folder check, well under a millisecond) so that it lands in the same frame in every run.
// The answer comes on the SDK's worker thread and only writes log lines (error level, as the game has always
// reported them): "Event analytics ready", or "Event analytics will not be used" and
// "Event analytics dependencies unresolved: <status>". Events are sent whatever the answer.
#include "platform/scene/Component.hpp"

namespace ads {

class AnalyticsInit : public platform::Behaviour {
 public:
  void start() override;
};

}  // namespace ads
