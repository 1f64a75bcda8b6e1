/*
 * Reads one game controller through SDL each frame and turns the raw reading into game actions.
 * pollInput keeps the last reading, takes a new one from the forced state, the open device or an
 * empty default, and passes both to mapGamepad. Comparing the two readings is what makes a press
 * show for a single frame. The device part exists only after enableSdl has succeeded, and it
 * opens, closes and replaces the controller by itself.
 */
#include "platform/input/Gamepad.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.hpp"

namespace platform {

namespace {

float stick(float v) {
  const float magnitude = std::abs(v);
  if (magnitude < kStickDeadZone) return 0.0f;
  return std::copysign(std::min(1.0f, (magnitude - kStickDeadZone) / (1.0f - kStickDeadZone)), v);
}

// -1, 0 or 1: the direction of a press this frame, from the pad's two buttons and the stick's axis.
int pressedDirection(bool negNow, bool negBefore, bool posNow, bool posBefore, float axisNow,
                     float axisBefore) {
  // A held button or a stick resting past the threshold gives no new press; the stick must first
  // come back inside. Opposite presses in the same frame cancel to 0.
  const bool negative = (negNow && !negBefore) || (axisNow <= -kNavThreshold && axisBefore > -kNavThreshold);
  const bool positive = (posNow && !posBefore) || (axisNow >= kNavThreshold && axisBefore < kNavThreshold);
  return negative == positive ? 0 : (positive ? 1 : -1);
}

// SDL's axis range is -32768 to 32767, so full left comes out slightly below -1; mapGamepad clamps
// the values it uses for steering and pedals.
float axis(SDL_GameController* pad, SDL_GameControllerAxis which) {
  return static_cast<float>(SDL_GameControllerGetAxis(pad, which)) / 32767.0f;
}

}  // namespace

GamepadActions mapGamepad(const GamepadReading& now, const GamepadReading& before) {
  using B = GamepadReading;
  const auto pressed = [&](int b) { return now.buttons[b] && !before.buttons[b]; };
  GamepadActions a;
  a.connected = now.connected;
  a.steer = stick(std::clamp(now.leftX, -1.0f, 1.0f));
  a.gas = now.buttons[B::A] ? 1.0f : std::clamp(now.rightTrigger, 0.0f, 1.0f);
  a.brake = now.buttons[B::B] ? 1.0f : std::clamp(now.leftTrigger, 0.0f, 1.0f);
  a.handbrake = now.buttons[B::X] || now.buttons[B::RightShoulder];
  a.pausePressed = pressed(B::Start);
  a.acceptPressed = pressed(B::A);
  a.backPressed = pressed(B::B);
  // Menu movement takes the raw stick, without the dead zone, because its own threshold lies well
  // beyond it.
  a.navX = pressedDirection(now.buttons[B::DpadLeft], before.buttons[B::DpadLeft], now.buttons[B::DpadRight],
                            before.buttons[B::DpadRight], now.leftX, before.leftX);
  // The stick's y grows downward; the game's up is positive.
  a.navY = pressedDirection(now.buttons[B::DpadDown], before.buttons[B::DpadDown], now.buttons[B::DpadUp],
                            before.buttons[B::DpadUp], -now.leftY, -before.leftY);
  return a;
}

// Owns the open controller and one start of SDL's controller subsystem. The destructor closes the
// controller before it gives the subsystem back.
struct Gamepads::Device {
  SDL_GameController* pad = nullptr;
  int joystickCount = -1;  // SDL's count when the list was last looked at

  ~Device() {
    if (pad) SDL_GameControllerClose(pad);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }

  // Keeps the first attached controller open, looking for one only when the device list changed.
  void refresh() {
    if (pad && !SDL_GameControllerGetAttached(pad)) {
      log::info("Gamepad disconnected");
      SDL_GameControllerClose(pad);
      pad = nullptr;
    }
    const int count = SDL_NumJoysticks();
    // Starting at -1 makes the first call search, since SDL's count differs from it. While a
    // controller is open the stored count is left alone.
    if (pad || count == joystickCount) return;
    joystickCount = count;
    for (int i = 0; i < count && !pad; ++i) {
      if (!SDL_IsGameController(i)) continue;
      pad = SDL_GameControllerOpen(i);
      if (pad) log::info(std::string("Gamepad connected: ") + SDL_GameControllerName(pad));
    }
  }

  GamepadReading read() const {
    GamepadReading r;
    if (!pad) return r;
    r.connected = true;
    r.leftX = axis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    r.leftY = axis(pad, SDL_CONTROLLER_AXIS_LEFTY);
    r.leftTrigger = axis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    r.rightTrigger = axis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    // The order must match GamepadReading::Button, because the loop below uses one index for both.
    static constexpr SDL_GameControllerButton kButtons[GamepadReading::kButtons] = {
        SDL_CONTROLLER_BUTTON_A,
        SDL_CONTROLLER_BUTTON_B,
        SDL_CONTROLLER_BUTTON_X,
        SDL_CONTROLLER_BUTTON_Y,
        SDL_CONTROLLER_BUTTON_BACK,
        SDL_CONTROLLER_BUTTON_START,
        SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
        SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
        SDL_CONTROLLER_BUTTON_DPAD_UP,
        SDL_CONTROLLER_BUTTON_DPAD_DOWN,
        SDL_CONTROLLER_BUTTON_DPAD_LEFT,
        SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
    for (int b = 0; b < GamepadReading::kButtons; ++b)
      r.buttons[b] = SDL_GameControllerGetButton(pad, kButtons[b]) != 0;
    return r;
  }
};

// Constructor and destructor stand here because the unique_ptr member needs the complete Device
// type to destroy it.
Gamepads::Gamepads() = default;
Gamepads::~Gamepads() = default;

Gamepads& Gamepads::of(const World& world) {
  if (Gamepads* g = world.system<Gamepads>()) return *g;
  static Gamepads idle;
  return idle;
}

bool Gamepads::enableSdl() {
  if (device_) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    log::error(std::string("Gamepad: SDL's controller support does not start: ") + SDL_GetError());
    return false;
  }
  device_ = std::make_unique<Device>();
  return true;
}

void Gamepads::pollInput(World&) {
  // The old reading must be saved before it is overwritten, or no press would ever be seen. A
  // forced reading goes through the same step, so tests get presses too.
  before_ = now_;
  if (forced_) {
    now_ = *forced_;
  } else if (device_) {
    SDL_GameControllerUpdate();
    device_->refresh();
    now_ = device_->read();
  } else {
    now_ = {};
  }
  actions_ = mapGamepad(now_, before_);
}

}  // namespace platform
