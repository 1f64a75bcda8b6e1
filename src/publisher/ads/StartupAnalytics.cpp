/*
 * Runs a fixed start-up sequence against the analytics SDK: awake() fetches the key, then start()
 * opens the SDK session, reports the user and sends two events. The key must be in API_KEY before
 * start() hands it over, which is why it is read in the earlier step.
 */
#include "publisher/ads/StartupAnalytics.hpp"

#include "platform/core/Config.hpp"
#include "platform/core/Log.hpp"
#include "platform/scene/World.hpp"
#include "platform/sdk/StartupAnalyticsSdk.hpp"

namespace ads {
namespace {

using platform::sdk::StartupAnalyticsSdk;

constexpr const char* kStartEvent = "GameStarted";
constexpr const char* kRegisteredEvent = "GameRegistered";

}  // namespace

void StartupAnalytics::awake() {
  API_KEY = world().service<platform::Config>().textOr("analytics_api_key", "");
}

void StartupAnalytics::start() {
  namespace sdk = platform::sdk;
  namespace log = platform::log;
  StartupAnalyticsSdk& analytics = world().service<StartupAnalyticsSdk>();

  // 1. configure and start
  const sdk::StartupAnalyticsSettings settings{
      .crashReporting = true, .logging = true, .logLevel = sdk::SdkLogLevel::Verbose};
  // A refused start is logged but does not end the method; the calls below still run, and the
  // status lines of both events show how they fared.
  if (auto started = analytics.start(settings, API_KEY); !started) log::error(started.error());

  // 2. versions
  log::info("AgentVersion: " + std::to_string(StartupAnalyticsSdk::agentVersion()));
  log::info("ReleaseVersion: " + StartupAnalyticsSdk::releaseVersion());

  // 3. the reported user
  analytics.setUserAge(36);
  analytics.setGender(sdk::UserGender::Female);
  analytics.setReportLocation(true);

  // 4. untimed start-up event
  const auto untimed = analytics.logEvent(kStartEvent);
  log::info(std::string("Startup event ") + kStartEvent + ": " + std::string(sdk::recordStatusName(untimed)));

  // 5. timed start-up event with parameters, ended at once
  const StartupAnalyticsSdk::Params params = {{"Author", StartupAnalyticsSdk::sdkName()},
                                              {"Status", "Registered"}};
  // The last argument marks the event as timed, so it stays open until endTimedEvent() is called.
  const auto timed = analytics.logEvent(kRegisteredEvent, params, true);
  log::info(std::string("Startup event ") + kRegisteredEvent + ": " +
            std::string(sdk::recordStatusName(timed)));
  // Ends the event by name, so this must be the same constant that was passed to logEvent() above.
  analytics.endTimedEvent(kRegisteredEvent);
}

}  // namespace ads
