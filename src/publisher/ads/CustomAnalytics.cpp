/*
 * Both public methods end in send(), which makes the SDK call and turns a refusal or an exception
 * into one log line and a false result. Callers get no result back, so the log is the place where
 * the outcome shows.
 */
#include "publisher/ads/CustomAnalytics.hpp"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/core/Log.hpp"
#include "platform/scene/World.hpp"
#include "platform/sdk/EventAnalyticsSdk.hpp"

namespace ads {
namespace {

constexpr std::string_view kFailure = "Analytics: Error in Analytics: ";

// Sends one event; false after writing the failure line.
bool send(platform::World& world, const std::string& name) {
  try {
    const auto sent = world.service<platform::sdk::EventAnalyticsSdk>().logEvent(name);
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

void CustomAnalytics::logDesignEvent(platform::World& world, std::string_view eventName) {
  // This outer guard covers the name copy and the success line, which lie outside the try block in
  // send().
  try {
    std::string name(eventName);
    // "Level Start" is sent as "Level_Start", and the success line shows that changed name too.
    std::ranges::replace(name, ' ', '_');
    if (send(world, name)) platform::log::info("Analytics: " + name);
  } catch (const std::exception& e) {
    platform::log::info(std::string(kFailure) + e.what());
  }
}

void CustomAnalytics::logprivacy(platform::World& world) {
  send(world, "PrivacyAccepted");
}

}  // namespace ads
