#pragma once
// A level played without the game's scenes, for tests, tools and benchmarks: a World with physics, a
// flat ground (layer 8), the player's car "PlayerCar" (layer 9, a CarController with its chassis box)
// standing on the layout's start marker, the layout itself, and the game's two outcome rules: any
// contact of the car's body with something other than the ground loses, and resting in the bay by the
// parking rule (src/game/ParkingRule.hpp, checked every 0.25 s while the car overlaps "Area_Finish")
// wins. Either outcome freezes the car, as the level controller does. The engine starts once the car
// has settled on its wheels (the game starts it when the driver sits).
//
// Headless and deterministic: every frame lasts `frameSeconds`. Owns its World; main thread.
#include <memory>
#include <string>

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "autopilot/Autopilot.hpp"
#include "platform/core/Result.hpp"

namespace platform {
class World;
class GameObject;
}  // namespace platform

namespace autopilot {

enum class Outcome { Playing, Won, Lost };
const char* outcomeName(Outcome outcome);

struct LevelRunOptions {
  bool withAutopilot = true;
  Autopilot::Settings autopilot;
  float frameSeconds = 1.0f / 60.0f;
  float engineStartSeconds = 1.0f;
};

class LevelRun {
 public:
  // From a layout document (nlohmann JSON node tree) or from the layout asset path
  // ("New Folder/Level_3", read through platform::Resources). Errors: the layout could not be read or
  // has no start marker.
  static platform::Result<std::unique_ptr<LevelRun>> fromLayout(const nlohmann::json& layout,
                                                                LevelRunOptions options = {});
  static platform::Result<std::unique_ptr<LevelRun>> fromAsset(const std::string& path,
                                                               LevelRunOptions options = {});
  ~LevelRun();

  // Runs frames until an outcome or until `seconds` of game time have passed in this call.
  Outcome run(double seconds);
  void frame();
  Outcome outcome() const;
  double gameSeconds() const;
  platform::World& world() { return *world_; }
  platform::GameObject& car() { return *car_; }
  Autopilot* autopilot() { return autopilot_; }
  // Where the car's origin stands and its heading in degrees.
  glm::vec3 carPosition() const;
  float carHeading() const;
  // What the car touched first, when it lost.
  const std::string& touched() const;

 private:
  LevelRun() = default;
  platform::Result<void> build(const nlohmann::json& layout, const LevelRunOptions& options);

  std::unique_ptr<platform::World> world_;
  platform::GameObject* car_ = nullptr;
  Autopilot* autopilot_ = nullptr;
  class Referee;
  Referee* referee_ = nullptr;
  float frameSeconds_ = 1.0f / 60.0f;
};

}  // namespace autopilot
