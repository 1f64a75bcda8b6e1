/*
 * Collects keys, pointer, wheel, touches, named clicks and quit requests from SDL, the automation
 * script and the queue functions, and turns them into per-frame answers for the game. The sources
 * add RawEvents to one queue; pollInput clears the last frame's edges, applies the queue in order
 * and then builds the touch lists. Presses are offered to the PointerRouter first, and those it
 * takes are marked consumed so that the game's reads leave them out. Held state lasts across
 * frames, while down, up, motion and wheel values last for one.
 */
#include "platform/input/Input.hpp"

#include <SDL.h>
#include <imgui.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "platform/core/Log.hpp"
#include "platform/input/KeyNames.hpp"

namespace platform {
namespace {

std::string scriptWhere(int line) {
  return line > 0 ? "Automation script line " + std::to_string(line) + ": " : std::string("Input: ");
}

// Scales pixels and wheel notches alike: 25 pixels of motion read as 2.5 and one notch as 0.1.
constexpr float kAxisScale = 0.1f;

}  // namespace

const char* touchPhaseName(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began:
      return "began";
    case TouchPhase::Moved:
      return "moved";
    case TouchPhase::Stationary:
      return "stationary";
    case TouchPhase::Ended:
      return "ended";
  }
  return "?";
}

// One struct serves all kinds of event, and the kind decides which fields count. Line is set only
// for events from a script and serves error messages.
struct Input::RawEvent {
  enum class Kind { Key, PointerMove, PointerButton, Wheel, Touch, Click, Quit, Background };
  Kind kind = Kind::Quit;
  int key = -1;
  bool down = false;
  int button = 0;
  glm::vec2 position{0.0f};
  std::optional<glm::vec2> motion;  // SDL's own motion (relative mode); else position - last position
  bool fromTouch = false;           // SDL's pointer events made from a touch: not routed to the UI twice
  float amount = 0.0f;
  int finger = 0;
  TouchPhase phase = TouchPhase::Began;
  std::string name;
  int line = 0;
};

// Carries a touch from frame to frame; endFrame copies the inner Touch into the lists that callers
// read.
struct Input::TouchRecord {
  Touch touch;
  bool endPending = false;  // began and ended in one frame: Began now, Ended next frame
  glm::vec2 endPosition{0.0f};
};

#ifdef __EMSCRIPTEN__
// Gravity in units of g along the screen's axes (x right, y up, z out of the screen), as an accelerometer
// reads it, from the browser's device orientation (beta: front-back tilt, gamma: left-right tilt, both in
// degrees) and the screen's rotation from the device's natural orientation (degrees counter-clockwise).
glm::vec3 gravityFromOrientation(double beta, double gamma, double screenAngle) {
  constexpr double kRadians = 3.14159265358979323846 / 180.0;
  const double b = beta * kRadians, g = gamma * kRadians, a = screenAngle * kRadians;
  // Flat on a table both angles are 0 and the result is (0, 0, -1). Held upright, beta is 90 and y
  // becomes -1.
  const double x = std::cos(b) * std::sin(g), y = -std::sin(b), z = -std::cos(b) * std::cos(g);
  // Turns the device's x and y into the screen's. With the screen at 90 degrees, gravity along the
  // device's (-1, 0) becomes (0, -1), which is down on the screen.
  return {static_cast<float>(x * std::cos(a) - y * std::sin(a)),
          static_cast<float>(x * std::sin(a) + y * std::cos(a)), static_cast<float>(z)};
}
#endif

// Holds what belongs to SDL and the browser, and exists only once SDL events are enabled. Its
// presence also makes pollInput run the full frame every time.
struct Input::SdlState {
  SDL_Sensor* accelerometer = nullptr;
  // The web's tilt: the browser's device-orientation events (the page asks for the permission where the
  // browser wants a tap first). Empty until the first event.
  std::optional<glm::vec3> orientationGravity;
  std::map<SDL_FingerID, int> fingers;  // SDL's finger ids to the game's small ones
  // Both start empty, which compares unequal to every setting, so the first endFrame always
  // applies the lock mode and the cursor's visibility.
  std::optional<CursorLockMode> appliedLock;
  std::optional<bool> appliedVisible;

  // Opens the first accelerometer that SDL can open. When the sensor subsystem does not start or
  // none is found, the pointer stays null and pollSdl skips the sensor.
  SdlState() {
#ifdef __EMSCRIPTEN__
    emscripten_set_deviceorientation_callback(this, true, &SdlState::onOrientation);
#endif
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return;
    for (int i = 0; i < SDL_NumSensors(); ++i) {
      if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
      accelerometer = SDL_SensorOpen(i);
      if (accelerometer) {
        log::info(std::string("Accelerometer: ") +
                  (SDL_SensorGetName(accelerometer) ? SDL_SensorGetName(accelerometer) : "found"));
        break;
      }
    }
  }
  ~SdlState() {
#ifdef __EMSCRIPTEN__
    // The browser's callback holds a pointer to this object, so it must be removed before the
    // object goes.
    emscripten_set_deviceorientation_callback(nullptr, true, nullptr);
#endif
    // SDL_Quit by the window's owner closes sensors itself; closing again would touch freed memory.
    if (SDL_WasInit(SDL_INIT_SENSOR) == 0) return;
    if (accelerometer) SDL_SensorClose(accelerometer);
    SDL_QuitSubSystem(SDL_INIT_SENSOR);
  }
  // A copy would close the same sensor twice, and the callback would still point at the first
  // object.
  SdlState(const SdlState&) = delete;
  SdlState& operator=(const SdlState&) = delete;

#ifdef __EMSCRIPTEN__
  static EM_BOOL onOrientation(int, const EmscriptenDeviceOrientationEvent* event, void* user) {
    // An event without angles (a desktop browser's empty one) says nothing about tilt.
    if (std::isnan(event->beta) || std::isnan(event->gamma)) return EM_FALSE;
    // Takes the angle from screen.orientation, then from window.orientation, and 0 when neither
    // gives one.
    const double screenAngle = EM_ASM_DOUBLE(
        { return (screen.orientation && screen.orientation.angle) || window.orientation || 0; });
    static_cast<SdlState*>(user)->orientationGravity =
        gravityFromOrientation(event->beta, event->gamma, screenAngle);
    return EM_FALSE;
  }
#endif

  // Gives a new finger the smallest number not in use: with 0 and 1 down, lifting 0 makes the next
  // finger 0 again. Without create an unknown finger yields -1, and the caller drops the event.
  int fingerFor(SDL_FingerID id, bool create) {
    if (auto it = fingers.find(id); it != fingers.end()) return it->second;
    if (!create) return -1;
    int small = 0;
    while (std::ranges::any_of(fingers, [&](const auto& f) { return f.second == small; })) ++small;
    fingers[id] = small;
    return small;
  }
};

Input::Input() : Input(Options{}) {}

// The three tables are as long as the key name list, so one index means the same key in all of
// them and in firstKeyDown.
Input::Input(Options options) : screen_(options.screenSize), options_(options) {
  const std::size_t keys = keyNames().size();
  keyHeld_.assign(keys, false);
  keyDown_.assign(keys, false);
  keyUp_.assign(keys, false);
  if (options_.pollSdl) enableSdlEvents();
}

Input::~Input() = default;

Input& Input::of(const World& world) {
  if (Input* input = world.system<Input>()) return *input;
  // Never polled, so it stays idle: every read reports nothing.
  static Input idle;
  return idle;
}

// ---------------------------------------------------------------- reads

bool Input::isKeyName(std::string_view name) {
  return findKey(name) >= 0;
}

// Reports an unknown name once and not in every frame that asks for it. The set of reported names
// is shared with getAxis, and the result is -1 each time.
int Input::keyIndex(std::string_view name) const {
  const int index = findKey(name);
  if (index < 0 && reportedNames_.insert(std::string(name)).second)
    log::error("Unknown key name: " + std::string(name));
  return index;
}

bool Input::getKey(std::string_view name) const {
  const int i = keyIndex(name);
  return i >= 0 && keyHeld_[static_cast<std::size_t>(i)];
}
bool Input::getKeyDown(std::string_view name) const {
  const int i = keyIndex(name);
  return i >= 0 && keyDown_[static_cast<std::size_t>(i)];
}
bool Input::getKeyUp(std::string_view name) const {
  const int i = keyIndex(name);
  return i >= 0 && keyUp_[static_cast<std::size_t>(i)];
}
// Buttons are asked through getMouseButton, so a press that the UI took does not count.
bool Input::anyKey() const {
  return std::ranges::any_of(keyHeld_, [](bool b) { return b; }) || getMouseButton(0) || getMouseButton(1) ||
         getMouseButton(2);
}
std::string_view Input::firstKeyDown() const {
  const auto& table = keyNames();
  // When several keys go down in one frame, the first in table order wins, not the first pressed.
  for (std::size_t i = 0; i < keyDown_.size() && i < table.size(); ++i)
    if (keyDown_[i]) return table[i].name;
  return {};
}

// Asks for the same release of everything that a lost window focus causes; it takes effect when
// the next frame applies the queue.
void Input::queueBackground() {
  RawEvent e;
  e.kind = RawEvent::Kind::Background;
  queue_.push_back(std::move(e));
}

bool Input::anyKeyDown() const {
  return std::ranges::any_of(keyDown_, [](bool b) { return b; }) || getMouseButtonDown(0) ||
         getMouseButtonDown(1) || getMouseButtonDown(2);
}

// A press that the UI took stays hidden from the game until the button is released, even when the
// pointer leaves the UI meanwhile.
bool Input::getMouseButton(int button) const {
  if (button < 0 || button >= kButtons) return false;
  return held_[button] && !consumed_[button];
}
bool Input::getMouseButtonDown(int button) const {
  if (button < 0 || button >= kButtons) return false;
  return down_[button] && !downConsumed_[button];
}
bool Input::getMouseButtonUp(int button) const {
  if (button < 0 || button >= kButtons) return false;
  return up_[button] && !upConsumed_[button];
}

float Input::getAxis(std::string_view name) const {
  if (name == "Mouse X" || name == "Mouse Y") {
    // A drag that began on the UI moves the UI, not the game's view.
    for (int b = 0; b < kButtons; ++b)
      if ((held_[b] && consumed_[b]) || (up_[b] && upConsumed_[b])) return 0.0f;
    // The loop above also looks at buttons released in this frame, whose held flag is already
    // false, so the last motion of a UI drag stays hidden too.
    return (name == "Mouse X" ? pointerMotion_.x : pointerMotion_.y) * kAxisScale;
  }
  if (name == "Mouse ScrollWheel") return wheel_ * kAxisScale;
  if (reportedNames_.insert(std::string(name)).second) log::error("Unknown input axis: " + std::string(name));
  return 0.0f;
}

Touch Input::touch(int index) const {
  if (index < 0 || index >= touchCount()) {
    log::error("Touch index out of range: " + std::to_string(index));
    return {};
  }
  // Indexes the touches that did not begin on the UI. An index is a place in this frame's list and
  // may mean another finger in the next; fingerId is what stays with a finger.
  return gameTouches_[static_cast<std::size_t>(index)];
}

glm::vec3 Input::acceleration() const {
  // A simulated value wins over the sensor for as long as it is set.
  if (simulatedAcceleration_) return *simulatedAcceleration_;
  return sensorAcceleration_;
}

void Input::setScreenSize(glm::ivec2 size) {
  // A size with a zero or negative side is ignored, so the last usable size stays in force for the
  // coordinate conversions.
  if (size.x > 0 && size.y > 0) screen_ = size;
}

// ---------------------------------------------------------------- event feed

void Input::queueKey(std::string_view name, bool down) {
  // The name is resolved when the event is queued, so an unknown one is logged here and never
  // enters the queue.
  const int index = keyIndex(name);
  if (index < 0) return;
  RawEvent e;
  e.kind = RawEvent::Kind::Key;
  e.key = index;
  e.down = down;
  queue_.push_back(std::move(e));
}

void Input::queuePointerMove(glm::vec2 position) {
  RawEvent e;
  e.kind = RawEvent::Kind::PointerMove;
  e.position = position;
  queue_.push_back(std::move(e));
}

void Input::queuePointerButton(int button, bool down, glm::vec2 position) {
  RawEvent e;
  e.kind = RawEvent::Kind::PointerButton;
  e.button = button;
  e.down = down;
  e.position = position;
  queue_.push_back(std::move(e));
}

void Input::queueWheel(float notches) {
  RawEvent e;
  e.kind = RawEvent::Kind::Wheel;
  e.amount = notches;
  queue_.push_back(std::move(e));
}

void Input::queueTouch(int fingerId, TouchPhase phase, glm::vec2 position) {
  RawEvent e;
  e.kind = RawEvent::Kind::Touch;
  e.finger = fingerId;
  e.phase = phase;
  e.position = position;
  queue_.push_back(std::move(e));
}

void Input::queueClick(std::string name) {
  RawEvent e;
  e.kind = RawEvent::Kind::Click;
  e.name = std::move(name);
  queue_.push_back(std::move(e));
}

void Input::setScript(AutomationScript script) {
  script_ = std::move(script);
  // This flag keeps pollInput on the full path, where applyScript looks for due events even when
  // nothing else happens.
  hasScript_ = true;
}

void Input::applyScript(AutomationScript& script, double realSeconds) {
  // Hands over everything due by now, so after a slow frame several events land in the same one,
  // in script order. They join the queue behind what SDL reported.
  for (const ScriptEvent& s : script.due(realSeconds)) {
    RawEvent e;
    e.line = s.line;
    e.position = {s.x, s.y};
    switch (s.kind) {
      case ScriptEvent::Kind::Click:
        e.kind = RawEvent::Kind::Click;
        e.name = s.target;
        break;
      case ScriptEvent::Kind::KeyDown:
      case ScriptEvent::Kind::KeyUp:
        e.kind = RawEvent::Kind::Key;
        e.key = findKey(s.target);
        e.down = s.kind == ScriptEvent::Kind::KeyDown;
        if (e.key < 0) {
          log::error(scriptWhere(s.line) + "unknown key \"" + s.target + "\"");
          // Skips the push below, so a key without an index never reaches the queue.
          continue;
        }
        break;
      case ScriptEvent::Kind::PointerMove:
        e.kind = RawEvent::Kind::PointerMove;
        break;
      case ScriptEvent::Kind::PointerDown:
      case ScriptEvent::Kind::PointerUp:
        e.kind = RawEvent::Kind::PointerButton;
        e.button = 0;
        e.down = s.kind == ScriptEvent::Kind::PointerDown;
        break;
      case ScriptEvent::Kind::TouchBegan:
      case ScriptEvent::Kind::TouchMoved:
      case ScriptEvent::Kind::TouchEnded:
        e.kind = RawEvent::Kind::Touch;
        e.finger = s.touchId;
        e.phase = s.kind == ScriptEvent::Kind::TouchBegan   ? TouchPhase::Began
                  : s.kind == ScriptEvent::Kind::TouchMoved ? TouchPhase::Moved
                                                            : TouchPhase::Ended;
        break;
      case ScriptEvent::Kind::Quit:
        e.kind = RawEvent::Kind::Quit;
        break;
    }
    queue_.push_back(std::move(e));
  }
}

void Input::enableSdlEvents() {
  // A second call keeps the existing state, with its open sensor and finger numbers.
  if (!sdl_) sdl_ = std::make_unique<SdlState>();
}

// ---------------------------------------------------------------- the frame

void Input::pollInput(World& world) {
  auto* router = world.system<PointerRouter>();
  // The short path is taken only when the last frame applied no event and left no touch. A key
  // pressed in frame 1 leaves settled_ false, frame 2 clears the edge and settles, and frame 3 may
  // take the short path.
  if (!settled_ || !queue_.empty() || sdl_ || hasScript_) {
    applyFrame(world, router);
    return;
  }
  // beginFrame would clear what is clear already and endFrame would copy no touch.
  if (router) router->beginInputFrame(world, screen_);
  refreshFrameAnswers(world, router);
}

// The order matters: old edges are cleared first, SDL and the script then fill the queue, the
// events are applied, and only then are the touch lists built from the result.
void Input::applyFrame(World& world, PointerRouter* router) {
  beginFrame(world);
  if (router) router->beginInputFrame(world, screen_);
  if (sdl_) pollSdl(world);
  if (script_) applyScript(*script_, world.time().realtimeSinceStartup);
  // A listener run by one of these events may queue more; those wait for the next frame.
  auto events = std::move(queue_);
  // A moved-from vector has no guaranteed content; clearing it makes sure that later events start
  // from an empty queue.
  queue_.clear();
  for (const RawEvent& e : events) applyEvent(world, router, e);
  endFrame(world, router);
  // A frame with events leaves edges or motion that the next frame must clear, and a live touch
  // must have its phase moved on, so both call for another full frame.
  settled_ = events.empty() && touchRecords_.empty();
}

void Input::beginFrame(World&) {
  // Most frames change no key: the tables are cleared only after a frame that marked one.
  if (keyEdges_) {
    std::fill(keyDown_.begin(), keyDown_.end(), false);
    std::fill(keyUp_.begin(), keyUp_.end(), false);
    keyEdges_ = false;
  }
  // held_ and consumed_ are left out because they describe a press that may last many frames.
  for (int b = 0; b < kButtons; ++b) down_[b] = up_[b] = downConsumed_[b] = upConsumed_[b] = false;
  backgrounded_ = false;
  pointerMotion_ = {0.0f, 0.0f};
  wheel_ = 0.0f;

  // Touches that ended have been visible for one frame and go now. This must come before the loop,
  // which turns pending ends into Ended; those still need their own frame.
  std::erase_if(touchRecords_, [](const TouchRecord& r) { return r.touch.phase == TouchPhase::Ended; });
  for (TouchRecord& r : touchRecords_) {
    r.touch.deltaPosition = {0.0f, 0.0f};
    if (r.endPending) {
      r.endPending = false;
      // The step is taken before the position is replaced. A tap that began at (10, 10) and ended
      // at (14, 10) shows its start in one frame and a delta of (4, 0) in the next.
      r.touch.deltaPosition = r.endPosition - r.touch.position;
      r.touch.position = r.endPosition;
      r.touch.phase = TouchPhase::Ended;
    } else {
      r.touch.phase = TouchPhase::Stationary;
    }
  }
}

void Input::applyEvent(World& world, PointerRouter* router, const RawEvent& e) {
  switch (e.kind) {
    case RawEvent::Kind::Key:
      setKey(e.key, e.down);
      break;
    case RawEvent::Kind::PointerMove:
      // An event with its own motion is counted even when the position stands still, as it does
      // while the pointer is locked. Other moves get their motion from the change of position.
      if (e.motion) {
        pointerMotion_ += *e.motion;
        pointer_ = e.position;
        if (router && !e.fromTouch) {
          PointerEvent pe{PointerEvent::Kind::Move, PointerEvent::kMousePointer, 0, pointer_};
          router->pointerEvent(world, pe);
        }
        // The simulated touch gets no router, since the UI has already been told of this move as a
        // pointer event.
        if (touchSimulation_ && held_[0]) applyTouch(world, nullptr, 0, TouchPhase::Moved, pointer_, 0);
      } else {
        movePointer(world, router, e.position, !e.fromTouch);
      }
      break;
    case RawEvent::Kind::PointerButton:
      applyPointerButton(world, router, e.button, e.down, e.position, !e.fromTouch);
      break;
    case RawEvent::Kind::Wheel:
      wheel_ += e.amount;
      break;
    case RawEvent::Kind::Touch:
      applyTouch(world, router, e.finger, e.phase, e.position, e.line);
      break;
    case RawEvent::Kind::Click: {
      const std::string where = scriptWhere(e.line);
      if (!router) {
        log::error(where + "no UI system to click \"" + e.name + "\"");
        break;
      }
      // The router finds the button by name and presses it, so no pointer position or button state
      // changes here. A failed click is logged and the remaining events go on.
      switch (router->clickNamed(world, e.name)) {
        case PointerRouter::ClickResult::Clicked:
          break;
        case PointerRouter::ClickResult::NotFound:
          log::error(where + "no button named \"" + e.name + "\"");
          break;
        case PointerRouter::ClickResult::NotInteractable:
          log::error(where + "button \"" + e.name + "\" is not interactable");
          break;
      }
      break;
    }
    case RawEvent::Kind::Quit:
      world.quit();
      break;
    case RawEvent::Kind::Background:
      // Keys released while another window has focus would otherwise stay held.
      releaseEverything(world, router);
      // Stays true until the next beginFrame, so the game can see it in the same frame as the
      // releases.
      backgrounded_ = true;
      break;
  }
}

// A press and release within one frame sets both the down and the up edge and leaves the key not
// held, so a quick tap is not lost.
void Input::setKey(int index, bool down) {
  if (index < 0) return;
  const auto i = static_cast<std::size_t>(index);
  if (down == keyHeld_[i]) return;  // a repeated press or a release without a press
  keyHeld_[i] = down;
  (down ? keyDown_ : keyUp_)[i] = true;
  keyEdges_ = true;
}

void Input::movePointer(World& world, PointerRouter* router, glm::vec2 position, bool routeToUi) {
  // Without a change of place there is no motion and no Move for the UI. Button events pass
  // through here too, often at the current position.
  if (position == pointer_) return;
  pointerMotion_ += position - pointer_;
  pointer_ = position;
  if (router && routeToUi)
    router->pointerEvent(world, {PointerEvent::Kind::Move, PointerEvent::kMousePointer, 0, pointer_});
  if (touchSimulation_ && held_[0]) applyTouch(world, nullptr, 0, TouchPhase::Moved, pointer_, 0);
}

void Input::applyPointerButton(World& world, PointerRouter* router, int button, bool down, glm::vec2 position,
                               bool routeToUi) {
  if (button < 0 || button >= kButtons) return;
  // Moves first, so the UI learns the new position before the press or release, and the button
  // acts where the event happened.
  movePointer(world, router, position, routeToUi);
  if (down) {
    // A second press without a release changes nothing; it would otherwise give another down edge
    // and could change who owns the press.
    if (held_[button]) return;
    held_[button] = true;
    down_[button] = true;
    bool consumed = false;
    if (router) {
      const PointerEvent pe{PointerEvent::Kind::Press, PointerEvent::kMousePointer, button, pointer_};
      // SDL's pointer copy of a touch: the touch itself went to the UI already.
      consumed = routeToUi ? router->pointerEvent(world, pe) : router->isOverUi(world, pointer_);
    }
    // The decision made at the press holds for the whole hold, and the release below copies it. A
    // drag that starts on a button and ends over the game still belongs to the UI.
    consumed_[button] = consumed;
    downConsumed_[button] = consumed;
    if (touchSimulation_ && button == 0) {
      // The UI had the pointer's press already; the copy only shares its fate.
      applyTouch(world, nullptr, 0, TouchPhase::Began, pointer_, 0);
      // With multi-touch off the simulated touch may have been refused, so the last record is
      // checked before its overUi is set.
      if (!touchRecords_.empty() && touchRecords_.back().touch.fingerId == 0)
        touchRecords_.back().touch.overUi = consumed;
    }
  } else {
    if (!held_[button]) return;
    held_[button] = false;
    up_[button] = true;
    upConsumed_[button] = consumed_[button];
    if (router && routeToUi)
      router->pointerEvent(world,
                           {PointerEvent::Kind::Release, PointerEvent::kMousePointer, button, pointer_});
    if (touchSimulation_ && button == 0) applyTouch(world, nullptr, 0, TouchPhase::Ended, pointer_, 0);
  }
}

void Input::applyTouch(World& world, PointerRouter* router, int fingerId, TouchPhase phase,
                       glm::vec2 position, int line) {
  // Ended records are skipped because they stay in the list until the next frame; a finger with
  // the same number may begin anew before then.
  auto record = std::ranges::find_if(touchRecords_, [&](const TouchRecord& r) {
    return r.touch.fingerId == fingerId && r.touch.phase != TouchPhase::Ended;
  });
  const bool known = record != touchRecords_.end();
  switch (phase) {
    case TouchPhase::Began: {
      if (known) {
        log::error(scriptWhere(line) + "touch " + std::to_string(fingerId) + " began twice");
        return;
      }
      // With multi-touch off only one live touch is kept. Later fingers are remembered as ignored,
      // so that their moves and their end pass without an error.
      if (!multiTouch_ && std::ranges::any_of(touchRecords_, [](const TouchRecord& r) {
            return r.touch.phase != TouchPhase::Ended;
          })) {
        ignoredFingers_.insert(fingerId);
        return;
      }
      TouchRecord r;
      r.touch.fingerId = fingerId;
      r.touch.position = position;
      r.touch.phase = TouchPhase::Began;
      if (router)
        r.touch.overUi = router->pointerEvent(world, {PointerEvent::Kind::Press, fingerId, 0, position});
      touchRecords_.push_back(r);
      return;
    }
    case TouchPhase::Moved: {
      if (ignoredFingers_.contains(fingerId)) return;
      // A finger whose end is already waiting takes no more moves, and that is no error; only an
      // unknown finger is logged.
      if (!known || record->endPending) {
        if (!known)
          log::error(scriptWhere(line) + "touch " + std::to_string(fingerId) + " moved before it began");
        return;
      }
      Touch& t = record->touch;
      // Adds up all moves of the frame: from x 10 to 13 and then to 18 gives a delta of 8, while
      // the position is simply the latest.
      t.deltaPosition += position - t.position;
      t.position = position;
      // A finger that reports the same place stays stationary; a new finger stays Began for its frame.
      if (t.phase != TouchPhase::Began && t.deltaPosition != glm::vec2(0.0f)) t.phase = TouchPhase::Moved;
      if (router) router->pointerEvent(world, {PointerEvent::Kind::Move, fingerId, 0, position});
      return;
    }
    case TouchPhase::Stationary:
      return;  // nothing happened to the finger
    case TouchPhase::Ended: {
      // Forgets an ignored finger when it lifts, so its number can be used for a real touch again.
      if (ignoredFingers_.erase(fingerId) > 0) return;
      if (!known || record->endPending) {
        if (!known)
          log::error(scriptWhere(line) + "touch " + std::to_string(fingerId) + " ended before it began");
        return;
      }
      // A touch that is still Began in this frame keeps its phase and position, and only its end
      // is noted. A touch from an earlier frame ends right here.
      Touch& t = record->touch;
      if (t.phase == TouchPhase::Began) {
        // Scripts must see Began before Ended, so the end waits for the next frame.
        record->endPending = true;
        record->endPosition = position;
      } else {
        t.deltaPosition += position - t.position;
        t.position = position;
        t.phase = TouchPhase::Ended;
      }
      // The UI is told of the release at once, even when the game sees the end one frame later.
      if (router) router->pointerEvent(world, {PointerEvent::Kind::Release, fingerId, 0, position});
      return;
    }
  }
}

void Input::releaseEverything(World& world, PointerRouter* router) {
  // setKey skips keys that are not held, so only held ones get an up edge.
  for (std::size_t i = 0; i < keyHeld_.size(); ++i) setKey(static_cast<int>(i), false);
  // Releasing at the current pointer position adds no motion, and the UI gets its Release, so no
  // button there stays pressed.
  for (int b = 0; b < kButtons; ++b)
    if (held_[b]) applyPointerButton(world, router, b, false, pointer_, true);
  for (TouchRecord& r : touchRecords_)
    if (r.touch.phase != TouchPhase::Ended && !r.endPending)
      applyTouch(world, router, r.touch.fingerId, TouchPhase::Ended, r.touch.position, 0);
  ignoredFingers_.clear();
  // Forgets the finger numbers too. A late move or lift from a finger that was down before then
  // finds no number and is dropped in pollSdl, without an error about a touch that never began.
  if (sdl_) sdl_->fingers.clear();
}

void Input::endFrame(World& world, PointerRouter* router) {
  // Both lists are rebuilt from the records: touches_ holds every touch, gameTouches_ those that
  // did not begin on the UI. The order stays the order in which they began.
  touches_.clear();
  gameTouches_.clear();
  for (const TouchRecord& r : touchRecords_) {
    touches_.push_back(r.touch);
    if (!r.touch.overUi) gameTouches_.push_back(r.touch);
  }
  refreshFrameAnswers(world, router);

  if (sdl_) {
    // SDL is called only when the wanted mode differs from the one applied last, not in every
    // frame.
    if (sdl_->appliedLock != lockMode_) {
      sdl_->appliedLock = lockMode_;
      SDL_SetRelativeMouseMode(lockMode_ == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
      if (SDL_Window* window = SDL_GL_GetCurrentWindow())
        SDL_SetWindowGrab(window, lockMode_ == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
    }
    if (sdl_->appliedVisible != cursorVisible_) {
      sdl_->appliedVisible = cursorVisible_;
      SDL_ShowCursor(cursorVisible_ ? SDL_ENABLE : SDL_DISABLE);
    }
  }
}

// Drops the answer kept from the last frame and notes the world and router for the next question.
// The two pointers are used later by pointerOverUi, so both objects must still exist when it is
// called.
void Input::refreshFrameAnswers(World& world, PointerRouter* router) {
  overUiWorld_ = &world;
  overUiRouter_ = router;
  pointerOverUi_.reset();
  feedImGui();
}

bool Input::pointerOverUi() const {
  // Asks the router on the first call after a refresh and keeps the answer for later calls.
  // Without a router the answer is false.
  if (!pointerOverUi_) pointerOverUi_ = overUiRouter_ && overUiRouter_->isOverUi(*overUiWorld_, pointer_);
  return *pointerOverUi_;
}

void Input::feedImGui() const {
  if (!ImGui::GetCurrentContext()) return;
  ImGuiIO& io = ImGui::GetIO();
  // ImGui counts y from the top: on a screen 720 high, a pointer at y 700 becomes 20.
  io.MousePos = ImVec2(pointer_.x, static_cast<float>(screen_.y) - pointer_.y);
  // A press released within the same frame still reads as held for one frame, so ImGui sees the click.
  for (int b = 0; b < kButtons; ++b) io.MouseDown[b] = held_[b] | down_[b];
  io.MouseWheel = wheel_;
}

// ---------------------------------------------------------------- SDL

void Input::pollSdl(World& world) {
  // Without a running video subsystem there is no window to take events from, and the sensors are
  // left unread as well.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  // SDL reports the pointer in the window system's points; the game, ImGui and the renderer count
  // drawable pixels, which differ on high-DPI screens.
  glm::vec2 pixelsPerPoint(1.0f);
  if (SDL_Window* window = SDL_GL_GetCurrentWindow()) {
    int pw = 0, ph = 0, w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    SDL_GetWindowSize(window, &w, &h);
    setScreenSize({pw, ph});
    // Each axis has its own ratio: 1600 pixels across 800 points give 2. A zero size keeps the
    // ratio at 1 and avoids a division by zero.
    if (w > 0 && h > 0 && pw > 0 && ph > 0)
      pixelsPerPoint = {static_cast<float>(pw) / static_cast<float>(w),
                        static_cast<float>(ph) / static_cast<float>(h)};
  }
  const auto toPixels = [&](float x, float y) {
    // Scales first and then flips y. With a ratio of 2 and a screen 1200 pixels high, SDL's point
    // (100, 50) becomes (200, 1100).
    return glm::vec2(x * pixelsPerPoint.x, static_cast<float>(screen_.y) - y * pixelsPerPoint.y);
  };
  constexpr Uint32 kTouchMouse = static_cast<Uint32>(-1);  // SDL's id of pointer events made from touches
  constexpr SDL_TouchID kMouseTouch = -1;                  // SDL's id of touch events made from the mouse
  SDL_Event ev;
  // In this switch, break leads to the push at the end of the loop, while continue drops the event
  // or means that it was dealt with on the spot.
  while (SDL_PollEvent(&ev)) {
    RawEvent e;
    switch (ev.type) {
      case SDL_QUIT:
        world.quit();
        continue;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST || ev.window.event == SDL_WINDOWEVENT_MINIMIZED) {
          e.kind = RawEvent::Kind::Background;
          queue_.push_back(std::move(e));
        }
        continue;
      case SDL_APP_WILLENTERBACKGROUND:  // a phone's home button or an incoming call
        e.kind = RawEvent::Kind::Background;
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // Repeats from a held key are dropped here, before the F11 test, so holding F11 toggles
        // the screen mode once.
        if (ev.key.repeat) continue;
        if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_F11 && fullscreenToggle_) fullscreenToggle_();
        e.kind = RawEvent::Kind::Key;
        e.key = keyFromSdl(ev.key.keysym.sym);
        e.down = ev.type == SDL_KEYDOWN;
        if (e.key < 0) continue;
        break;
      case SDL_MOUSEMOTION:
        e.kind = RawEvent::Kind::PointerMove;
        e.position = toPixels(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
        // The y motion is negated because SDL counts downward. SDL's own motion is kept since in
        // relative mode the position need not change.
        e.motion = glm::vec2(static_cast<float>(ev.motion.xrel) * pixelsPerPoint.x,
                             -static_cast<float>(ev.motion.yrel) * pixelsPerPoint.y);
        e.fromTouch = ev.motion.which == kTouchMouse;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        e.kind = RawEvent::Kind::PointerButton;
        // SDL numbers the buttons left, middle, right, while the game uses 0 for left, 1 for right
        // and 2 for middle. Other buttons give -1 and are dropped.
        e.button = ev.button.button == SDL_BUTTON_LEFT     ? 0
                   : ev.button.button == SDL_BUTTON_RIGHT  ? 1
                   : ev.button.button == SDL_BUTTON_MIDDLE ? 2
                                                           : -1;
        if (e.button < 0) continue;
        e.down = ev.type == SDL_MOUSEBUTTONDOWN;
        e.position = toPixels(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
        e.fromTouch = ev.button.which == kTouchMouse;
        break;
      case SDL_MOUSEWHEEL:
        e.kind = RawEvent::Kind::Wheel;
        // Some systems report a reversed wheel direction; turning the sign back gives one meaning
        // to the amount.
        e.amount = ev.wheel.preciseY * (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        if (ev.tfinger.touchId == kMouseTouch) continue;  // pointer and touches stay separate
        const bool began = ev.type == SDL_FINGERDOWN;
        e.kind = RawEvent::Kind::Touch;
        // Only a finger going down may get a new number; moves and lifts of unknown fingers yield
        // -1 and are dropped.
        e.finger = sdl_->fingerFor(ev.tfinger.fingerId, began);
        if (e.finger < 0) continue;
        // The number was read above, so the entry can go now, and the next finger may take the
        // number over.
        if (ev.type == SDL_FINGERUP) sdl_->fingers.erase(ev.tfinger.fingerId);
        e.phase = began ? TouchPhase::Began : ev.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
        // SDL gives finger positions as fractions of the window, with y from the top: y 0.25 on a
        // screen 800 pixels high becomes 600.
        e.position = {ev.tfinger.x * static_cast<float>(screen_.x),
                      (1.0f - ev.tfinger.y) * static_cast<float>(screen_.y)};
        break;
      }
      default:
        continue;
    }
    queue_.push_back(std::move(e));
  }
  if (sdl_->accelerometer) {
    float data[3] = {0, 0, 0};
    // SDL reports metres per second squared, and at rest the reading points away from the earth.
    // Negating and dividing gives the direction of gravity with a length of about 1. A failed read
    // keeps the last value.
    if (SDL_SensorGetData(sdl_->accelerometer, data, 3) == 0)
      sensorAcceleration_ = -glm::vec3(data[0], data[1], data[2]) / SDL_STANDARD_GRAVITY;
  }
  // Comes last so that the browser's orientation, once an event has arrived, replaces the sensor's
  // value.
  if (sdl_->orientationGravity) sensorAcceleration_ = *sdl_->orientationGravity;
}

}  // namespace platform
