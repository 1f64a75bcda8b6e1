#pragma once
// The event analytics SDK, offline. The game sends it bare event names; it records each one as a JSON
// line in <data-dir>/analytics.jsonl with the game time (see Journal.hpp):
//   {"t":3.2,"sdk":"events","event":"LevelCompleted1"}
// An event name is 1 to 40 ASCII letters, digits and underscores and starts with a letter; any other
// name is refused with an error text and not recorded (which is why the game turns spaces into "_").
//
// At start-up the game asks it to check and, where it can, repair what it depends on: a usable data
// folder (a missing one is created). The answer arrives on the SDK's own worker thread, so the answer
// callback must not touch scene objects; events are recorded whatever the answer was.
//
// One per world (world.service<EventAnalyticsSdk>()); logEvent on the main thread. Destroying the SDK
// waits for a running check.
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/core/Result.hpp"
#include "platform/sdk/Journal.hpp"

namespace platform {
class World;
}

namespace platform::sdk {

enum class DependencyStatus {
  Available,
  UnavailableMissing,     // no data folder was given
  UnavailablePermission,  // the data folder cannot be created or written
};
std::string_view dependencyStatusName(DependencyStatus status);

class EventAnalyticsSdk {
 public:
  static constexpr std::string_view kJournalFile = "analytics.jsonl";

  // Stamps its lines with the world's scaled time (world.service<EventAnalyticsSdk>()), or with the
  // given clock.
  explicit EventAnalyticsSdk(World& world);
  explicit EventAnalyticsSdk(GameClock clock);
  ~EventAnalyticsSdk();
  EventAnalyticsSdk(const EventAnalyticsSdk&) = delete;
  EventAnalyticsSdk& operator=(const EventAnalyticsSdk&) = delete;

  static bool isValidEventName(std::string_view name);

  // Records one event without parameters. An error text when the name is refused or the line cannot
  // be written. Without a data folder nothing is recorded (one information line says so, once).
  Result<void> logEvent(std::string_view name);

  // Starts the check on the worker thread (after any check still running) and returns at once;
  // `onAnswer` runs on the worker thread with the result.
  using DependencyAnswer = std::function<void(DependencyStatus)>;
  void checkAndFixDependencies(DependencyAnswer onAnswer);
  // Blocks until a started check has answered (program shutdown, tests).
  void waitForDependencyCheck();

 private:
  GameClock clock_;
  std::mutex workerMutex_;
  std::thread worker_;
  bool toldNoDataDir_ = false;
};

}  // namespace platform::sdk
