#pragma once
// The clock of the frame loop. Scaled values stop when timeScale is 0; unscaled and real time do not.
// Headless runs give every frame the same fixed length, so a run is repeatable.

namespace platform {

struct Time {
  float deltaTime = 0.0f;          // scaled length of the current frame, seconds
  float unscaledDeltaTime = 0.0f;  // real length of the current frame, seconds
  float timeScale = 1.0f;          // 0 pauses scaled time; must be >= 0
  double time = 0.0;               // scaled seconds since start-up, at the start of this frame
  double unscaledTime = 0.0;       // unscaled seconds since start-up
  double realtimeSinceStartup = 0.0;
  long frameCount = 0;            // frames begun so far
  float fixedDeltaTime = 0.02f;   // scaled length of one physics step
  int maxFixedStepsPerFrame = 8;  // bounds the catch-up after a long frame
  float fixedAccumulator = 0.0f;  // scaled time not yet covered by physics steps
  int targetFrameRate = -1;       // requested frame rate; -1 = the platform's default
};

}  // namespace platform
