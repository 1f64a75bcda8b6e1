/*
 * Collects one cost record per frame in memory and turns the records into a JSON file on request.
 * Times are differences between clock readings: the constructor takes the first pair, and each
 * afterFrame call takes a new pair that also starts the next frame. Construction and afterFrame
 * belong on the same thread, because the CPU clock counts the calling thread only.
 */
#include "app/FrameStats.hpp"

#include <time.h>

#include <nlohmann/json.hpp>

#include "platform/core/Log.hpp"
#include "platform/files/Files.hpp"
#include "platform/render/RenderSystem.hpp"
#include "platform/scene/World.hpp"

namespace app {
namespace {

// Widening to 64 bits before the multiplication keeps the product from overflowing a narrower
// time_t: 2 s and 5 ns give 2000000005.
std::int64_t nowNs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

FrameStats::FrameStats() : lastWallNs_(nowNs(CLOCK_MONOTONIC)), lastCpuNs_(nowNs(CLOCK_THREAD_CPUTIME_ID)) {}

void FrameStats::afterFrame(const platform::World& world, const platform::RenderSystem* render) {
  const std::int64_t wall = nowNs(CLOCK_MONOTONIC), cpu = nowNs(CLOCK_THREAD_CPUTIME_ID);
  Frame f;
  // -1 marks a frame that ended with no active scene.
  f.scene = world.activeScene() ? world.activeScene()->buildIndex : -1;
  f.wallMs = static_cast<double>(wall - lastWallNs_) / 1e6;
  f.cpuMs = static_cast<double>(cpu - lastCpuNs_) / 1e6;
  f.endNs = wall;
  if (render) {
    const auto& s = render->lastFrameStats();
    f.drawCalls = s.drawCalls;
    f.shadowDrawCalls = s.shadowDrawCalls;
    f.guiDrawCalls = s.guiDrawCalls;
    f.triangles = s.totalTriangles();
    f.stateChanges = s.stateChanges;
  }
  frames_.push_back(f);
  // The readings from the top of the call are reused, so time spent in here counts towards the
  // next frame and no gap arises.
  lastWallNs_ = wall;
  lastCpuNs_ = cpu;
}

bool FrameStats::write(const std::string& file) const {
  nlohmann::json frames = nlohmann::json::array();
  for (const Frame& f : frames_)
    frames.push_back({{"scene", f.scene},
                      {"wallMs", f.wallMs},
                      {"cpuMs", f.cpuMs},
                      {"endNs", f.endNs},
                      {"drawCalls", f.drawCalls},
                      {"shadowDrawCalls", f.shadowDrawCalls},
                      {"guiDrawCalls", f.guiDrawCalls},
                      {"triangles", f.triangles},
                      {"stateChanges", f.stateChanges}});
  const nlohmann::json doc = {{"frames", frames}};
  if (!platform::files::writeWholeFileAtomic(file, doc.dump() + "\n")) {
    platform::log::error("Frame stats not written: " + file);
    return false;
  }
  return true;
}

}  // namespace app
