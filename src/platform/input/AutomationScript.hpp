#pragma once
// The automation script of --script FILE: timed input events, one a line.
//   at <seconds> click <object name>          press and release the button on that object
//   at <s> key down|up <key>                  key names as Input.hpp lists them ("space", "a", "left shift")
//   at <s> pointer down|move|up <x> <y>       the primary pointer button, in window pixels
//   at <s> touch <id> began|moved|ended <x> <y>
//   at <s> quit
// Positions are window pixels from the window's bottom-left corner, y up, as Input reports them.
// "#" starts a comment (also inside an object name); blank lines are ignored. Seconds are real
// (unscaled) time since start-up. A bad line (an unknown key name included) is refused when the script
// is read, with its line number, and the whole script with it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.hpp"

namespace platform {

struct ScriptEvent {
  enum class Kind {
    Click,
    KeyDown,
    KeyUp,
    PointerDown,
    PointerMove,
    PointerUp,
    TouchBegan,
    TouchMoved,
    TouchEnded,
    Quit
  };
  double at = 0.0;
  Kind kind = Kind::Quit;
  std::string target;  // object name for Click, key name for keys
  int touchId = 0;
  float x = 0.0f, y = 0.0f;
  int line = 0;
};

class AutomationScript {
 public:
  static Result<AutomationScript> parse(std::string_view text);
  static Result<AutomationScript> load(const std::string& file);

  // Hands out, in order, the events due at `seconds` that were not yet handed out.
  std::vector<ScriptEvent> due(double seconds);
  bool finished() const { return next_ >= events_.size(); }
  const std::vector<ScriptEvent>& events() const { return events_; }

 private:
  std::vector<ScriptEvent> events_;
  std::size_t next_ = 0;
};

}  // namespace platform
