#pragma once
// What pauses a level besides the pause button, through the level controller's own pause operation
// (Engine::PauseResumeGame, so the pause chain and its ad run as for the button):
//   - the window going to the background (focus lost, minimised, a phone's home button) pauses a
//     running level and leaves a paused one paused;
//   - a pause key of the player's key map (Escape unless changed), the Back key, or the gamepad's Start
//     button pauses or resumes.
// Nothing happens once the level's outcome was taken. Sits beside the Engine; reads input every frame.
#include "platform/scene/Component.hpp"
#include "platform/scene/Handle.hpp"

namespace level {

class Engine;

class PauseTriggers : public platform::Behaviour {
 public:
  platform::Ref<Engine> engine;

 protected:
  void update() override;
};

}  // namespace level
