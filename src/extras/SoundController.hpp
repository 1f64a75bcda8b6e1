#pragma once
// The engine sound of the alternate vehicle model, on the car controller's object. `engineLoop` plays a
// looping engine sound from the start at volume 0; the engine switch makes it audible:
//   StartEngine(): plays `engineStart` once, stops this script's running routines and fades the loop's
//     volume up toward 0.4 + 0.6 x the drivetrain's throttle (read every frame) over 5 s; the engine
//     counts as running when the fade ends.
//   StopEngine(): stops the running routines, fades the volume toward 0 over 2 s and counts the engine
//     as stopped at once.
// A fade of T seconds keeps i = 0 and, every frame, adds the frame's scaled time / T to i, moves the
// volume from its current value toward the target by i (clamped to 1) and waits a frame; it ends at the
// first resumption with i >= 1. A missing source or drivetrain is skipped (no throttle reads as 0).
// Both operations are in the class's table for timed calls and scene bindings. Main thread only.
#include "extras/CarControllerAlt.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/scene/Component.hpp"
#include "platform/scene/Handle.hpp"
#include "platform/scene/Routine.hpp"

namespace extras {

class SoundController : public platform::Behaviour {
 public:
  static constexpr float kStartFadeSeconds = 5.0f;
  static constexpr float kStopFadeSeconds = 2.0f;
  static constexpr float kIdleVolume = 0.4f;
  static constexpr float kThrottleVolume = 0.6f;

  platform::Ref<platform::AudioSource> engineStart;  // one-shot starter sound (scene)
  platform::Ref<platform::AudioSource> engineLoop;   // looping engine sound (scene)
  platform::Ref<Drivetrain> drivetrain;              // whose throttle sets the loudness (scene)

  void awake() override;
  const platform::OperationTable& operations() const override;

  void StartEngine();
  void StopEngine();

  bool engineRunning() const { return running; }

 private:
  enum class Target { Running, Silent };
  platform::Routine fadeLoop(Target target, float seconds);
  float targetVolume(Target target) const;

  bool running = false;
};

}  // namespace extras
