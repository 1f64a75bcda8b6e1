// The TEST DRIVE playground, headless and in-process: reached from the menu's button, the alternate car
// with its aids under the keys the help overlay lists, the orbit camera on the car, and the ways back.
#include <gtest/gtest.h>

#include "FlowWorld.hpp"
#include "cameras/CameraController.hpp"
#include "cameras/Newcamrotatetry.hpp"
#include "extras/CarControllerAlt.hpp"
#include "extras/CarPhysics.hpp"
#include "extras/TractionHelper.hpp"
#include "extras/Wing.hpp"
#include "overlay/CGUI.hpp"
#include "overlay/ShowFps.hpp"
#include "platform/input/Input.hpp"
#include "scenes/MenuScene.hpp"
#include "scenes/TestDriveScene.hpp"

using namespace flowtest;

namespace {

class TestDrive : public FlowWorld {
 protected:
  void click(std::string name) {
    platform::Input::of(world).queueClick(std::move(name));
    world.frame(kFrame);
    world.frame(kFrame);
  }
  void press(const char* key) {
    platform::Input::of(world).queueKey(key, true);
    world.frame(kFrame);
    platform::Input::of(world).queueKey(key, false);
    world.frame(kFrame);
  }
  void hold(const char* key, float seconds) {
    platform::Input::of(world).queueKey(key, true);
    run(seconds);
    platform::Input::of(world).queueKey(key, false);
    world.frame(kFrame);
  }
  std::string scene() const { return world.activeScene()->name; }
  platform::GameObject& car() const { return object("TestCar"); }
  extras::CarPhysics& aids() const { return *car().getComponent<extras::CarPhysics>(); }
  // Into the playground the way a player goes: the menu's TEST DRIVE button.
  void enter() {
    world.loadSceneNow(scenes::kMenuScene);
    world.frame(kFrame);
    click("ButtonTestDrive");
    world.frame(kFrame);  // the load asked for at the release takes effect in the next frame
    ASSERT_EQ(scene(), "TestDrive");
    run(1.0f);  // the car settles on its wheels
  }
};

TEST_F(TestDrive, TheMenusButtonOpensItWithTheAidsTheOrbitCameraAndTheHelp) {
  enter();
  EXPECT_NE(car().getComponent<extras::TractionHelper>(), nullptr);
  auto* wing = object("RearWing").getComponent<extras::Wing>();
  ASSERT_NE(wing, nullptr);
  EXPECT_EQ(wing->body(), car().getComponent<platform::Rigidbody>()) << "the wing presses on the car's body";
  EXPECT_NE(object("Main Camera").getComponent<cameras::CameraController>(), nullptr);
  EXPECT_NE(object("FrameRate").getComponent<overlay::ShowFps>(), nullptr);

  auto& help = *object("Help").getComponent<overlay::CGUI>();
  EXPECT_FALSE(help.helpShown());
  press("f1");
  EXPECT_TRUE(help.helpShown());
  std::vector<std::string> texts;
  for (const auto& row : help.rows()) texts.emplace_back(row.text);
  EXPECT_EQ(texts.front(), "WASD / arrows - drive");
  for (const char* missing : {"E - get in the car", "Q - get out the car", "Middle mouse - handbrake"})
    EXPECT_EQ(std::find(texts.begin(), texts.end(), missing), texts.end()) << missing << " does nothing here";
  press("f1");
  EXPECT_FALSE(help.helpShown());
}

// C swaps the orbit camera for the showroom camera, which turns round the car under a drag and circles it
// by itself when left alone, and back.
TEST_F(TestDrive, TheCameraKeySwitchesToTheShowroomCameraThatCirclesTheCar) {
  enter();
  ASSERT_NE(anyNamed("Showroom Camera"), nullptr);
  EXPECT_FALSE(shown("Showroom Camera"));
  press("c");
  ASSERT_TRUE(shown("Showroom Camera"));
  EXPECT_FALSE(shown("Main Camera"));
  auto* view = object("Showroom Camera").getComponent<cameras::Newcamrotatetry>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->targetObject.get(), &car());
  const platform::Transform& eye = object("Showroom Camera").transform();
  const glm::vec3 first = eye.position();
  run(3.0f);  // idle: it starts to circle the car
  const glm::vec3 later = eye.position();
  EXPECT_GT(glm::distance(first, later), 0.05f) << "the idle camera circles the car";
  const float toCar = glm::distance(later, car().transform().position());
  EXPECT_NEAR(toCar, view->averageDistance, 1.5f);
  press("c");
  EXPECT_TRUE(shown("Main Camera"));
  EXPECT_FALSE(shown("Showroom Camera"));
}

TEST_F(TestDrive, TheEngineKeyLetsTheCarDriveAndFloatFollowsTheOrbitCamera) {
  enter();
  const glm::vec3 start = car().transform().position();
  hold("w", 1.0f);
  EXPECT_LT(glm::distance(car().transform().position(), start), 0.05f) << "the engine is off";

  press("e");
  EXPECT_TRUE(aids().engineRunning());
  EXPECT_TRUE(car().getComponent<extras::CarControllerAlt>()->canControl);
  EXPECT_TRUE(shown("Headlights"));
  hold("w", 1.5f);
  const glm::vec3 driven = car().transform().position();
  EXPECT_GT(glm::distance(driven, start), 1.0f) << "W drives the car";
  // The orbit camera's centre rides on the car.
  const glm::vec3 centre = object("Orbit Center").transform().position();
  EXPECT_LT(glm::distance(glm::vec2(centre.x, centre.z), glm::vec2(driven.x, driven.z)), 0.5f);

  run(2.0f);
  press("f");
  EXPECT_TRUE(aids().floatingCar);
  run(3.0f);
  EXPECT_GT(car().transform().position().y, start.y + 0.5f) << "the car hovers";
  press("f");
  EXPECT_FALSE(aids().floatingCar);

  press("e");
  EXPECT_FALSE(aids().engineRunning());
  EXPECT_FALSE(shown("Headlights"));
}

TEST_F(TestDrive, EscapeAndTheBackButtonReturnToTheMenu) {
  enter();
  press("escape");
  world.frame(kFrame);
  EXPECT_EQ(scene(), "Menu");
  click("ButtonTestDrive");
  world.frame(kFrame);
  ASSERT_EQ(scene(), "TestDrive");
  click("ButtonBack");
  world.frame(kFrame);
  EXPECT_EQ(scene(), "Menu");
}

}  // namespace

namespace {

TEST_F(TestDrive, TheFrameRateSettingIsStoredAndShowsTheReadoutInTheGameScene) {
  world.loadSceneNow(scenes::kMenuScene);
  world.frame(kFrame);
  click("ButtonOptions");
  auto caption = [&] { return anyNamed("ButtonShowFpsLabel")->getComponent<platform::ui::Label>()->text; };
  EXPECT_EQ(caption(), "FPS OFF");
  play(0);
  world.frame(kFrame);
  EXPECT_FALSE(shown("FrameRate"));

  world.loadSceneNow(scenes::kMenuScene);
  world.frame(kFrame);
  click("ButtonOptions");
  click("ButtonShowFps");
  EXPECT_EQ(caption(), "FPS ON");
  EXPECT_EQ(world.service<platform::Prefs>().getInt("showFps", -1), 1);
  play(0);
  run(1.2f);
  EXPECT_TRUE(shown("FrameRate"));
  EXPECT_TRUE(shown("FPS Display")) << "the readout refreshed after a second";
}

}  // namespace
