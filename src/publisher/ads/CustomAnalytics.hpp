#pragma once
// Sends the game's named analytics events to the world's event analytics SDK
// (platform/sdk/EventAnalyticsSdk.hpp). Events carry no parameters; the level events are the word and
// the one-based level number joined, e.g. "LevelCompleted3". No failure reaches the caller: it becomes
// the log line "Analytics: Error in Analytics: " followed by its text. Main thread only.
#include <string_view>

namespace platform {
class World;
}

namespace ads {

class CustomAnalytics {
 public:
  CustomAnalytics() = delete;

  // Spaces become "_"; the event is sent and "Analytics: <name>" logged.
  static void logDesignEvent(platform::World& world, std::string_view eventName);
  // Sends "PrivacyAccepted".
  static void logprivacy(platform::World& world);
};

}  // namespace ads
