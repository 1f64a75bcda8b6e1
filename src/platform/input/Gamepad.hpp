#pragma once
// Gamepads through SDL's game-controller API: the first connected controller drives the car and moves
// through the menus. One `Gamepads` is a system of the world, added after `Input` (whose SDL event poll
// also refreshes the controllers); scripts reach it with `Gamepads::of(world())`.
//
// Layout (SDL's standard controller, positions of an Xbox-style pad):
//   left stick x      steer (dead zone kStickDeadZone, rescaled so that just past it reads near 0)
//   right trigger, A  gas (the trigger's travel, or full with A)
//   left trigger, B   brake (the trigger's travel, or full with B)
//   X, right shoulder handbrake
//   Start             pause / resume
//   D-pad, left stick menu focus (up, down, left, right); A accepts, B goes back
// Headless, or before enableSdl(), no device is read and everything reads as released, except what a
// test hands to setState().
//
// Main thread only. A frame costs one SDL_GameControllerUpdate and a few reads; the device list is
// looked at again only when SDL's joystick count changes.
#include <memory>
#include <optional>

#include "platform/scene/World.hpp"

namespace platform {

// One controller's raw reading: axes -1..1 (triggers 0..1), buttons held.
struct GamepadReading {
  enum Button { A, B, X, Y, Back, Start, LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight };
  static constexpr int kButtons = 12;
  float leftX = 0.0f, leftY = 0.0f;  // y down, as SDL reports it
  float leftTrigger = 0.0f, rightTrigger = 0.0f;
  bool buttons[kButtons] = {};
  bool connected = false;
};

// What a reading means to the game in one frame. The "pressed" fields are true only in the frame the
// button went down (or the stick first crossed kNavThreshold in that direction).
struct GamepadActions {
  float steer = 0.0f;  // -1 full left .. 1 full right
  float gas = 0.0f;    // 0..1
  float brake = 0.0f;  // 0..1
  bool handbrake = false;
  bool pausePressed = false;
  bool acceptPressed = false;
  bool backPressed = false;
  int navX = 0, navY = 0;  // -1, 0 or 1 in the frame a direction is pressed; navY 1 is up
  bool connected = false;
};

inline constexpr float kStickDeadZone = 0.15f;
inline constexpr float kNavThreshold = 0.6f;

// The mapping from this frame's reading and the last one's to the game's actions (pure).
GamepadActions mapGamepad(const GamepadReading& now, const GamepadReading& before);

class Gamepads : public WorldSystem {
 public:
  Gamepads();
  ~Gamepads() override;

  // The world's gamepads, or a shared idle one that reads as nothing connected.
  static Gamepads& of(const World& world);

  // Starts SDL's game-controller subsystem and reads devices from the next frame on; false (with one
  // error line) when SDL cannot start it.
  bool enableSdl();

  // This frame's actions.
  const GamepadActions& actions() const { return actions_; }
  const GamepadReading& reading() const { return now_; }
  // Replaces the device reading from the next frame on (tests); nullopt returns to the device.
  void setState(std::optional<GamepadReading> reading) { forced_ = reading; }

  void pollInput(World& world) override;

 private:
  struct Device;
  std::unique_ptr<Device> device_;
  std::optional<GamepadReading> forced_;
  GamepadReading now_, before_;
  GamepadActions actions_;
};

}  // namespace platform
