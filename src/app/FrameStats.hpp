#pragma once
// What each frame of a run cost, for the benchmarks (the program's --frame-stats FILE): per frame the
// scene's build index, the wall and main-thread CPU time of the frame in milliseconds, and the render
// system's counts (draw calls, triangles, GL state changes; zero headless); for the run, the steady
// clock's reading (nanoseconds, CLOCK_MONOTONIC, comparable across processes) when each frame ended, so
// a caller that read the clock before it started the program knows when the first frame was presented.
// Written once, as JSON, when the program ends. Main thread.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class World;
class RenderSystem;
}  // namespace platform

namespace app {

class FrameStats {
 public:
  // Starts the clocks of the first frame.
  FrameStats();
  // After each world.frame(): what that frame cost. `render` may be null.
  void afterFrame(const platform::World& world, const platform::RenderSystem* render);
  // {"frames": [{"scene", "wallMs", "cpuMs", "endNs", "drawCalls", "shadowDrawCalls", "guiDrawCalls",
  //   "triangles", "stateChanges"}, ...]}; false with an error line when the file cannot be written.
  bool write(const std::string& file) const;

 private:
  struct Frame {
    int scene = -1;
    double wallMs = 0.0, cpuMs = 0.0;
    std::int64_t endNs = 0;
    int drawCalls = 0, shadowDrawCalls = 0, guiDrawCalls = 0, stateChanges = 0;
    long triangles = 0;
  };
  std::vector<Frame> frames_;
  std::int64_t lastWallNs_ = 0, lastCpuNs_ = 0;
};

}  // namespace app
