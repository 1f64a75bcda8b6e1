// The automatic driver's headless run of a typical level, and what it costs:
//  - LevelPlay: the whole game world (every engine service headless, the game scene, the level, the
//    driver) played from the scene's start to the win, frames of 1/60 s: game seconds per wall second,
//    with and without the one frame that plans the path, and over the frames after it, from the driver's
//    seating on (the span the replay repeats);
//  - BulletInPlay: the same play with the physics layer timing each stepSimulation call: the bare
//    physics steps of the play itself (in plays of their own: the timing reads the clock twice a step);
//  - BulletReplay: the same world stepped by Bullet alone along the very drive of the play. A play of
//    its own (untimed: recording costs time) records, in every step from the moment the driver sits
//    with the engine on, what the game hands Bullet: each wheel's steering, engine force and brake, the
//    forces on the moving bodies and the poses of the kinematic objects (the seated driver, the
//    triggers carried by the car). A second world,
//    brought to the same moment, is then stepped by stepSimulation alone with those inputs written
//    straight into Bullet (no scripts, no rendering, no planner); the car drives the same path (the gap
//    between the two cars' final positions is printed);
//  - PlayAndReplayPaired: the headline ratio, from pairs of one play and one replay timed one right
//    after the other (the replay first in every other pair), so that both halves of a pair see the
//    machine at the same speed;
//  - BulletAlone: as the replay, but the car stands still with the engine on for as many steps;
//    our frame's cost over the bare physics step is the play's wall time over the Bullet time;
//  - LayoutLoad: reading, parsing and instantiating the level's layout;
//  - Plan: the driver's path search alone, from the level's start marker into its bay, in microseconds
//    (with the expansions, the path's points and a digest of their bits, to tell two builds' paths apart);
//  - PeakMemory: the largest resident size of `parking-game --headless --level N --autopilot`.
// The floor the frame must keep: the whole game frame at least kFloorSpeed times real time, and our
// frame at most kFloorRatio times the bare physics step (the paired median); the last lines say
// whether it is met, with the figures.
// One core, Release: cmake --preset release && cmake --build build/release --target bench_autopilot.
//   bench_autopilot [--level N]   (default 100, a slalom in the middle of the curve)
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Options.hpp"
#include "app/Systems.hpp"
#include "autopilot/Autopilot.hpp"
#include "autopilot/GameSession.hpp"
#include "game/StaticVariables.hpp"
#include "platform/core/Log.hpp"
#include "platform/physics/BulletBridge.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/World.hpp"
#include "scenes/GameScene.hpp"
#include "scenes/Scenes.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;
constexpr double kFloorSpeed = 500.0;
constexpr double kFloorRatio = 1.5;
int gLevel = 100;

std::filesystem::path scratch() {
  const auto dir =
      std::filesystem::temp_directory_path() / ("pg-bench-autopilot-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// The game world of the level, as the program builds it headless.
std::unique_ptr<platform::World> gameWorld() {
  auto world = std::make_unique<platform::World>();
  world->service<platform::Prefs>().open(scratch() / "settings.db");
  app::Options options;
  options.headless = true;
  app::installSystems(*world, options, std::nullopt);
  scenes::registerScenes(*world);
  game::StaticVariables::currentLevel = gLevel;
  world->loadSceneNow(scenes::kGameSceneLeft);
  return world;
}

// What the game hands Bullet in one step, by the index of each collision object in the world's array
// (two worlds built the same way list their objects in the same order).
struct StepInputs {
  struct Wheel {
    float steering, engineForce, brake;
  };
  struct Push {
    int object;
    btVector3 force, torque;  // besides gravity
  };
  std::vector<std::pair<int, btTransform>> kinematicPoses;
  std::vector<Push> pushes;
  std::vector<Wheel> wheels;
};

btRaycastVehicle* vehicleOf(platform::World& world) {
  platform::GameObject* car = world.find("PlayerCar");
  auto* body = car ? car->getComponent<platform::Rigidbody>() : nullptr;
  if (!body) return nullptr;
  for (btActionInterface* a : platform::physics_bridge::actionsOf(*body))
    if (auto* v = dynamic_cast<btRaycastVehicle*>(a)) return v;
  return nullptr;
}

// Bullet runs actions after integrating a step, before the next one: by then the step's inputs are all
// in place (the game's vehicle itself runs before the step, from the physics layer).
class StepRecorder final : public btActionInterface {
 public:
  StepRecorder(btDiscreteDynamicsWorld& world, btRaycastVehicle& vehicle)
      : world_(world), vehicle_(vehicle) {}
  void updateAction(btCollisionWorld*, btScalar) override {
    StepInputs in;
    const btCollisionObjectArray& objects = world_.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
      const btCollisionObject* o = objects[i];
      if (o->isKinematicObject()) {
        in.kinematicPoses.emplace_back(i, o->getWorldTransform());
      } else if (const btRigidBody* b = btRigidBody::upcast(o); b && !b->isStaticObject()) {
        const btVector3 gravity = b->getGravity() * (b->getInvMass() > 0.0f ? 1.0f / b->getInvMass() : 0.0f);
        in.pushes.push_back({i, b->getTotalForce() - gravity, b->getTotalTorque()});
      }
    }
    for (int w = 0; w < vehicle_.getNumWheels(); ++w) {
      const btWheelInfo& info = vehicle_.getWheelInfo(w);
      in.wheels.push_back({info.m_steering, info.m_engineForce, info.m_brake});
    }
    steps.push_back(std::move(in));
  }
  void debugDraw(btIDebugDraw*) override {}
  std::vector<StepInputs> steps;

 private:
  btDiscreteDynamicsWorld& world_;
  btRaycastVehicle& vehicle_;
};

void applyInputs(const StepInputs& in, btDiscreteDynamicsWorld& world, btRaycastVehicle& vehicle) {
  btCollisionObjectArray& objects = world.getCollisionObjectArray();
  for (const auto& [i, pose] : in.kinematicPoses) objects[i]->setWorldTransform(pose);
  for (const StepInputs::Push& p : in.pushes) {
    btRigidBody* b = btRigidBody::upcast(objects[p.object]);
    b->applyCentralForce(p.force);
    b->applyTorque(p.torque);
  }
  for (int w = 0; w < vehicle.getNumWheels(); ++w) {
    vehicle.setSteeringValue(in.wheels[static_cast<std::size_t>(w)].steering, w);
    vehicle.applyEngineForce(in.wheels[static_cast<std::size_t>(w)].engineForce, w);
    vehicle.setBrake(in.wheels[static_cast<std::size_t>(w)].brake, w);
  }
}

// A fresh game world played until the driver sits in the car with the engine on.
std::unique_ptr<platform::World> worldWithDriverSeated() {
  auto world = gameWorld();
  autopilot::Autopilot& driver = autopilot::attachToGame(*world, false);
  while (driver.state() == autopilot::Autopilot::State::WaitingForEngine && world->time().time < 30.0)
    world->frame(kFrame);
  return world;
}

std::vector<StepInputs> gDrive;  // the play's inputs from the driver's seating on
btVector3 gPlayEnd;              // where the play's car ended

struct Play {
  double gameSeconds = 0.0;
  double wallSeconds = 0.0;
  double longestFrame = 0.0;      // the frame that plans
  double bulletSeconds = 0.0;     // inside stepSimulation
  double driveGameSeconds = 0.0;  // the frames from the driver's seating on (those the replay repeats)
  double driveWallSeconds = 0.0;
  bool won = false;
};

// One play from the scene's start to the end. With `record`, it also keeps the drive's inputs; with
// `timeBullet`, the physics layer times each stepSimulation call. Both cost time (the clock is read
// twice a step), so the plays that time the whole frame do neither.
enum class PlayKind { Timed, BulletTimed, Recorded };
Play playOnce(PlayKind kind = PlayKind::Timed) {
  const bool record = kind == PlayKind::Recorded;
  auto world = gameWorld();
  autopilot::Autopilot& driver = autopilot::attachToGame(*world, false);
  platform::PhysicsWorld::of(*world).setStepTiming(kind == PlayKind::BulletTimed);
  btDiscreteDynamicsWorld& bullet =
      platform::physics_bridge::dynamicsWorld(platform::PhysicsWorld::of(*world));
  std::unique_ptr<StepRecorder> recorder;
  Play p;
  // The clock is read round each frame only until the driver has its plan (the frame that plans is the
  // longest of those); the frames of the drive are timed as one block, as the replay times its steps, so
  // that reading the clock costs the play no more than it costs the replay.
  std::optional<Clock::time_point> driveStarted;
  autopilot::OutcomeWatch outcome(*world);
  while (world->time().time < 180.0) {
    const bool driving = driver.state() != autopilot::Autopilot::State::WaitingForEngine;
    if (driving && !driveStarted) {
      // From here on the steps are those the replay repeats (its world is seated at this very frame).
      if (btRaycastVehicle* vehicle = vehicleOf(*world); record && vehicle) {
        recorder = std::make_unique<StepRecorder>(bullet, *vehicle);
        bullet.addAction(recorder.get());
      }
      driveStarted = Clock::now();
    }
    if (driving) {
      world->frame(kFrame);
      p.driveGameSeconds += kFrame;
    } else {
      const auto t0 = Clock::now();
      world->frame(kFrame);
      const double s = std::chrono::duration<double>(Clock::now() - t0).count();
      p.wallSeconds += s;
      p.longestFrame = std::max(p.longestFrame, s);
    }
    if (outcome.read() != autopilot::Outcome::Playing) break;
  }
  if (driveStarted) {
    p.driveWallSeconds = std::chrono::duration<double>(Clock::now() - *driveStarted).count();
    p.wallSeconds += p.driveWallSeconds;
  }
  p.gameSeconds = world->time().time + kFrame;
  p.bulletSeconds = platform::PhysicsWorld::of(*world).solverSeconds();
  p.won = autopilot::gameOutcome(*world) == autopilot::Outcome::Won;
  if (recorder) {
    bullet.removeAction(recorder.get());
    gDrive = std::move(recorder->steps);
    if (btRaycastVehicle* vehicle = vehicleOf(*world))
      gPlayEnd = vehicle->getRigidBody()->getCenterOfMassPosition();
  }
  return p;
}

double gPlaySpeed = 0.0, gPlaySpeedNoPlan = 0.0, gDriveSpeed = 0.0, gBulletInPlaySpeed = 0.0,
       gBulletSpeed = 0.0, gGameSeconds = 0.0, gLoadMs = 0.0;

void LevelPlay(benchmark::State& state) {
  Play total;
  int runs = 0, won = 0;
  for (auto _ : state) {
    const Play p = playOnce();
    total.gameSeconds += p.gameSeconds;
    total.wallSeconds += p.wallSeconds;
    total.longestFrame += p.longestFrame;
    total.driveGameSeconds += p.driveGameSeconds;
    total.driveWallSeconds += p.driveWallSeconds;
    won += p.won;
    ++runs;
  }
  gGameSeconds = total.gameSeconds / runs;
  gPlaySpeed = total.gameSeconds / total.wallSeconds;
  gPlaySpeedNoPlan = total.gameSeconds / (total.wallSeconds - total.longestFrame);
  gDriveSpeed = total.driveGameSeconds / total.driveWallSeconds;
  state.counters["game_s"] = gGameSeconds;
  state.counters["x_realtime"] = gPlaySpeed;
  state.counters["x_realtime_without_planning"] = gPlaySpeedNoPlan;
  state.counters["drive_x_realtime"] = gDriveSpeed;
  state.counters["won"] = won;
}

// The same play with each stepSimulation call timed: the bare physics steps of the play itself.
void BulletInPlay(benchmark::State& state) {
  double game = 0.0, bullet = 0.0;
  for (auto _ : state) {
    const Play p = playOnce(PlayKind::BulletTimed);
    game += p.gameSeconds;
    bullet += p.bulletSeconds;
  }
  gBulletInPlaySpeed = bullet > 0.0 ? game / bullet : 0.0;
  state.counters["x_realtime"] = gBulletInPlaySpeed;
}

double gReplaySpeed = 0.0, gReplayGap = -1.0;

struct Replay {
  double gameSeconds = 0.0;
  double wallSeconds = 0.0;
  double endGap = -1.0;  // metres between the replayed car's final position and the play's
};

// The recorded drive stepped by Bullet alone in a fresh world seated at the drive's first step; only
// the steps are timed. Needs gDrive (a Recorded play); nullopt when the world has no vehicle.
std::optional<Replay> replayOnce() {
  auto world = worldWithDriverSeated();
  btDiscreteDynamicsWorld& bullet =
      platform::physics_bridge::dynamicsWorld(platform::PhysicsWorld::of(*world));
  btRaycastVehicle* vehicle = vehicleOf(*world);
  if (!vehicle || gDrive.empty()) return std::nullopt;
  Replay r;
  const auto t0 = Clock::now();
  for (const StepInputs& in : gDrive) {
    applyInputs(in, bullet, *vehicle);
    bullet.stepSimulation(0.02f, 0);
  }
  r.wallSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
  r.gameSeconds = static_cast<double>(gDrive.size()) * 0.02;
  r.endGap = static_cast<double>((vehicle->getRigidBody()->getCenterOfMassPosition() - gPlayEnd).length());
  return r;
}

void BulletReplay(benchmark::State& state) {
  double wall = 0.0, game = 0.0;
  if (gDrive.empty()) (void)playOnce(PlayKind::Recorded);
  for (auto _ : state) {
    state.PauseTiming();
    const std::optional<Replay> r = replayOnce();
    state.ResumeTiming();
    if (!r) {
      state.SkipWithError("no recorded drive");
      break;
    }
    wall += r->wallSeconds;
    game += r->gameSeconds;
    gReplayGap = r->endGap;
  }
  gReplaySpeed = wall > 0.0 ? game / wall : 0.0;
  state.counters["x_realtime"] = gReplaySpeed;
  state.counters["end_gap_m"] = gReplayGap;
}

// The headline ratio from pairs: each iteration times one whole play and, right before or after it (in
// turns), one replay, and takes the ratio of their speeds. The machine's speed drifts over the seconds
// between the separate benchmarks above (other work on the host, clock changes); within a pair both halves
// see the same machine, so the median over the pairs is the steadier figure.
struct PairedRatio {
  double median = 0.0, lowest = 0.0, highest = 0.0;
  double medianNoPlan = 0.0;
  int pairs = 0;
};
PairedRatio gPaired;

double medianOf(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::ranges::sort(v);
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

void PlayAndReplayPaired(benchmark::State& state) {
  if (gDrive.empty()) (void)playOnce(PlayKind::Recorded);
  std::vector<double> ratios, ratiosNoPlan;
  for (auto _ : state) {
    // Every other pair runs its replay first, so that a machine speeding up or slowing down over a pair
    // favours neither half.
    const bool replayFirst = ratios.size() % 2 == 1;
    std::optional<Replay> r;
    state.PauseTiming();
    if (replayFirst) r = replayOnce();
    state.ResumeTiming();
    const Play p = playOnce();
    state.PauseTiming();
    if (!replayFirst) r = replayOnce();
    state.ResumeTiming();
    if (!r || r->wallSeconds <= 0.0) {
      state.SkipWithError("no recorded drive");
      break;
    }
    const double replaySpeed = r->gameSeconds / r->wallSeconds;
    ratios.push_back(replaySpeed / (p.gameSeconds / p.wallSeconds));
    ratiosNoPlan.push_back(replaySpeed / (p.gameSeconds / (p.wallSeconds - p.longestFrame)));
  }
  if (ratios.empty()) return;
  gPaired.pairs = static_cast<int>(ratios.size());
  gPaired.median = medianOf(ratios);
  gPaired.medianNoPlan = medianOf(ratiosNoPlan);
  gPaired.lowest = *std::ranges::min_element(ratios);
  gPaired.highest = *std::ranges::max_element(ratios);
  state.counters["ratio_median"] = gPaired.median;
}

void BulletAlone(benchmark::State& state) {
  const double gameSeconds = gGameSeconds > 0.0 ? gGameSeconds : 30.0;
  const long steps = static_cast<long>(gameSeconds / 0.02);
  double wall = 0.0, game = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    auto world = worldWithDriverSeated();
    btDiscreteDynamicsWorld& bullet =
        platform::physics_bridge::dynamicsWorld(platform::PhysicsWorld::of(*world));
    state.ResumeTiming();
    const auto t0 = Clock::now();
    for (long i = 0; i < steps; ++i) bullet.stepSimulation(0.02f, 0);
    wall += std::chrono::duration<double>(Clock::now() - t0).count();
    game += static_cast<double>(steps) * 0.02;
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  gBulletSpeed = game / wall;
  state.counters["x_realtime"] = gBulletSpeed;
}

void LayoutLoad(benchmark::State& state) {
  auto world = gameWorld();  // the kinds registered and the engine services installed, as in the game
  const std::string path = "New Folder/Level_" + std::to_string(gLevel);
  double total = 0.0;
  long n = 0;
  for (auto _ : state) {
    platform::Resources::clearCache();
    const auto t0 = Clock::now();
    platform::GameObject* root = platform::Resources::instantiate(*world, path);
    total += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    ++n;
    state.PauseTiming();
    if (root) world->destroy(*root);
    world->frame(kFrame);
    state.ResumeTiming();
  }
  gLoadMs = total / static_cast<double>(n);
  state.counters["ms"] = gLoadMs;
}

// The search the driver makes, on the level as the driver reads it from the game world.
double gPlanMicros = 0.0;
void Plan(benchmark::State& state) {
  std::optional<autopilot::LevelGeometry> level;
  {
    auto world = gameWorld();
    const autopilot::Autopilot& driver = autopilot::attachToGame(*world, false);
    while (!driver.level() && world->time().time < 30.0) world->frame(kFrame);
    if (driver.level()) level = *driver.level();
  }
  if (!level) {
    state.SkipWithError("the driver read no level");
    return;
  }
  const autopilot::CarShape car;
  const autopilot::PlannerSettings settings = autopilot::Autopilot::Settings{}.planner;
  const autopilot::PlanGoal goal{level->bay, true};
  autopilot::PlanResult plan;
  double total = 0.0;
  int n = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    plan = autopilot::planPath(car, level->obstacles, level->start, goal, settings);
    total += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    ++n;
    benchmark::DoNotOptimize(plan.path.data());
  }
  gPlanMicros = total / static_cast<double>(std::max(1, n));
  // FNV-1a over the bits of every point: the same digest means the same path to the bit.
  std::uint64_t digest = 14695981039346656037ull;
  const auto mix = [&](const void* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      digest ^= static_cast<const unsigned char*>(bytes)[i];
      digest *= 1099511628211ull;
    }
  };
  for (const autopilot::PathPoint& p : plan.path) {
    mix(&p.pose.x, sizeof(float));
    mix(&p.pose.z, sizeof(float));
    mix(&p.pose.yaw, sizeof(float));
    mix(&p.curvature, sizeof(float));
    mix(&p.direction, sizeof(int));
  }
  // Once per run (the library calls this a few times while it settles the number of iterations).
  static bool printed = false;
  if (!printed)
    std::printf("Plan of level %d: %s, %d expansions, %zu points, digest %016llx\n", gLevel,
                plan.found ? "found" : "none", plan.expansions, plan.path.size(),
                static_cast<unsigned long long>(digest));
  printed = true;
  state.counters["us"] = gPlanMicros;
  state.counters["expansions"] = plan.expansions;
}

// Peak resident memory of the program's own headless run, in MB.
double peakMemoryOfHeadlessRun() {
  const auto dir = scratch();
  const std::string level = std::to_string(gLevel);
  const pid_t child = ::fork();
  if (child == 0) {
    const int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, 1);
    ::dup2(devnull, 2);
    const std::string dataDir = dir.string();
    ::execl(PG_GAME_BINARY, PG_GAME_BINARY, "--headless", "--autopilot", "--level", level.c_str(),
            "--data-dir", dataDir.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  std::filesystem::remove_all(dir);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--level") == 0) gLevel = std::atoi(argv[i + 1]);
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--level") == 0) {
      ++i;
      continue;
    }
    args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  platform::log::setStderr(false);
  const auto data = scratch();
  platform::Resources::setAssetsRoot(PG_ASSETS_DIR);

  benchmark::RegisterBenchmark("LevelPlay", LevelPlay)->Iterations(20)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BulletInPlay", BulletInPlay)->Iterations(20)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BulletReplay", BulletReplay)->Iterations(20)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("PlayAndReplayPaired", PlayAndReplayPaired)
      ->Iterations(21)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BulletAlone", BulletAlone)->Iterations(20)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LayoutLoad", LayoutLoad)->MinTime(1.0)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Plan", Plan)->MinTime(0.5)->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  const double peak = peakMemoryOfHeadlessRun();

  std::printf("\nLevel %d played by the automatic driver: %.1f s of game time\n", gLevel, gGameSeconds);
  std::printf(
      "  whole game frame:       %7.0f x real time (%.0f x without the frame that plans; floor: at least "
      "%.0f)\n",
      gPlaySpeed, gPlaySpeedNoPlan, kFloorSpeed);
  std::printf(
      "  Bullet within the play: %7.0f x real time (the play's own stepSimulation calls, timed in plays of "
      "their own)\n",
      gBulletInPlaySpeed);
  std::printf(
      "  Bullet alone, replayed: %7.0f x real time (the play's drive, %zu steps; the cars end %.3f m "
      "apart)\n",
      gReplaySpeed, gDrive.size(), gReplayGap);
  std::printf("  Bullet alone, standing: %7.0f x real time (the car standing with the engine on)\n",
              gBulletSpeed);
  if (gPaired.median > 0.0)
    std::printf(
        "  our frame / bare step:  %7.2f (%.2f without planning; floor: at most %.2f), the median of %d "
        "pairs of a play and a replay next to it (lowest %.2f, highest %.2f)\n",
        gPaired.median, gPaired.medianNoPlan, kFloorRatio, gPaired.pairs, gPaired.lowest, gPaired.highest);
  if (gPlaySpeed > 0.0) {
    std::printf(
        "                          %7.2f (%.2f without planning), the separate plays and replays above\n",
        gReplaySpeed / gPlaySpeed, gReplaySpeed / gPlaySpeedNoPlan);
    std::printf(
        "                          %7.2f, the frames after the one that plans (from the seating on) against "
        "the replay of them\n",
        gReplaySpeed / gDriveSpeed);
    std::printf("                          %7.2f (%.2f without planning), the play's own steps\n",
                gBulletInPlaySpeed / gPlaySpeed, gBulletInPlaySpeed / gPlaySpeedNoPlan);
    std::printf(
        "                          %7.2f (%.2f without planning), Bullet alone with the car standing\n",
        gBulletSpeed / gPlaySpeed, gBulletSpeed / gPlaySpeedNoPlan);
  }
  std::printf("  layout load:            %7.2f ms (goal: under 20 ms)\n", gLoadMs);
  if (gPlanMicros > 0.0) std::printf("  the path search alone:  %7.0f us\n", gPlanMicros);
  std::printf("  peak memory, headless:  %7.1f MB (goal: under 80 MB)\n", peak);
  const bool fastEnough = gPlaySpeed >= kFloorSpeed;
  const bool leanEnough = gPaired.median > 0.0 && gPaired.median <= kFloorRatio;
  std::printf(
      "\nFloor %s: %.0f x real time (at least %.0f: %s), our frame %.2f x the bare step (at most %.2f: %s)\n",
      fastEnough && leanEnough ? "met" : "NOT met", gPlaySpeed, kFloorSpeed, fastEnough ? "met" : "not met",
      gPaired.median, kFloorRatio, leanEnough ? "met" : "not met");
  std::filesystem::remove_all(data);
  benchmark::Shutdown();
  return 0;
}
