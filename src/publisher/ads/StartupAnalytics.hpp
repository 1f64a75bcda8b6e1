#pragma once
// At start-up: starts the start-up analytics SDK (platform/sdk/StartupAnalyticsSdk.hpp) with crash
// reporting and its most verbose logging, logs its versions, sets the reported user (age 36, female,
// location on) and sends the untimed "GameStarted" and the timed "GameRegistered" events, logging each
// one's recording status. No guard: a failure shows up in the log only.
#include <string>

#include "platform/scene/Component.hpp"

namespace ads {

class StartupAnalytics : public platform::Behaviour {
 public:
  // The SDK's API key: the world's configuration value "analytics_api_key" (a secret), read when the
  // script awakes. Never logged.
  std::string API_KEY;

  void awake() override;
  void start() override;
};

}  // namespace ads
