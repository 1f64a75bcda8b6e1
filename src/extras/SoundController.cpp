/*
 * After waking, the loop's volume is changed only by the routine fadeLoop; StartEngine and
 * StopEngine just pick its target and length. Each stops the routines before starting its own, so
 * two fades never pull at the same volume.
 */
#include "extras/SoundController.hpp"

#include <algorithm>

#include <glm/common.hpp>

#include "platform/scene/Time.hpp"

namespace extras {

void SoundController::awake() {
  if (platform::AudioSource* loop = engineLoop.get()) {
    loop->loop = true;
    loop->volume = 0.0f;
    loop->play();
  }
}

const platform::OperationTable& SoundController::operations() const {
  static const platform::OperationTable table = platform::OperationTable()
                                                    .call("StartEngine", &SoundController::StartEngine)
                                                    .call("StopEngine", &SoundController::StopEngine);
  return table;
}

void SoundController::StartEngine() {
  if (platform::AudioSource* starter = engineStart.get()) starter->play();
  stopAllRoutines();
  startRoutine(fadeLoop(Target::Running, kStartFadeSeconds));
}

void SoundController::StopEngine() {
  stopAllRoutines();
  startRoutine(fadeLoop(Target::Silent, kStopFadeSeconds));
  // The start fade is already stopped here, so an unfinished one can no longer reach its last line
  // and set running again.
  running = false;
}

float SoundController::targetVolume(Target target) const {
  if (target == Target::Silent) return 0.0f;
  const float throttle = drivetrain ? drivetrain->throttle : 0.0f;
  return kIdleVolume + kThrottleVolume * throttle;
}

platform::Routine SoundController::fadeLoop(Target target, float seconds) {
  const float rate = 1.0f / seconds;
  float i = 0.0f;
  while (i < 1.0f) {
    i += time().deltaTime * rate;
    // Each step starts from the volume already moved, not from where the fade began, so most of
    // the change comes early: from 0 toward 0.4, i = 0.1 then 0.2 gives 0.04, then 0.112.
    if (platform::AudioSource* loop = engineLoop.get())
      loop->volume = glm::mix(loop->volume, targetVolume(target), std::clamp(i, 0.0f, 1.0f));
    co_await platform::nextFrame();
  }
  if (target == Target::Running) running = true;
}

}  // namespace extras
