#pragma once
// The result of a won level, on the level-completed panel. When the level controller takes a win, the
// script reads how the car stands in the bay (the parking rule's own inputs: the distance of the car's
// origin from the bay's centre in x-z, units, and the angle between the two axes, degrees) and the time
// from the engine's start (or from the scene's start when no driver sat down) to the win; it gives one
// to three stars (game/LevelStars.hpp), stores the level's best under "levelStars<index>", and fills
// `details` and the three star images (`stars`, full or empty pictures). Once per scene; nothing during
// a SHOW ME demonstration (Engine::demonstration), which is not a win. Main thread; references are weak.
#include <array>
#include <memory>

#include "platform/scene/Component.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Handle.hpp"

namespace platform {
class Sprite;
namespace ui {
class Image;
class Label;
}  // namespace ui
}  // namespace platform

namespace level {

class Engine;

struct Result {
  float seconds = 0.0f;
  float offCentre = 0.0f;     // units
  float headingError = 0.0f;  // degrees
  int stars = 0;
};

class LevelResult : public platform::Behaviour {
 public:
  platform::Ref<Engine> engine;
  platform::Ref<platform::GameObject> car;
  platform::Ref<platform::ui::Label> details;
  std::array<platform::Ref<platform::ui::Image>, 3> stars;
  std::shared_ptr<const platform::Sprite> fullStar, emptyStar;

  void start() override;
  void update() override;
  // {"taken", "level", "seconds", "offCentre", "headingError", "stars"}
  void describe(nlohmann::json& out) const override;

  bool taken() const { return taken_; }
  const Result& result() const { return result_; }

 private:
  void take();
  int level_ = 0;
  double startedAt_ = 0.0;
  bool seatedSeen_ = false;
  bool taken_ = false;
  Result result_;
};

}  // namespace level
