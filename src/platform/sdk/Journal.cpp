/*
 * Keeps the data folder's path and appends lines to files inside it, with one mutex guarding both.
 * The mutex is held from the folder test to the close, so lines from this process's threads cannot
 * mix and the folder cannot change during an append. No file stays open between calls.
 */
#include "platform/sdk/Journal.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <mutex>
#include <system_error>

namespace platform::sdk {
namespace {

struct State {
  std::mutex mutex;
  std::filesystem::path dataDir;
};

State& state() {
  static State s;
  return s;
}

std::string reason(int error) {
  return std::error_code(error, std::generic_category()).message();
}

}  // namespace

void setDataDir(std::filesystem::path dir) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.dataDir = std::move(dir);
}

std::optional<std::filesystem::path> dataDir() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (s.dataDir.empty()) return std::nullopt;
  // Returns a copy, which the caller can use after the lock is released.
  return s.dataDir;
}

double journalSeconds(double seconds) {
  // For example, 3.14159 becomes 3141.59, rounds to 3142 and returns as 3.142.
  return std::round(seconds * 1000.0) / 1000.0;
}

Result<Appended> appendJournalLine(std::string_view fileName, std::string_view jsonObject) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (s.dataDir.empty()) return Appended::NoDataDir;

  const std::filesystem::path file = s.dataDir / fileName;
  std::string line(jsonObject);
  line.push_back('\n');

  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return Error{file.string() + ": " + reason(errno)};

  // The size before writing is the point a partial line is cut back to.
  struct stat before {};
  const bool sized = ::fstat(fd, &before) == 0;
  std::size_t written = 0;
  int failure = 0;
  // write may accept fewer bytes than asked, so the loop continues from the first unwritten byte;
  // an interrupted call is simply repeated.
  while (written < line.size()) {
    const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      failure = errno;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  // A reader must never see half a line: take a partial line back off the end.
  if (failure != 0 && written > 0 && sized) {
    if (::ftruncate(fd, before.st_size) != 0) failure = errno;
  }
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure != 0) return Error{file.string() + ": " + reason(failure)};
  return Appended::Written;
}

}  // namespace platform::sdk
