/*
 * Builds each log line once and hands it to the sinks and live captures under one mutex. A message
 * is escaped first, then stamped by the current clock, then written to standard error, the file
 * and the captures in turn. All shared state sits in a single object made on first use, so logging
 * works before any set-up call. The spdlog sinks are the single-threaded kind and rely on that
 * mutex.
 */
#include "platform/core/Log.hpp"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>

namespace platform::log {
namespace {

using SteadyClock = std::chrono::steady_clock;

struct CaptureBuffer {
  std::vector<Capture::Entry> entries;
};

struct State {
  std::mutex mutex;
  std::function<double()> clock;
  SteadyClock::time_point origin = SteadyClock::now();
  bool toStderr = true;
  std::shared_ptr<spdlog::sinks::stderr_sink_st> stderrSink =
      std::make_shared<spdlog::sinks::stderr_sink_st>();
  std::shared_ptr<spdlog::sinks::basic_file_sink_st> fileSink;
  std::vector<CaptureBuffer*> captures;

  // The line arrives with its stamp and level already in it, so the sink prints the bare text.
  State() { stderrSink->set_pattern("%v"); }
};

State& state() {
  static State s;
  return s;
}

// Call with the mutex held. An installed clock therefore must not log, as that would lock the same
// mutex again.
double now(State& s) {
  if (s.clock) return s.clock();
  return std::chrono::duration<double>(SteadyClock::now() - s.origin).count();
}

void emit(spdlog::sinks::sink& sink, const std::string& line) {
  // The sink is fed directly, without a logger; the level given here does not show, because the
  // line carries its own.
  spdlog::details::log_msg msg(spdlog::string_view_t{}, spdlog::level::info, line);
  sink.log(msg);
}

}  // namespace

std::string escapeControls(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, so that bytes from 0x80 up do not turn negative and pass for controls below 0x20.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      // Two hex digits, high half first: the escape byte 0x1B becomes \x1b.
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // The second set of control characters, in its UTF-8 form: some terminals act on them too.
      const auto d = static_cast<unsigned char>(text[++i]);
      out += "\\u00";
      out += kHex[d >> 4];
      out += kHex[d & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string formatLine(double seconds, Level level, std::string_view text) {
  char stamp[48];
  // 3.14159 seconds at Info gives "[3.142] INFO ". snprintf cuts a longer stamp to fit the buffer.
  std::snprintf(stamp, sizeof stamp, "[%.3f] %s ", seconds, level == Level::Info ? "INFO" : "ERROR");
  std::string line(stamp);
  line.append(escapeControls(text));
  return line;
}

void write(Level level, std::string_view rawText) {
  // Texts from outside (remote documents, configuration values, addresses) reach the log: escaped here,
  // once, every message stays one line and none can pass for a line of its own.
  const std::string text = escapeControls(rawText);
  State& s = state();
  std::lock_guard lock(s.mutex);
  // Only the prefix is formatted here, because the captures need the escaped text without it. The
  // time is taken under the lock, so stamps follow the order of writing.
  std::string line = formatLine(now(s), level, "");
  line += text;
  if (s.toStderr) emit(*s.stderrSink, line);
  if (s.fileSink) {
    emit(*s.fileSink, line);
    // Flushed after every line, so the file does not lag behind if the program ends abruptly.
    s.fileSink->flush();
  }
  for (CaptureBuffer* c : s.captures) c->entries.push_back({level, text});
}

void info(std::string_view text) {
  write(Level::Info, text);
}
void error(std::string_view text) {
  write(Level::Error, text);
}

void setClock(std::function<double()> clock) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  // An empty function brings back the steady clock, which still counts from its first origin.
  s.clock = std::move(clock);
}

void setStderr(bool enabled) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.toStderr = enabled;
}

bool openFile(const std::string& path) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  try {
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_st>(path, false);
    sink->set_pattern("%v");
    // Replaced only once the new file is open; on failure an earlier file sink stays in use.
    s.fileSink = std::move(sink);
    return true;
  } catch (const spdlog::spdlog_ex& e) {
    // Written directly, since error() would lock the mutex already held here. It reaches standard
    // error even when that is switched off, and no capture sees it.
    emit(*s.stderrSink, formatLine(now(s), Level::Error, std::string("Log file not opened: ") + e.what()));
    return false;
  }
}

void closeFile() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.fileSink.reset();
}

struct Capture::Impl {
  CaptureBuffer buffer;
};

Capture::Capture() : impl_(std::make_unique<Impl>()) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  // The log keeps a bare pointer to this buffer; it lives on the heap behind impl_ and is taken
  // off the list before it is freed.
  s.captures.push_back(&impl_->buffer);
}

Capture::~Capture() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  std::erase(s.captures, &impl_->buffer);
}

// Reads without the mutex, so no other thread may be logging while the entries are in use.
const std::vector<Capture::Entry>& Capture::entries() const {
  return impl_->buffer.entries;
}

// Compares with the escaped text: a logged line feed is matched by a backslash and an n.
int Capture::count(std::string_view text) const {
  return static_cast<int>(std::ranges::count_if(entries(), [&](const Entry& e) { return e.text == text; }));
}

int Capture::countErrors() const {
  return static_cast<int>(
      std::ranges::count_if(entries(), [](const Entry& e) { return e.level == Level::Error; }));
}

bool Capture::contains(std::string_view fragment) const {
  return std::ranges::any_of(entries(),
                             [&](const Entry& e) { return e.text.find(fragment) != std::string::npos; });
}

void Capture::clear() {
  impl_->buffer.entries.clear();
}

}  // namespace platform::log
