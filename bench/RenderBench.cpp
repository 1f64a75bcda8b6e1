// CPU time per frame of the demo scene: the renderer's gathering and GL calls, the retained UI and the
// immediate GUI, with and without a window. The windowed cases need a display:
//   xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/bench_render
// Under Xvfb the GL driver is Mesa's llvmpipe, which rasterises on worker threads: "CPU" is the main
// thread's time, the *_ProcessCpu variant counts every thread of the process.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/audio/AudioSystem.hpp"
#include "platform/input/Input.hpp"
#include "platform/render/RenderSystem.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/UiSystem.hpp"
#include "scenes/DemoScene.hpp"

namespace {

struct Demo {
  platform::World world;
  platform::RenderSystem* render = nullptr;
  explicit Demo(bool windowed, int msaa = 4) {
    platform::RenderOptions options;
    options.headless = !windowed;
    options.window.vsync = false;
    options.msaaSamples = msaa;
    auto system = std::make_unique<platform::RenderSystem>(options);
    render = system.get();
    world.addSystem(std::move(system));
    platform::Input::Options input;
    input.pollSdl = render->windowed();
    world.addSystem(std::make_unique<platform::Input>(input));
    world.addSystem(std::make_unique<platform::ui::UiSystem>());
    world.addSystem(std::make_unique<platform::AudioSystem>(platform::AudioOptions{true}));
    scenes::registerDemoScene(world);
    world.loadSceneNow(scenes::kDemoSceneIndex);
    for (int i = 0; i < 10; ++i) world.frame(1.0f / 60.0f);  // uploads and caches settle
  }
};

void runFrames(benchmark::State& state, bool windowed, int msaa) {
  Demo demo(windowed, msaa);
  if (windowed && !demo.render->windowed()) {
    state.SkipWithError("no window: run under a display (xvfb-run)");
    return;
  }
  for (auto _ : state) demo.world.frame(1.0f / 60.0f);
  state.counters["draws"] = demo.render->lastFrameStats().drawCalls;
  state.counters["shadowDraws"] = demo.render->lastFrameStats().shadowDrawCalls;
  state.counters["triangles"] = static_cast<double>(demo.render->lastFrameStats().triangles);
}

void DemoFrameWindowed(benchmark::State& state) {
  runFrames(state, true, 4);
}
void DemoFrameWindowedNoMsaa(benchmark::State& state) {
  runFrames(state, true, 0);
}
void DemoFrameHeadless(benchmark::State& state) {
  runFrames(state, false, 0);
}

void GatherFrame(benchmark::State& state) {
  Demo demo(false);
  std::size_t items = 0;
  for (auto _ : state) {
    platform::FrameData frame = demo.render->gatherFrame(demo.world);
    items = frame.items.size();
    benchmark::DoNotOptimize(frame);
  }
  state.counters["items"] = static_cast<double>(items);
}

}  // namespace

BENCHMARK(DemoFrameWindowed)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(DemoFrameWindowed)
    ->Name("DemoFrameWindowed_ProcessCpu")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->MeasureProcessCPUTime();
BENCHMARK(DemoFrameWindowedNoMsaa)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(DemoFrameHeadless)->Unit(benchmark::kMicrosecond);
BENCHMARK(GatherFrame)->Unit(benchmark::kMicrosecond);
