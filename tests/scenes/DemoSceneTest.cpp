// The demo scene run headless: its widgets drive the car's door, the sounds and the engine's pitch.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "DemoWorld.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/Log.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/scene/Dump.hpp"
#include "platform/ui/Widgets.hpp"

using namespace platform;

// Steps one demo world through a sequence in which each stage builds on the last: idle, door
// opened, door closed, engine pitch raised, then a dump of the final state. Input is queued or set
// first and shows its effect only after frames have run, so the frame counts between action and
// check matter. Log output is captured throughout and must hold no errors at the end.
TEST(DemoScene, TheWidgetsDriveTheDoorTheSoundsAndTheEngine) {
  // Created before the world so that errors logged while it loads are counted too.
  log::Capture cap;
  rendertest::DemoWorld demo(false);
  ASSERT_NE(demo.world.activeScene(), nullptr);
  EXPECT_EQ(demo.world.activeScene()->name, "demo");
  GameObject* car = demo.world.find("PlayerCar");
  ASSERT_NE(car, nullptr);
  for (const char* part : {"body", "doorLeft", "doorRight"}) {
    GameObject* found = demo.world.find(part);
    ASSERT_NE(found, nullptr) << part;
    EXPECT_EQ(found->transform().parent(), &car->transform())
        << part << " is the player car's, not a parked car's";
  }
  demo.frames(2);
  auto* engine = demo.world.find("EngineSound")->getComponent<AudioSource>();
  EXPECT_TRUE(engine->isPlaying()) << "the engine idles from the start";

  // The door button: the door swings open and the door sound plays.
  Transform& door = demo.world.find("doorLeft")->transform();
  Input::of(demo.world).queueClick("DoorButton");
  // Ninety frames give the swing time to finish before its angle is read.
  demo.frames(90);
  EXPECT_GT(door.localEulerAngles().y, 50.0f);
  EXPECT_LT(door.localEulerAngles().y, 70.0f);
  auto* effects = demo.world.find("EffectSound")->getComponent<AudioSource>();
  EXPECT_EQ(effects->clip()->name(), "doorOpen");
  Input::of(demo.world).queueClick("DoorButton");
  // Only two frames, so the sound is checked soon after the click, while it should still be
  // playing.
  demo.frames(2);
  EXPECT_TRUE(effects->isPlaying());
  EXPECT_EQ(effects->clip()->name(), "doorClose");
  demo.frames(90);
  const float closed = door.localEulerAngles().y;
  // Angles may wrap at 360, so a door resting slightly past shut can read 358 instead of -2. Both
  // ends of the range count as closed.
  EXPECT_TRUE(closed < 5.0f || closed > 355.0f) << "closed again: " << closed;

  // The slider sets the engine's pitch and its label.
  auto* slider = demo.world.find("EngineSlider")->getComponent<ui::Slider>();
  slider->setValue(2.0f);
  demo.frames(1);
  EXPECT_FLOAT_EQ(engine->pitch, 2.0f);
  EXPECT_EQ(demo.world.find("EngineLabel")->getComponent<ui::Label>()->text, "Engine 1700 rpm");

  // The dump shows material colours and audio sources.
  const nlohmann::json dump = dumpScene(demo.world);
  // Both flags start false, so an object absent from the dump fails the test.
  bool sawPaint = false, sawEngine = false;
  for (const auto& o : dump["objects"]) {
    if (o["path"] == "PlayerCar/body") {
      const auto& colour = o["components"]["MeshRenderer"]["materials"][0]["colors"]["_Color"];
      // Strong red with little green identifies the body's paint.
      sawPaint = colour[0].get<float>() > 0.7f && colour[1].get<float>() < 0.2f;
    }
    if (o["path"] == "PlayerCar/EngineSound") sawEngine = o["components"]["AudioSource"]["playing"] == true;
  }
  EXPECT_TRUE(sawPaint);
  EXPECT_TRUE(sawEngine);
  EXPECT_EQ(cap.countErrors(), 0);
}
