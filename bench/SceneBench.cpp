// Cost per frame of the scene model's hot paths: 1,000 scripts' updates, resuming 1,000 routines and
// running 1,000 timed calls. Each benchmark iteration is one whole frame of the World.
#include <benchmark/benchmark.h>

#include "platform/core/Log.hpp"
#include "platform/scene/World.hpp"

using namespace platform;

namespace {

// Each benchmark builds its own World before the timed loop, so creating objects and starting
// scripts stay out of the figures. Counter tallies every kind of work it is given, and populate
// hands back pointers to components that live in the World. As Counter overrides update, the
// routine and timed-call figures also carry the plain updates of all the scripts.
constexpr int kCount = 1000;
constexpr float kFrame = 1.0f / 60.0f;

class Counter : public Behaviour {
 public:
  void update() override { ++updates; }
  void tick() { ++calls; }
  // Never finishes: it counts one resume, then suspends until the next frame, so one start lasts
  // the whole run.
  Routine loop() {
    for (;;) {
      ++resumes;
      co_await nextFrame();
    }
  }
  // Built once and shared by all Counters; the name given to invokeRepeating must match the one
  // registered here.
  const OperationTable& operations() const override {
    static const OperationTable table = OperationTable().call("tick", &Counter::tick);
    return table;
  }
  long updates = 0, calls = 0, resumes = 0;
};

std::vector<Counter*> populate(World& world) {
  std::vector<Counter*> scripts;
  for (int i = 0; i < kCount; ++i)
    scripts.push_back(&world.createObject("o" + std::to_string(i)).addComponent<Counter>());
  world.frame(kFrame);  // starts them
  return scripts;
}

void BM_FrameWith1000ScriptUpdates(benchmark::State& state) {
  World world;
  auto scripts = populate(world);
  for (auto _ : state) world.frame(kFrame);
  benchmark::DoNotOptimize(scripts.front()->updates);
  // The constant itself, not a measured tally.
  state.counters["updates/frame"] = kCount;
}
BENCHMARK(BM_FrameWith1000ScriptUpdates);

void BM_FrameResuming1000Routines(benchmark::State& state) {
  World world;
  auto scripts = populate(world);
  for (Counter* c : scripts) c->startRoutine(c->loop());
  for (auto _ : state) world.frame(kFrame);
  benchmark::DoNotOptimize(scripts.front()->resumes);
}
BENCHMARK(BM_FrameResuming1000Routines);

void BM_FrameRunning1000TimedCalls(benchmark::State& state) {
  World world;
  auto scripts = populate(world);
  // Repeating every frame, so each measured frame runs all 1,000 calls.
  for (Counter* c : scripts) c->invokeRepeating("tick", 0.0f, kFrame / 2);
  for (auto _ : state) world.frame(kFrame);
  benchmark::DoNotOptimize(scripts.front()->calls);
}
BENCHMARK(BM_FrameRunning1000TimedCalls);

// The objects carry no scripts, which gives a baseline to compare the other figures with.
void BM_EmptyFrameWith1000Objects(benchmark::State& state) {
  World world;
  for (int i = 0; i < kCount; ++i) world.createObject("o" + std::to_string(i));
  for (auto _ : state) world.frame(kFrame);
}
BENCHMARK(BM_EmptyFrameWith1000Objects);

}  // namespace
