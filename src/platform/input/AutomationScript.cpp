/*
 * Turns the text of an automation script into a time-ordered list of events and hands them out as
 * time passes. load reads a file into memory and gives it to parse, which cuts the text into
 * lines, strips comments and has parseLine check each line that still holds a word. The first bad
 * line ends parsing with its error, so a script object exists only when the whole text was good.
 * Afterwards due moves a cursor through the sorted list, so an event is handed out once.
 */
#include "platform/input/AutomationScript.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/input/Input.hpp"

namespace platform {
namespace {

// Splits at spaces, tabs and carriage returns, so files with Windows line ends parse alike. The
// words are views into the line and stay valid only as long as its text does.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// The whole word must be used up, so "1.5s" is refused. from_chars also accepts "inf" and "nan",
// which the finite check turns away.
bool number(std::string_view text, double& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

bool integer(std::string_view text, int& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// Reads "<x> <y>" at w[i], w[i+1] with nothing after them.
bool point(const std::vector<std::string_view>& w, std::size_t i, ScriptEvent& e) {
  double x = 0, y = 0;
  // The exact word count refuses both a missing coordinate and trailing words.
  if (w.size() != i + 2 || !number(w[i], x) || !number(w[i + 1], y)) return false;
  e.x = static_cast<float>(x);
  e.y = static_cast<float>(y);
  return true;
}

Result<ScriptEvent> parseLine(std::string_view line, int number_) {
  const auto w = words(line);
  ScriptEvent e;
  e.line = number_;
  const std::string where = "Automation script line " + std::to_string(number_) + ": ";
  // The size test comes first because the tests after it read w[0] and w[1], and the verb below
  // reads w[2].
  if (w.size() < 3 || w[0] != "at" || !number(w[1], e.at) || e.at < 0)
    return Error{where + "expected \"at <seconds> <event>\""};
  const std::string_view verb = w[2];
  if (verb == "quit" && w.size() == 3) {
    e.kind = ScriptEvent::Kind::Quit;
    return e;
  }
  if (verb == "click" && w.size() >= 4) {
    // Object names may hold spaces ("New Folder"): the rest of the line is the name.
    e.kind = ScriptEvent::Kind::Click;
    // w[3] points into the line itself, so the pointer difference is the name's offset: 11 in "at
    // 2 click New Folder". Cutting from there keeps inner spacing as written, which joining the
    // words would lose.
    std::string_view name = line.substr(static_cast<std::size_t>(w[3].data() - line.data()));
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r'))
      name.remove_suffix(1);
    e.target = std::string(name);
    return e;
  }
  // The words from the fifth on are joined with one space each, so extra blanks between "left" and
  // "shift" do not matter.
  if (verb == "key" && w.size() >= 5 && (w[3] == "down" || w[3] == "up")) {
    e.kind = w[3] == "down" ? ScriptEvent::Kind::KeyDown : ScriptEvent::Kind::KeyUp;
    // Some key names are two words ("left shift", "page up").
    for (std::size_t i = 4; i < w.size(); ++i) e.target += (i > 4 ? " " : "") + std::string(w[i]);
    if (!Input::isKeyName(e.target)) return Error{where + "unknown key \"" + e.target + "\""};
    return e;
  }
  if (verb == "pointer" && w.size() >= 4) {
    if (w[3] == "down")
      e.kind = ScriptEvent::Kind::PointerDown;
    else if (w[3] == "move")
      e.kind = ScriptEvent::Kind::PointerMove;
    else if (w[3] == "up")
      e.kind = ScriptEvent::Kind::PointerUp;
    else
      return Error{where + "pointer needs down, move or up"};
    if (!point(w, 4, e)) return Error{where + "pointer needs <x> <y>"};
    return e;
  }
  if (verb == "touch" && w.size() >= 5) {
    if (!integer(w[3], e.touchId)) return Error{where + "touch needs an integer id"};
    if (w[4] == "began")
      e.kind = ScriptEvent::Kind::TouchBegan;
    else if (w[4] == "moved")
      e.kind = ScriptEvent::Kind::TouchMoved;
    else if (w[4] == "ended")
      e.kind = ScriptEvent::Kind::TouchEnded;
    else
      return Error{where + "touch needs began, moved or ended"};
    if (!point(w, 5, e)) return Error{where + "touch needs <x> <y>"};
    return e;
  }
  return Error{where + "unknown event \"" + std::string(verb) + "\""};
}

}  // namespace

Result<AutomationScript> AutomationScript::parse(std::string_view text) {
  AutomationScript script;
  int lineNumber = 0;
  std::size_t pos = 0;
  // The "<=" lets an empty text or the empty piece after a final newline run once as a blank line;
  // the break at the end of the text stops the loop.
  while (pos <= text.size()) {
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, end - pos);
    ++lineNumber;
    if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    if (!words(line).empty()) {
      auto event = parseLine(line, lineNumber);
      if (!event) return Error{event.error()};
      script.events_.push_back(*event);
    }
    if (end == text.size()) break;
    pos = end + 1;
  }
  // Events keep their written order among equal times.
  std::stable_sort(script.events_.begin(), script.events_.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.at < b.at; });
  return script;
}

Result<AutomationScript> AutomationScript::load(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{"Automation script not found: " + file};
  std::stringstream text;
  text << in.rdbuf();
  return parse(text.str());
}

// The cursor only moves forward, so a call with an earlier time returns nothing. The early stop at
// the first later event relies on the sort in parse.
std::vector<ScriptEvent> AutomationScript::due(double seconds) {
  std::vector<ScriptEvent> out;
  while (next_ < events_.size() && events_[next_].at <= seconds) out.push_back(events_[next_++]);
  return out;
}

}  // namespace platform
