/*
 * Checks an event name, stamps it with the game time and passes it as one JSON line to the
 * journal; separately, it tests on a worker thread whether the data folder can be used. The two
 * paths do not depend on each other: logEvent never looks at the status the check found. At most
 * one worker exists at a time, and it is joined before another replaces it and again on
 * destruction.
 */
#include "platform/sdk/EventAnalyticsSdk.hpp"

#include <unistd.h>

#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/core/Log.hpp"
#include "platform/scene/World.hpp"
#include "platform/sdk/Journal.hpp"

namespace platform::sdk {
namespace {

constexpr std::size_t kMaxEventName = 40;

bool isAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

// The outcome of create_directories is not looked at, since is_directory decides: an existing
// folder passes, while a plain file at that path gives UnavailablePermission.
DependencyStatus checkDataDir(const std::optional<std::filesystem::path>& dir) {
  if (!dir) return DependencyStatus::UnavailableMissing;
  std::error_code ec;
  std::filesystem::create_directories(*dir, ec);
  if (!std::filesystem::is_directory(*dir, ec)) return DependencyStatus::UnavailablePermission;
  // Creating a file in a folder takes search permission as well as write permission, hence both
  // bits.
  if (::access(dir->c_str(), W_OK | X_OK) != 0) return DependencyStatus::UnavailablePermission;
  return DependencyStatus::Available;
}

}  // namespace

std::string_view dependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableMissing:
      return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
      return "UnavailablePermission";
  }
  return "Unknown";
}

// The clock keeps a reference to the world, so the world must still exist whenever an event is
// logged.
EventAnalyticsSdk::EventAnalyticsSdk(World& world) : clock_([&world] { return world.time().time; }) {}

EventAnalyticsSdk::EventAnalyticsSdk(GameClock clock) : clock_(std::move(clock)) {}

EventAnalyticsSdk::~EventAnalyticsSdk() {
  waitForDependencyCheck();
}

bool EventAnalyticsSdk::isValidEventName(std::string_view name) {
  // The empty test has to come first, because front() on an empty view is undefined.
  if (name.empty() || name.size() > kMaxEventName || !isAsciiLetter(name.front())) return false;
  for (const char c : name)
    if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '_') return false;
  return true;
}

Result<void> EventAnalyticsSdk::logEvent(std::string_view name) {
  if (!isValidEventName(name))
    return Error{"event name \"" + std::string(name) + "\" refused: use 1 to 40 letters, digits and _"};
  const nlohmann::json line = {{"t", journalSeconds(clock_())}, {"sdk", "events"}, {"event", name}};
  auto appended = appendJournalLine(kJournalFile, line.dump());
  if (!appended) return Error{"event " + std::string(name) + " not recorded: " + appended.error()};
  // A missing folder still counts as success for the caller; the flag limits the notice to one per
  // SDK object.
  if (*appended == Appended::NoDataDir && !toldNoDataDir_) {
    toldNoDataDir_ = true;
    log::info("Analytics events are not recorded: no data folder was given");
  }
  return {};
}

void EventAnalyticsSdk::checkAndFixDependencies(DependencyAnswer onAnswer) {
  // The folder is read here, on the caller's thread, so the worker works on its own copy.
  auto dir = dataDir();
  auto work = [dir = std::move(dir), answer = std::move(onAnswer)] {
    const DependencyStatus status = checkDataDir(dir);
    if (!answer) return;
    // An exception must not leave this thread: it would end the program.
    try {
      answer(status);
    } catch (const std::exception& e) {
      log::error(std::string("Analytics dependency answer failed: ") + e.what());
    } catch (...) {
      log::error("Analytics dependency answer failed: unknown exception");
    }
  };
#ifdef __EMSCRIPTEN__
  // No threads on the web: the check is a look at one folder, done here.
  work();
#else
  std::lock_guard lock(workerMutex_);
  // Assigning to a thread that is still joinable would end the program, so the previous worker is
  // joined first. The answer callback must not call this method or waitForDependencyCheck, as a
  // thread cannot join itself.
  if (worker_.joinable()) worker_.join();
  worker_ = std::thread(std::move(work));
#endif
}

void EventAnalyticsSdk::waitForDependencyCheck() {
  std::lock_guard lock(workerMutex_);
  if (worker_.joinable()) worker_.join();
}

}  // namespace platform::sdk
