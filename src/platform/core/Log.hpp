#pragma once
// The game's log. Every line reads "[<seconds since start, 3 decimals>] <INFO|ERROR> <text>" and goes to
// every installed sink: standard error and <data-dir>/game.log in the program, a capture sink in tests.
// Control characters in the text are escaped (escapeControls) before any sink sees it, so a message is
// always exactly one line, whatever outside text it carries.
// The clock is the engine's real time since start-up (deterministic in headless runs). Main thread only,
// except where a caller documents otherwise; writes are serialised by a mutex so a background thread may
// log too.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::log {

enum class Level { Info, Error };

// The text with its control characters escaped: line feed, carriage return and tab as \n, \r, \t, the
// other ASCII controls and DEL as \xHH, the UTF-8 controls U+0080 to U+009F as \u00HH. Everything else
// (backslashes too) stays as it is.
std::string escapeControls(std::string_view text);

// Formats one line exactly as it is written (the text escaped), without the trailing newline.
std::string formatLine(double seconds, Level level, std::string_view text);

void info(std::string_view text);
void error(std::string_view text);
void write(Level level, std::string_view text);

// The clock that stamps lines. Default: seconds of the steady clock since the first log call.
void setClock(std::function<double()> clock);

// Sinks. Standard error is on by default; the program adds the data folder's file.
void setStderr(bool enabled);
// Opens (appending) the file sink; false and an error line on stderr if it cannot be opened.
bool openFile(const std::string& path);
void closeFile();

// Collects lines in memory while alive; used by tests to assert on exact log texts.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  struct Entry {
    Level level;
    std::string text;
  };
  const std::vector<Entry>& entries() const;
  // Number of lines whose text equals `text` exactly (any level when `level` is unset).
  int count(std::string_view text) const;
  int countErrors() const;
  bool contains(std::string_view fragment) const;
  void clear();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::log
