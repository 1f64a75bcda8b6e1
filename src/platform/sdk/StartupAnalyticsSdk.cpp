/*
 * Records a session start and then plain or timed events as JSON lines in the journal. Events are
 * refused until start has succeeded, and nothing here ends the session again. User details are
 * kept in fields and copied into each later event line, but not into the session line or the end
 * of a timed event. A timed event leaves its start time in a map under its name, and endTimedEvent
 * takes it out to work out the duration. All lines pass through write, which turns the journal's
 * outcome into a RecordStatus.
 */
#include "platform/sdk/StartupAnalyticsSdk.hpp"

#include <nlohmann/json.hpp>

#include "platform/core/Log.hpp"
#include "platform/scene/World.hpp"
#include "platform/sdk/Journal.hpp"

namespace platform::sdk {
namespace {

constexpr std::string_view kJournalFile = "analytics.jsonl";

std::string_view levelName(SdkLogLevel level) {
  switch (level) {
    case SdkLogLevel::Verbose:
      return "verbose";
    case SdkLogLevel::Debug:
      return "debug";
    case SdkLogLevel::Info:
      return "info";
    case SdkLogLevel::Warn:
      return "warn";
    case SdkLogLevel::Error:
      return "error";
  }
  return "warn";
}

std::string_view genderName(UserGender gender) {
  switch (gender) {
    case UserGender::Male:
      return "male";
    case UserGender::Female:
      return "female";
    case UserGender::Unknown:
      break;
  }
  return "unknown";
}

}  // namespace

std::string_view recordStatusName(RecordStatus status) {
  switch (status) {
    case RecordStatus::Recorded:
      return "Recorded";
    case RecordStatus::SessionNotStarted:
      return "SessionNotStarted";
    case RecordStatus::NotStored:
      return "NotStored";
  }
  return "Unknown";
}

int StartupAnalyticsSdk::agentVersion() {
  return 1;
}
std::string StartupAnalyticsSdk::releaseVersion() {
  return "1.0.0-offline";
}
StartupAnalyticsSdk::StartupAnalyticsSdk(World& world) : clock_([&world] { return world.time().time; }) {}

StartupAnalyticsSdk::StartupAnalyticsSdk(GameClock clock) : clock_(std::move(clock)) {}

std::string StartupAnalyticsSdk::sdkName() {
  return "Offline start-up analytics";
}

Result<void> StartupAnalyticsSdk::start(const StartupAnalyticsSettings& settings, std::string_view apiKey) {
  // This comes before the key test, so a repeated start succeeds even with an empty key.
  if (started_) return {};
  // Offline there is no account to check the key against; only its presence is required.
  if (apiKey.empty()) return Error{"Startup analytics not started: no API key configured"};
  settings_ = settings;
  // Set before the line is written, and the result of write is not used: a journal failure is
  // logged but the session still counts as started.
  started_ = true;
  const nlohmann::json line = {{"t", journalSeconds(clock_())},
                               {"sdk", "startup"},
                               {"session", "start"},
                               {"crash_reporting", settings_.crashReporting},
                               {"log_level", levelName(settings_.logLevel)}};
  write(line.dump(), "session start");
  // The configured level is a threshold in enum order: Verbose, Debug and Info let this message
  // through, Warn and Error do not.
  if (verbose(SdkLogLevel::Info))
    log::info(std::string("Startup analytics: session started, crash reporting ") +
              (settings_.crashReporting ? "on" : "off"));
  return {};
}

RecordStatus StartupAnalyticsSdk::logEvent(std::string_view name) {
  return logEvent(name, {}, false);
}

RecordStatus StartupAnalyticsSdk::logEvent(std::string_view name, const Params& params, bool timed) {
  if (!started_) return RecordStatus::SessionNotStarted;
  // Read once, so that the line's time stamp and the start time kept for a timed event come from
  // the same moment.
  const double now = clock_();
  nlohmann::json line = {{"t", journalSeconds(now)}, {"sdk", "startup"}, {"event", name}};
  if (!params.empty()) line["params"] = params;
  if (timed) line["timed"] = "begin";
  nlohmann::json user = nlohmann::json::object();
  if (age_) user["age"] = *age_;
  if (gender_ != UserGender::Unknown) user["gender"] = genderName(gender_);
  // Tests whether a value was set, not whether it is true: after setReportLocation(false) the line
  // carries "location":false.
  if (reportLocation_) user["location"] = *reportLocation_;
  if (!user.empty()) line["user"] = std::move(user);
  const RecordStatus status = write(line.dump(), name);
  // Only a begin that write reported as Recorded opens a timed event. Beginning the same name
  // again replaces the start time, so the duration then counts from the latest begin.
  if (status == RecordStatus::Recorded && timed) openTimedEvents_[std::string(name)] = now;
  return status;
}

RecordStatus StartupAnalyticsSdk::endTimedEvent(std::string_view name) {
  if (!started_) return RecordStatus::SessionNotStarted;
  const auto open = openTimedEvents_.find(name);
  if (open == openTimedEvents_.end()) return RecordStatus::Recorded;
  const double now = clock_();
  // The duration is taken from the unrounded times and rounded afterwards: begun at 2.0 and ended
  // at 5.25 gives 3.25.
  const nlohmann::json line = {{"t", journalSeconds(now)},
                               {"sdk", "startup"},
                               {"event", name},
                               {"timed", "end"},
                               {"duration", journalSeconds(now - open->second)}};
  // Erased once the line has been built, as the line needs the start time, and before the write.
  // If the write fails the event is closed all the same, and a second call finds nothing to end.
  openTimedEvents_.erase(open);
  return write(line.dump(), name);
}

RecordStatus StartupAnalyticsSdk::write(const std::string& jsonObject, std::string_view what) {
  auto appended = appendJournalLine(kJournalFile, jsonObject);
  if (!appended) {
    log::error("Startup analytics: " + std::string(what) + " not recorded: " + appended.error());
    return RecordStatus::NotStored;
  }
  if (verbose(SdkLogLevel::Verbose))
    log::info("Startup analytics: " + std::string(what) +
              (*appended == Appended::Written ? " recorded" : " not recorded, no data folder"));
  // A missing data folder also ends here, so callers see Recorded and timed events still open and
  // close without a journal.
  return RecordStatus::Recorded;
}

}  // namespace platform::sdk
