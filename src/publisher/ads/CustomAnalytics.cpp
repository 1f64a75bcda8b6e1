#include "publisher/ads/CustomAnalytics.hpp"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/core/Log.hpp"
#include "platform/sdk/EventAnalyticsSdk.hpp"

namespace ads {
namespace {

constexpr std::string_view kFailure = "Analytics: Error in Analytics: ";

// Sends one event; false after writing the failure line.
bool send(const std::string& name) {
  try {
    const auto sent = platform::sdk::EventAnalyticsSdk::shared().logEvent(name);
    if (sent) return true;
    platform::log::info(std::string(kFailure) + sent.error());
  } catch (const std::exception& e) {
    platform::log::info(std::string(kFailure) + e.what());
  } catch (...) {
    platform::log::info(std::string(kFailure) + "unknown failure");
  }
  return false;
}

}  // namespace

void CustomAnalytics::logDesignEvent(std::string_view eventName) {
  try {
    std::string name(eventName);
    std::ranges::replace(name, ' ', '_');
    if (send(name)) platform::log::info("Analytics: " + name);
  } catch (const std::exception& e) {
    platform::log::info(std::string(kFailure) + e.what());
  }
}

void CustomAnalytics::logprivacy() {
  send("PrivacyAccepted");
}

}  // namespace ads
