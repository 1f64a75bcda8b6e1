// The on-screen controls' pictures in the game scene, headless on the flow tests' hand-made layouts:
// each picture is posed from its input again whenever the input or the picture itself was changed.
#include <gtest/gtest.h>

#include <cmath>

#include "FlowWorld.hpp"
#include "platform/ui/Widgets.hpp"

using namespace flowtest;

namespace {

class GameScenePictures : public FlowWorld {
 protected:
  platform::Transform& picture(const char* name) const { return object(name).transform(); }
  platform::ui::Slider& slider(const char* name) const {
    return *object(name).getComponent<platform::ui::Slider>();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(kFrame);
  }
};

}  // namespace

TEST_F(GameScenePictures, ThePedalPictureTiltsAndForeshortensAfterEveryChange) {
  play(0);
  run(0.1f);
  platform::Transform& pedal = picture("GasPedalPicture");
  // The tilt is written after the updates, the foreshortening read from it in the next frame's.
  auto expectTilt = [&](float degrees, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_NEAR(platform::eulerFromQuat(pedal.rotation()).x, degrees, 1e-3f);
    EXPECT_NEAR(pedal.localScale().y, std::cos(glm::radians(degrees)), 1e-5f);
  };
  slider("GasPedal").setValue(0.5f);
  frames(2);
  expectTilt(20.0f, "pressed half way");

  // Something else turns and scales the picture while the pedal holds still: both come back.
  pedal.setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  pedal.setLocalScale(glm::vec3(1.0f));
  frames(2);
  expectTilt(20.0f, "after the picture was turned and scaled elsewhere");

  slider("GasPedal").setValue(0.25f);
  frames(2);
  expectTilt(10.0f, "pressed a quarter");
}

TEST_F(GameScenePictures, TheWheelPictureTurnsWithTheWheelAndBackAfterBeingTurnedElsewhere) {
  play(0);
  run(0.1f);
  platform::Transform& wheel = picture("SteeringWheelPicture");
  auto turn = [&] { return platform::eulerFromQuat(wheel.localRotation()).z; };
  slider("SteeringWheel").setValue(0.5f);
  frames(1);
  EXPECT_NEAR(turn(), 360.0f - 0.5f * 135.0f, 1e-3f);

  wheel.setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  frames(1);
  EXPECT_NEAR(turn(), 360.0f - 0.5f * 135.0f, 1e-3f)
      << "the wheel's value held still, the picture was turned";

  slider("SteeringWheel").setValue(-0.2f);
  frames(1);
  EXPECT_NEAR(turn(), 0.2f * 135.0f, 1e-3f);
}
