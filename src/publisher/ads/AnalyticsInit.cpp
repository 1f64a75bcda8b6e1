#include "publisher/ads/AnalyticsInit.hpp"

#include <string>

#include "platform/core/Log.hpp"
#include "platform/scene/World.hpp"
#include "platform/sdk/EventAnalyticsSdk.hpp"

namespace ads {

void AnalyticsInit::start() {
  using platform::sdk::DependencyStatus;
  // The answer may come after this script is gone, and on another thread: it touches nothing but the log.
  auto& analytics = world().service<platform::sdk::EventAnalyticsSdk>();
  analytics.checkAndFixDependencies([](DependencyStatus status) {
    if (status == DependencyStatus::Available) {
      platform::log::error("Event analytics ready");
      return;
    }
    platform::log::error("Event analytics will not be used");
    platform::log::error("Event analytics dependencies unresolved: " +
                         std::string(platform::sdk::dependencyStatusName(status)));
  });
  // The check is a folder test of a moment: waiting for it here puts its answer at this frame in every
  // run, where a free-running worker would land it in whatever frame the host's speed gives.
  analytics.waitForDependencyCheck();
}

}  // namespace ads
