#pragma once
// The game as the program runs it, in-process and headless: every engine service installed by the
// program's own installSystems, every scene registered, the hand-made layouts of tests/flows/assets, a
// fresh data folder (settings store, ads.jsonl, analytics.jsonl) and the log captured. Frames last 1/60 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Options.hpp"
#include "app/Services.hpp"
#include "app/Systems.hpp"
#include "character/Character.hpp"
#include "game/StaticVariables.hpp"
#include "level/Engine.hpp"
#include "level/IntroSkip.hpp"
#include "level/ShowMe.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/core/Config.hpp"
#include "platform/core/Log.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/World.hpp"
#include "platform/sdk/EventAnalyticsSdk.hpp"
#include "platform/sdk/JournalFixture.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/CarInput.hpp"
#include "scenes/GameScene.hpp"
#include "scenes/Scenes.hpp"

namespace flowtest {

inline constexpr float kFrame = 1.0f / 60.0f;
inline constexpr float kBayZ = 14.0f;  // the fixtures' bay centre, straight ahead of the start

// Drives straight up the lane and stops with the car's origin on the bay's centre.
inline platform::vehicle::CarInputs parkInTheBay(const platform::vehicle::CarController& car) {
  const glm::vec3 p = car.transform().position();
  const float v = car.forwardSpeed();
  const float remaining = kBayZ - p.z;
  platform::vehicle::CarInputs in;
  in.steer = std::clamp(-0.4f * p.x, -1.0f, 1.0f);
  const float target = std::min(4.0f, std::sqrt(2.0f * 1.5f * std::max(remaining - 0.1f, 0.0f)));
  if (remaining > 0.15f) {
    if (v < target - 0.1f) in.gas = 0.5f;
    if (v > target + 0.3f && v > 0.3f) in.brake = std::clamp((v - target) * 0.5f, 0.15f, 1.0f);
  } else {
    in.handbrake = true;
    if (v > 0.4f) in.brake = 1.0f;
  }
  return in;
}

class FlowWorld : public ::testing::Test {
 protected:
  FlowWorld() {
    app::Options options;
    options.headless = true;
    options.assetsDir = PG_FLOW_ASSETS;
    options.dataDir = data.path();
    app::setUpServices(world, options);
    platform::Resources::clearCache();
    game::StaticVariables::crashed = false;
    game::StaticVariables::parked = false;
    game::StaticVariables::currentLevel = 0;
    game::StaticVariables::steerPosition = 0;
    platform::AudioListener::setVolume(1.0f);
    app::installSystems(world, options, std::nullopt);
    scenes::registerScenes(world);
  }
  ~FlowWorld() override {
    world.service<platform::sdk::EventAnalyticsSdk>().waitForDependencyCheck();
    world.service<platform::Prefs>().close();
    platform::AudioListener::setVolume(1.0f);
  }

  // Loads a game scene at this level index, as the menu's Play leaves the game state.
  void play(int level, int scene = scenes::kGameSceneLeft) {
    game::StaticVariables::currentLevel = level;
    world.loadSceneNow(scene);
  }
  void run(float seconds) {
    const double until = world.time().time + seconds - 1e-6;
    while (world.time().time < until) world.frame(kFrame);
  }
  // Steps frames until `done` holds (checked after each frame) or `limit` seconds pass; the game time
  // when it held, or nullopt.
  std::optional<double> runUntil(const std::function<bool()>& done, float limit) {
    const double until = world.time().time + limit;
    while (world.time().time < until) {
      world.frame(kFrame);
      if (done()) return world.time().time;
    }
    return std::nullopt;
  }
  // The game time of the poll that takes the outcome.
  double runUntilOutcome(float limit = 20.0f) {
    auto t = runUntil([&] { return engine().ended(); }, limit);
    EXPECT_TRUE(t.has_value()) << "no outcome within " << limit << " s";
    return t.value_or(0.0);
  }
  // The driver is in the seat and the follow camera hands driving over: the car takes inputs now.
  void runUntilDriving() {
    ASSERT_TRUE(runUntil(
        [&] { return engine().driverSeated() && engine().introEnded() && car().engineRunning(); }, 12.0f));
    run(0.6f);  // the scene manager comes 0.5 s after the intro
  }

  platform::GameObject* find(std::string_view name) const { return world.find(name); }
  platform::GameObject& object(std::string_view name) const {
    platform::GameObject* o = world.find(name);
    if (!o) throw std::runtime_error("no object " + std::string(name));
    return *o;
  }
  // Active in the hierarchy (an inactive object cannot be found by name, so look among all objects).
  bool shown(std::string_view name) const {
    for (platform::GameObject* o : world.objects())
      if (o->name() == name && !o->isDestroyed() && o->activeInHierarchy()) return true;
    return false;
  }
  platform::GameObject* anyNamed(std::string_view name) const {
    for (platform::GameObject* o : world.objects())
      if (o->name() == name && !o->isDestroyed()) return o;
    return nullptr;
  }
  // The child named `child` of `panel` is active itself (its panel may still be hidden).
  bool childShown(std::string_view panel, std::string_view child) const {
    platform::GameObject* p = anyNamed(panel);
    if (!p) return false;
    for (int i = 0; i < p->transform().childCount(); ++i)
      if (platform::GameObject& c = p->transform().child(i)->gameObject(); c.name() == child)
        return c.activeSelf();
    return false;
  }
  bool childShown(std::string_view panel, int index) const {
    platform::GameObject* p = anyNamed(panel);
    return p && p->transform().child(index)->gameObject().activeSelf();
  }
  level::Engine& engine() const { return *object("Engine").getComponent<level::Engine>(); }
  platform::vehicle::CarController& car() const {
    return *object("PlayerCar").getComponent<platform::vehicle::CarController>();
  }
  platform::Rigidbody& carBody() const { return *object("PlayerCar").getComponent<platform::Rigidbody>(); }
  character::Character& driver() const { return *object("DriverBody").getComponent<character::Character>(); }

  // Takes the car from the on-screen controls, as the automatic driver does, and drives it each frame
  // with `inputs` (called before each frame) until `done` holds or `limit` seconds pass.
  std::optional<double> drive(const std::function<platform::vehicle::CarInputs()>& inputs,
                              const std::function<bool()>& done, float limit) {
    if (auto* controls = world.findComponent<platform::vehicle::CarInput>()) controls->setEnabled(false);
    const double until = world.time().time + limit;
    while (world.time().time < until) {
      car().setInputs(inputs());
      world.frame(kFrame);
      if (done()) return world.time().time;
    }
    return std::nullopt;
  }

  // Every ad request and analytics event recorded so far.
  std::vector<nlohmann::json> adRequests(std::string_view kind) const {
    std::vector<nlohmann::json> out;
    for (const auto& line : data.lines("ads.jsonl"))
      if (line.value("kind", "") == kind) out.push_back(line);
    return out;
  }
  std::vector<nlohmann::json> analytics(std::string_view event) const {
    std::vector<nlohmann::json> out;
    for (const auto& line : data.lines("analytics.jsonl"))
      if (line.value("event", "") == event) out.push_back(line);
    return out;
  }

  sdktest::TempDataDir data;
  platform::log::Capture log;
  platform::World world;
};

}  // namespace flowtest
