/*
 * Tests the text format that drives the game from a script, one timed event to a line. Two tables
 * go through parse: accepted lines are compared field by field, and refused ones by line number
 * and reason. Another test follows a parsed script through time, where due(now) hands over the
 * events whose time has come and finished() reports that none remain. The last covers load with a
 * missing file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/AutomationScript.hpp"

using namespace platform;
using Kind = ScriptEvent::Kind;

namespace {

// One accepted line with the event expected from it. Fields that a kind does not use are expected
// to be empty or zero, so a value leaking from another kind shows up.
struct GoodLine {
  const char* text;
  Kind kind;
  double at;
  const char* target;
  int touchId;
  float x, y;
};

struct BadLine {
  const char* text;
  const char* why;  // part of the refusal's text
};

}  // namespace

TEST(AutomationScript, ReadsEveryKindOfEvent) {
  const std::vector<GoodLine> lines = {
      {"at 0.5 click Play", Kind::Click, 0.5, "Play", 0, 0, 0},
      {"at 1 click Button Next Level", Kind::Click, 1.0, "Button Next Level", 0, 0, 0},  // names keep spaces
      {"at 1 click Play   # trailing comment", Kind::Click, 1.0, "Play", 0, 0, 0},
      {"at 2 key down space", Kind::KeyDown, 2.0, "space", 0, 0, 0},
      {"at 2 key up left shift", Kind::KeyUp, 2.0, "left shift", 0, 0, 0},
      {"at 2.25 pointer down 10 20.5", Kind::PointerDown, 2.25, "", 0, 10.0f, 20.5f},
      {"at 3 pointer move -4 7", Kind::PointerMove, 3.0, "", 0, -4.0f, 7.0f},
      {"at 3 pointer up 0 0", Kind::PointerUp, 3.0, "", 0, 0.0f, 0.0f},
      {"at 4 touch 2 began 100 200", Kind::TouchBegan, 4.0, "", 2, 100.0f, 200.0f},
      {"\tat 4 touch 2 moved 110 190\r", Kind::TouchMoved, 4.0, "", 2, 110.0f, 190.0f},
      {"at 4 touch 2 ended 110 190", Kind::TouchEnded, 4.0, "", 2, 110.0f, 190.0f},
      {"at 9 quit", Kind::Quit, 9.0, "", 0, 0, 0},
  };
  for (const GoodLine& g : lines) {
    SCOPED_TRACE(g.text);
    auto script = AutomationScript::parse(std::string("# header\n\n") + g.text + "\n");
    ASSERT_TRUE(script) << script.error();
    ASSERT_EQ(script->events().size(), 1u);
    const ScriptEvent& e = script->events()[0];
    EXPECT_EQ(e.kind, g.kind);
    EXPECT_DOUBLE_EQ(e.at, g.at);
    EXPECT_EQ(e.target, g.target);
    EXPECT_EQ(e.touchId, g.touchId);
    EXPECT_FLOAT_EQ(e.x, g.x);
    EXPECT_FLOAT_EQ(e.y, g.y);
    EXPECT_EQ(e.line, 3);
  }
}

TEST(AutomationScript, RefusesEveryKindOfBadLineWithItsNumber) {
  // The reason depends on how far a line gets. Without a finite, non-negative time and an event
  // after it, the general form is quoted. A known word with too few parts, or with extra ones
  // after quit, is an unknown event. Later checks name the part that is wrong, such as the key
  // name, the touch id or the coordinates.
  const std::vector<BadLine> lines = {
      {"click Play", "expected \"at <seconds> <event>\""},
      {"at", "expected \"at <seconds> <event>\""},
      {"at 1", "expected \"at <seconds> <event>\""},
      {"at -1 quit", "expected \"at <seconds> <event>\""},
      {"at soon quit", "expected \"at <seconds> <event>\""},
      {"at 1s quit", "expected \"at <seconds> <event>\""},
      {"at inf quit", "expected \"at <seconds> <event>\""},
      {"at nan quit", "expected \"at <seconds> <event>\""},
      {"at 1 quit now", "unknown event \"quit\""},
      {"at 1 jump", "unknown event \"jump\""},
      {"at 1 click", "unknown event \"click\""},
      {"at 1 key down", "unknown event \"key\""},
      {"at 1 key press a", "unknown event \"key\""},
      {"at 1 key down hyperspace", "unknown key \"hyperspace\""},
      {"at 1 pointer", "unknown event \"pointer\""},
      {"at 1 pointer drag 1 2", "pointer needs down, move or up"},
      {"at 1 pointer down 1", "pointer needs <x> <y>"},
      {"at 1 pointer down 1 2 3", "pointer needs <x> <y>"},
      {"at 1 pointer down one 2", "pointer needs <x> <y>"},
      {"at 1 touch 0", "unknown event \"touch\""},
      {"at 1 touch 0 began", "touch needs <x> <y>"},
      {"at 1 touch first began 1 2", "touch needs an integer id"},
      {"at 1 touch 1.5 began 1 2", "touch needs an integer id"},
      {"at 1 touch 0 lifted 1 2", "touch needs began, moved or ended"},
      {"at 1 touch 0 began 1", "touch needs <x> <y>"},
      {"at 1 touch 0 began 1 2 3", "touch needs <x> <y>"},
  };
  for (const BadLine& b : lines) {
    SCOPED_TRACE(b.text);
    // Good lines before it must not hide the bad one, and the whole script is refused.
    auto script =
        AutomationScript::parse(std::string("at 0 click Play\n# comment\n") + b.text + "\nat 5 quit\n");
    ASSERT_FALSE(script);
    // The prefix and the reason are searched for separately, so wording between or after them may
    // change without breaking the test.
    EXPECT_NE(script.error().find("Automation script line 3: "), std::string::npos) << script.error();
    EXPECT_NE(script.error().find(b.why), std::string::npos) << script.error();
  }
}

TEST(AutomationScript, HandsOutEventsInTimeOrderOnce) {
  // The key line comes first but has the later time, so the order must come from sorting. The last
  // line has no newline and must still be read.
  auto script = AutomationScript::parse("at 2 key down a\nat 1 click First\nat 1 click Second\nat 3 quit");
  ASSERT_TRUE(script) << script.error();
  EXPECT_TRUE(script->due(0.5).empty());
  // The limit is inclusive: events at exactly 1.0 are due at 1.0.
  const auto first = script->due(1.0);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].target, "First");  // equal times keep the written order
  EXPECT_EQ(first[1].target, "Second");
  EXPECT_TRUE(script->due(1.5).empty()) << "events are handed out once";
  // A large jump in time returns the events it passed together, still ordered: the key at 2, then
  // quit at 3.
  const auto rest = script->due(10.0);
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[0].kind, Kind::KeyDown);
  EXPECT_EQ(rest[1].kind, Kind::Quit);
  EXPECT_TRUE(script->finished());
}

TEST(AutomationScript, MissingFileIsRefused) {
  // A missing file gives an error with the path rather than an empty script, which would look like
  // a run that had nothing to do.
  auto script = AutomationScript::load("/nonexistent/automation.txt");
  ASSERT_FALSE(script);
  EXPECT_EQ(script.error(), "Automation script not found: /nonexistent/automation.txt");
}
