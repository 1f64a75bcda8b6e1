#pragma once
// Faster retries: the second and later starts of a level in one run may skip its intro. While the
// intro runs (until the level controller has handed the camera to the follow camera and the driver sits
// at the wheel), a key press, a click or a tap fast-forwards the level's clock: every step of the start
// (the intro's end state, the driver walking, getting in, "Steering", the engine start) still happens,
// in order, in a fraction of a second of real time. The clock goes back to normal as soon as the driver
// is seated and the intro has ended, or when the script goes away.
//
// `hint` (a label object) is shown while a skip is on offer. The world keeps the set of level indices
// started so far. Main thread only.
#include "platform/scene/Component.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Handle.hpp"

namespace level {

class Engine;

class IntroSkip : public platform::Behaviour {
 public:
  static constexpr float kFastForward = 12.0f;  // time scale while skipping
  static constexpr int kFastSteps = 12;         // physics steps a frame may catch up while skipping

  platform::Ref<Engine> engine;
  platform::Ref<platform::GameObject> hint;

  void start() override;
  void update() override;
  void onDestroy() override;
  // {"offered", "skipping"}
  void describe(nlohmann::json& out) const override;

  bool skipping() const { return skipping_; }

 private:
  void finish();
  void restoreClock();
  bool offered_ = false;
  bool skipping_ = false;
  int savedSteps_ = 8;
};

}  // namespace level
