#include "level/PauseTriggers.hpp"

#include "game/PlayerSettings.hpp"
#include "level/Engine.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/input/Gamepad.hpp"
#include "platform/input/Input.hpp"

namespace level {

void PauseTriggers::update() {
  Engine* level = engine.get();
  if (!level || level->ended()) return;
  const platform::Input& input = platform::Input::of(world());
  // The level controller keeps its pause state in the listener volume: 1 is running.
  const bool running = platform::AudioListener::volume() == 1.0f;
  if (input.windowBackgrounded()) {
    if (running) level->PauseResumeGame();
    return;
  }
  if (game::pauseKeyDown(world(), input) || platform::Gamepads::of(world()).actions().pausePressed)
    level->PauseResumeGame();
}

}  // namespace level
