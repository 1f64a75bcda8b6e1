// The cost of one physics step of a level-sized world (the car resting in the finish area, a ground,
// 60 static boxes: walls, kerbs and parked obstacles), through our layer (PhysicsWorld::fixedStep:
// syncing poses, the step, writing poses back, gathering and handing out reports) and through Bullet's
// own stepSimulation on the same world, in the same run, and their ratio.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "platform/physics/BulletBridge.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/scene/World.hpp"
#include "platform/vehicle/CarController.hpp"

using namespace platform;

namespace {

constexpr float kStep = 0.02f;

// Counts trigger stays, as the car's parking script would listen for them.
class Listener : public Behaviour {
 public:
  long stays = 0;
  void onTriggerStay(Collider&) override { ++stays; }
};

struct Level {
  World world;
  PhysicsWorld* physics = nullptr;
  Listener* listener = nullptr;

  Level() {
    physics = &PhysicsWorld::of(world);
    GameObject& layout = world.createObject("Level");
    auto box = [&](const std::string& name, glm::vec3 p, glm::vec3 size, float yaw = 0.0f) {
      GameObject& o = world.createObject(name, &layout.transform());
      o.transform().setLocalPosition(p);
      o.transform().setLocalEulerAngles({0, yaw, 0});
      o.addComponent<BoxCollider>(BoxCollider::Definition{size});
    };
    box("ground", {0, -0.5f, 0}, {120, 1, 120});
    // A walled lot of 80 x 80 m: 4 walls, 36 kerb stones along two lanes, 20 parked obstacles.
    box("wall_n", {0, 1, 40}, {80, 2, 0.3f});
    box("wall_s", {0, 1, -40}, {80, 2, 0.3f});
    box("wall_e", {40, 1, 0}, {0.3f, 2, 80});
    box("wall_w", {-40, 1, 0}, {0.3f, 2, 80});
    for (int i = 0; i < 18; ++i) {
      const float z = -34.0f + static_cast<float>(i) * 4.0f;
      box("kerb_l" + std::to_string(i), {-6, 0.1f, z}, {0.3f, 0.2f, 3.0f});
      box("kerb_r" + std::to_string(i), {6, 0.1f, z}, {0.3f, 0.2f, 3.0f});
    }
    for (int i = 0; i < 20; ++i) {
      const float x = (i % 2 == 0 ? -12.0f : 12.0f) + static_cast<float>(i % 3);
      const float z = -30.0f + static_cast<float>(i) * 3.0f;
      box("obstacle" + std::to_string(i), {x, 0.75f, z}, {1.8f, 1.5f, 4.0f}, static_cast<float>(i * 17 % 40));
    }
    GameObject& finish = world.createObject("Area_Finish", &layout.transform());
    finish.transform().setLocalPosition({0, 0.5f, 0});
    finish.addComponent<BoxCollider>(BoxCollider::Definition{{3, 1, 5.5f}, {}, true});

    GameObject& car = world.createObject("PlayerCar");
    car.transform().setPosition({0, 0.45f, 0});
    car.addComponent<vehicle::CarController>();
    listener = &car.addComponent<Listener>();
    for (int i = 0; i < 100; ++i) world.frame(kStep);  // settles on its wheels
  }
};

Level& level() {
  static Level instance;
  return instance;
}

double& alternatingRatio() {
  static double ratio = 0.0;
  return ratio;
}

void LayerStep(benchmark::State& state) {
  Level& l = level();
  for (auto _ : state) l.physics->fixedStep(l.world, kStep);
  state.counters["stays"] = static_cast<double>(l.listener->stays);
}

void BulletStep(benchmark::State& state) {
  Level& l = level();
  btDiscreteDynamicsWorld& bullet = physics_bridge::dynamicsWorld(*l.physics);
  for (auto _ : state) bullet.stepSimulation(kStep, 0);
}

// Both in turns, in blocks of 64 steps, so that the machine's load and clock drift hit both alike.
void Alternating(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Level& l = level();
  btDiscreteDynamicsWorld& bullet = physics_bridge::dynamicsWorld(*l.physics);
  constexpr int kBlock = 64;
  Clock::duration ours{}, theirs{};
  long blocks = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kBlock; ++i) l.physics->fixedStep(l.world, kStep);
    const auto t1 = Clock::now();
    for (int i = 0; i < kBlock; ++i) bullet.stepSimulation(kStep, 0);
    const auto t2 = Clock::now();
    ours += t1 - t0;
    theirs += t2 - t1;
    ++blocks;
  }
  const double steps = static_cast<double>(blocks) * kBlock;
  const double oursUs = std::chrono::duration<double, std::micro>(ours).count() / steps;
  const double theirsUs = std::chrono::duration<double, std::micro>(theirs).count() / steps;
  state.counters["layer_us"] = oursUs;
  state.counters["bullet_us"] = theirsUs;
  state.counters["ratio"] = oursUs / theirsUs;
  alternatingRatio() = oursUs / theirsUs;
}

// Our layer before and after Bullet alone, then both in turns.
BENCHMARK(LayerStep)->Name("LayerStep/first")->MinTime(2.0);
BENCHMARK(BulletStep)->Name("BulletStep")->MinTime(2.0);
BENCHMARK(LayerStep)->Name("LayerStep/second")->MinTime(2.0);
BENCHMARK(Alternating)->MinTime(4.0);

// Keeps the time per step of each benchmark, to print the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> nanoseconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) nanoseconds[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

double timeOf(const std::map<std::string, double>& runs, const std::string& prefix) {
  for (const auto& [name, ns] : runs)
    if (name.starts_with(prefix)) return ns;
  return 0.0;
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double first = timeOf(reporter.nanoseconds, "LayerStep/first");
  const double second = timeOf(reporter.nanoseconds, "LayerStep/second");
  const double bullet = timeOf(reporter.nanoseconds, "BulletStep");
  if (first > 0.0 && second > 0.0 && bullet > 0.0) {
    const double ours = (first + second) / 2.0;
    std::printf(
        "\nOne step of the level: our layer %.2f us (mean of both runs), Bullet's stepSimulation %.2f us, "
        "ratio %.3f\n",
        ours / 1000.0, bullet / 1000.0, ours / bullet);
  }
  if (alternatingRatio() > 0.0)
    std::printf("Taken in turns: ratio %.3f (goal: at most 1.2)\n", alternatingRatio());
  benchmark::Shutdown();
  return 0;
}
