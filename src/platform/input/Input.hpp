#pragma once
// The game's input: keys, pointer buttons and axes, touches, the tilt sensor, cursor lock and visibility,
// and the automation script of --script. One `Input` is a system of the world (add it before the UI
// system); scripts reach it with `Input::of(world())`.
//
// Frame model. Events (from SDL in a windowed run, from the automation script, or queued by tests) are
// gathered between frames and applied in order in `pollInput`, before the frame's logic, so every read
// during the frame sees the same state. "Down"/"Up" reads are true for the one frame in which the press
// or release was applied; a press and a release within the same frame read as both down and up.
//
// Coordinates. Pointer and touch positions are in window pixels (the drawable's pixels, as the renderer
// and ImGui count them; SDL's points on a high-DPI screen are converted) with the origin at the
// BOTTOM-LEFT corner and y growing upward; the same
// convention holds for the automation script's `pointer` and `touch` lines, for touch movement, and for
// the retained UI's canvas. Positive "Mouse Y" and positive touch movement in y mean "up". Only the
// immediate-mode GUI's rects (platform/ui/Gui.hpp) measure y downward from the top, as its scripts expect.
//
// UI consumption. Each press (pointer button or touch) is first offered to the world's PointerRouter (the
// UI system). When it lands on the UI, the press is consumed: until its release
//   - getMouseButton / getMouseButtonDown / getMouseButtonUp of that button report nothing,
//   - the axes "Mouse X" and "Mouse Y" read 0 while a consumed button is held,
//   - a consumed touch is left out of touchCount() / touch(i) / touches() (rawTouches() still has it).
// The pointer position, the scroll wheel and the keys are never consumed. pointerOverUi() says whether
// the pointer is over the UI now, whatever the buttons do.
//
// Main thread only. Reads cost a table lookup; pollInput costs O(events + touches), and a few flag
// checks in a frame without either after one without either.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/input/AutomationScript.hpp"
#include "platform/scene/World.hpp"

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended };
const char* touchPhaseName(TouchPhase phase);

struct Touch {
  int fingerId = 0;               // small integer, stable from Began to Ended
  glm::vec2 position{0.0f};       // window pixels, y up
  glm::vec2 deltaPosition{0.0f};  // movement since the last frame, pixels (0 in Began)
  TouchPhase phase = TouchPhase::Began;
  bool overUi = false;  // the touch began on the UI (consumed)
};

enum class CursorLockMode { None, Locked, Confined };

// A pointer press, move or release handed to the UI. pointerId is kMousePointer for the mouse, else the
// touch's fingerId; button is the mouse button (0 left, 1 right, 2 middle), 0 for touches.
struct PointerEvent {
  enum class Kind { Press, Move, Release };
  static constexpr int kMousePointer = -1;
  Kind kind = Kind::Move;
  int pointerId = kMousePointer;
  int button = 0;
  glm::vec2 position{0.0f};  // window pixels, y up
};

// The UI's side of pointer input, implemented by the UI system (found among the world's systems).
class PointerRouter {
 public:
  virtual ~PointerRouter() = default;
  // Start of a frame's input, before its events (the UI finishes clicks begun last frame here), with
  // the window's size in pixels as the input knows it then.
  virtual void beginInputFrame(World& world, glm::ivec2 screenSize) = 0;
  // Handles one event. For a press: true when it lands on the UI, which then owns it until its release.
  virtual bool pointerEvent(World& world, const PointerEvent& event) = 0;
  // Whether a press at this position would land on the UI (no state change).
  virtual bool isOverUi(World& world, glm::vec2 position) = 0;
  enum class ClickResult { Clicked, NotFound, NotInteractable };
  // Presses the button on the active object with this name now and releases it next frame.
  virtual ClickResult clickNamed(World& world, std::string_view objectName) = 0;
};

class Input : public WorldSystem {
 public:
  struct Options {
    // Poll SDL's event queue (keys, mouse, touch, wheel, quit, window size) and its accelerometer.
    // Needs SDL video initialised by the window's owner before the first frame.
    bool pollSdl = false;
    glm::ivec2 screenSize{1280, 720};  // window size in pixels until SDL reports one (headless: kept)
  };
  Input();
  explicit Input(Options options);
  ~Input() override;

  // The world's input, or a shared idle input that reads as nothing pressed when the world has none.
  static Input& of(const World& world);

  // ---- keys, by name: "a".."z", "0".."9", "space", "return", "escape", "tab", "backspace", "delete",
  // "up", "down", "left", "right", "left shift", "right shift", "left ctrl", "right ctrl", "left alt",
  // "right alt", "f1".."f12", "insert", "home", "end", "page up", "page down", "enter" (keypad), "-",
  // "=", "[", "]", ";", "'", ",", ".", "/", "\\", "`", "back" (a phone's or remote's Back key). An unknown
  // name writes one error line (once per name) and reads false.
  bool getKey(std::string_view name) const;
  bool getKeyDown(std::string_view name) const;
  bool getKeyUp(std::string_view name) const;
  bool anyKey() const;
  bool anyKeyDown() const;
  static bool isKeyName(std::string_view name);
  // The name of a key pressed in this frame (the first in the name table when several were), or empty.
  std::string_view firstKeyDown() const;

  // ---- the window went to the background in this frame: it lost the focus or was minimised, or the
  // app is being sent to the background (a phone). Every held key and button is released then, as at
  // any loss of focus.
  bool windowBackgrounded() const { return backgrounded_; }

  // ---- pointer buttons 0 left, 1 right, 2 middle (others read false); see UI consumption above.
  bool getMouseButton(int button) const;
  bool getMouseButtonDown(int button) const;
  bool getMouseButtonUp(int button) const;
  glm::vec2 mousePosition() const { return pointer_; }
  // The pointer is over the UI (retained UI, immediate-GUI button or open colour picker) now.
  // Worked out when first asked in a frame.
  bool pointerOverUi() const;

  // ---- axes: "Mouse X", "Mouse Y" (pointer movement this frame in pixels x 0.1, y up), "Mouse
  // ScrollWheel" (0.1 per notch, positive away from the user). Unknown names: one error line (once per
  // name) and 0.
  float getAxis(std::string_view name) const;

  // ---- touches (the game's view: touches that began on the UI are left out), in order of their start.
  int touchCount() const { return static_cast<int>(gameTouches_.size()); }
  // The touch at `index`; out of range: one error line and a default Touch.
  Touch touch(int index) const;
  const std::vector<Touch>& touches() const { return gameTouches_; }
  // Every touch, the UI's included.
  const std::vector<Touch>& rawTouches() const { return touches_; }
  // With multi-touch off only the first finger is tracked; further fingers are ignored until it ends.
  bool multiTouchEnabled() const { return multiTouch_; }
  void setMultiTouchEnabled(bool enabled) { multiTouch_ = enabled; }
  // Off by default: when on, the left pointer button also reads as touch 0 (desktop testing of touch
  // code; the UI sees only the pointer, and the touch is left out of touches() when the press went to
  // the UI). Pointer and touches are otherwise separate; SDL itself turns real touches into pointer
  // events, which move the pointer but reach the UI only once, as the touch.
  bool touchSimulation() const { return touchSimulation_; }
  void setTouchSimulation(bool enabled) { touchSimulation_ = enabled; }

  // ---- cursor: applied to the window in windowed runs, kept as state headless.
  CursorLockMode cursorLockMode() const { return lockMode_; }
  void setCursorLockMode(CursorLockMode mode) { lockMode_ = mode; }
  bool cursorVisible() const { return cursorVisible_; }
  void setCursorVisible(bool visible) { cursorVisible_ = visible; }

  // ---- tilt: the accelerometer in units of g along the device's axes (x right, y up, z out of the
  // screen toward the user); a device lying flat face up reads (0, 0, -1). Zero without a sensor.
  glm::vec3 acceleration() const;
  // Replaces the sensor's reading (tests, desktop); nullopt returns to the sensor.
  void simulateAcceleration(std::optional<glm::vec3> value) { simulatedAcceleration_ = value; }

  // ---- the window as the pointer sees it
  glm::ivec2 screenSize() const { return screen_; }
  void setScreenSize(glm::ivec2 size);

  // ---- automation
  // The script of --script; applied every frame in pollInput at the world's real time since start-up.
  void setScript(AutomationScript script);
  const AutomationScript* script() const { return script_ ? &*script_ : nullptr; }
  // Queues the script's events due at `realSeconds`; they take effect in order at the next pollInput
  // (pollInput itself calls this first for the script set with setScript).
  void applyScript(AutomationScript& script, double realSeconds);

  // ---- event feed, applied at the next pollInput (tests and the SDL poller use it)
  void queueKey(std::string_view name, bool down);
  void queuePointerMove(glm::vec2 position);
  void queuePointerButton(int button, bool down, glm::vec2 position);
  void queueWheel(float notches);
  void queueTouch(int fingerId, TouchPhase phase, glm::vec2 position);
  void queueClick(std::string name);
  void queueBackground();  // as if the window had lost the focus

  // Turns on SDL polling once the window exists (same as Options::pollSdl).
  void enableSdlEvents();
  // Called on F11 in windowed runs (the window's owner toggles full screen).
  void setFullscreenToggle(std::function<void()> toggle) { fullscreenToggle_ = std::move(toggle); }

  void pollInput(World& world) override;

 private:
  struct RawEvent;
  struct SdlState;
  struct TouchRecord;

  // The input step of a frame with something to apply: events, a poller, a script, or what the last
  // frame left to clear.
  void applyFrame(World& world, PointerRouter* router);
  void beginFrame(World& world);
  void pollSdl(World& world);
  void applyEvent(World& world, PointerRouter* router, const RawEvent& event);
  void applyPointerButton(World& world, PointerRouter* router, int button, bool down, glm::vec2 position,
                          bool routeToUi);
  void applyTouch(World& world, PointerRouter* router, int fingerId, TouchPhase phase, glm::vec2 position,
                  int line);
  void movePointer(World& world, PointerRouter* router, glm::vec2 position, bool routeToUi);
  void endFrame(World& world, PointerRouter* router);
  // What pointerOverUi() asks and what ImGui is fed, at the end of every input step.
  void refreshFrameAnswers(World& world, PointerRouter* router);
  void feedImGui() const;
  void releaseEverything(World& world, PointerRouter* router);
  int keyIndex(std::string_view name) const;  // -1 (with one error line per name) when unknown
  void setKey(int index, bool down);

  // What every frame reads, together: whether it has anything to apply, and what ImGui is fed.
  std::vector<RawEvent> queue_;
  std::unique_ptr<SdlState> sdl_;
  // The last frame applied no event and ended with no touch, so it left no press, release, motion or
  // touch phase for the next frame's start to clear: with nothing queued, nothing polled and no
  // script, a frame then only tells the UI and refreshes the per-frame answers.
  bool settled_ = true;
  bool hasScript_ = false;  // script_ holds one
  glm::ivec2 screen_;
  glm::vec2 pointer_{0.0f};
  float wheel_ = 0.0f;  // notches this frame
  static constexpr int kButtons = 3;
  bool held_[kButtons] = {};
  bool down_[kButtons] = {};

  Options options_;

  // keys, indexed like the name table
  std::vector<bool> keyHeld_, keyDown_, keyUp_;
  bool keyEdges_ = false;  // a key was marked down or up since the tables were last cleared
  bool backgrounded_ = false;
  mutable std::set<std::string, std::less<>> reportedNames_;

  // pointer
  glm::vec2 pointerMotion_{0.0f};  // this frame, pixels, y up
  bool up_[kButtons] = {};
  bool consumed_[kButtons] = {};      // the current (or last) press of this button went to the UI
  bool downConsumed_[kButtons] = {};  // this frame's press went to the UI
  bool upConsumed_[kButtons] = {};    // this frame's release ends a press that went to the UI
  World* overUiWorld_ = nullptr;      // what pointerOverUi() asks, set at the end of the input step
  PointerRouter* overUiRouter_ = nullptr;
  mutable std::optional<bool> pointerOverUi_;

  // touches
  std::vector<TouchRecord> touchRecords_;
  std::vector<Touch> touches_, gameTouches_;
  std::set<int> ignoredFingers_;  // extra fingers while multi-touch is off
  bool multiTouch_ = true;
  bool touchSimulation_ = false;

  CursorLockMode lockMode_ = CursorLockMode::None;
  bool cursorVisible_ = true;
  std::optional<glm::vec3> simulatedAcceleration_;
  glm::vec3 sensorAcceleration_{0.0f};

  std::optional<AutomationScript> script_;
  std::function<void()> fullscreenToggle_;
};

}  // namespace platform
