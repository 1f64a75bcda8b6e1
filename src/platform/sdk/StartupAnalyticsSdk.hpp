#pragma once
// The start-up analytics SDK, offline. The game starts it once with its API key and a few settings, sets
// who the user is said to be, and sends untimed and timed events with text parameters. It records what
// it would have sent as JSON lines in <data-dir>/analytics.jsonl (see Journal.hpp), stamped with the
// game time:
//   {"t":0.0,"sdk":"startup","session":"start","crash_reporting":true,"log_level":"verbose"}
//   {"t":0.0,"sdk":"startup","event":"GameStarted","user":{"age":36,"gender":"female","location":true}}
//   {"t":0.0,"sdk":"startup","event":"GameRegistered","params":{...},"timed":"begin","user":{...}}
//   {"t":0.0,"sdk":"startup","event":"GameRegistered","timed":"end","duration":0.0}
// The API key is held only for the session and never written anywhere: not to the journal, not to the
// log. With its logging on the SDK writes its own information lines ("Startup analytics: ...").
//
// One per world (world.service<StartupAnalyticsSdk>()). Main thread only.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Result.hpp"
#include "platform/sdk/Journal.hpp"

namespace platform {
class World;
}

namespace platform::sdk {

enum class SdkLogLevel { Verbose, Debug, Info, Warn, Error };
enum class UserGender { Unknown, Male, Female };
enum class RecordStatus {
  Recorded,
  SessionNotStarted,  // start() has not succeeded
  NotStored,          // the journal line could not be written (an error line says why)
};
std::string_view recordStatusName(RecordStatus status);

struct StartupAnalyticsSettings {
  bool crashReporting = false;
  bool logging = false;
  SdkLogLevel logLevel = SdkLogLevel::Warn;
};

class StartupAnalyticsSdk {
 public:
  using Params = std::map<std::string, std::string>;

  // Stamps its lines with the world's scaled time (world.service<StartupAnalyticsSdk>()), or with the
  // given clock.
  explicit StartupAnalyticsSdk(World& world);
  explicit StartupAnalyticsSdk(GameClock clock);

  static int agentVersion();
  static std::string releaseVersion();
  static std::string sdkName();

  // Starts the session; an error text when the key is empty. A second start while a session runs
  // keeps that session and its settings.
  Result<void> start(const StartupAnalyticsSettings& settings, std::string_view apiKey);
  bool started() const { return started_; }

  void setUserAge(int age) { age_ = age; }
  void setGender(UserGender gender) { gender_ = gender; }
  void setReportLocation(bool report) { reportLocation_ = report; }

  RecordStatus logEvent(std::string_view name);
  RecordStatus logEvent(std::string_view name, const Params& params, bool timed);
  // Ends the timed event of that name; SessionNotStarted without a session, Recorded when no timed event
  // of that name is open (nothing to end, nothing written).
  RecordStatus endTimedEvent(std::string_view name);

 private:
  RecordStatus write(const std::string& jsonObject, std::string_view what);
  bool verbose(SdkLogLevel level) const { return settings_.logging && settings_.logLevel <= level; }

  GameClock clock_;
  bool started_ = false;
  StartupAnalyticsSettings settings_;
  std::optional<int> age_;
  UserGender gender_ = UserGender::Unknown;
  std::optional<bool> reportLocation_;
  std::map<std::string, double, std::less<>> openTimedEvents_;
};

}  // namespace platform::sdk
