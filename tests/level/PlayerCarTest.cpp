// The car script's crash rule and the blink of what it hits, driven by hand-made collision reports.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/StaticVariables.hpp"
#include "level/PlayerCar.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/scene/World.hpp"

namespace {

using Materials = std::vector<std::shared_ptr<platform::Material>>;
// runTo() stops at the first frame at or past its target: 0.31 s is reached after 19 frames, at
// about 0.317 s.
constexpr float kFrame = 1.0f / 60.0f;

class Blink : public ::testing::Test {
 protected:
  Blink() {
    // The flag is static and outlives the world, so it is cleared here and again in the
    // destructor; otherwise one test's crash would leak into the next.
    game::StaticVariables::crashed = false;
    car = &world.createObject("PlayerCar").addComponent<level::PlayerCar>();
    car->crashedObjectMaterial = platform::Material::lit("Crashed", {1, 0, 0, 1});
    world.frame(kFrame);
  }
  ~Blink() override { game::StaticVariables::crashed = false; }

  // An object with a renderer of two materials of its own.
  platform::GameObject& thing(const std::string& name, platform::Transform* parent = nullptr) {
    platform::GameObject& o = world.createObject(name, parent);
    // Two different materials per object, so a restore that mixes up slots or objects is noticed.
    o.addComponent<platform::MeshRenderer>(nullptr,
                                           Materials{platform::Material::lit(name + " A", {0, 0, 1, 1}),
                                                     platform::Material::lit(name + " B", {0, 1, 0, 1})});
    return o;
  }
  // Returns a copy, so a list taken before a hit stays as it was while the renderer's own changes.
  static Materials of(const platform::GameObject& o) {
    return o.getComponent<platform::MeshRenderer>()->sharedMaterials();
  }
  // One entry per material slot of thing(). Comparing the lists compares pointers, so an
  // equal-looking copy of a material would not match.
  Materials crashLook() const { return {car->crashedObjectMaterial, car->crashedObjectMaterial}; }

  void hit(platform::GameObject& other, int contacts = 1) {
    platform::Collision c;
    c.gameObject = &other;
    // The contacts are left default-constructed: the tests vary only how many there are.
    c.contacts.resize(static_cast<std::size_t>(contacts));
    car->onCollisionEnter(c);
  }
  // Runs to `seconds` after the hits (which happened at the start of `from`).
  void runTo(double from, double seconds) {
    while (world.time().time < from + seconds) world.frame(kFrame);
  }

  platform::World world;
  level::PlayerCar* car = nullptr;
};

}  // namespace

TEST_F(Blink, TwoObjectsHitInOneStepEachGetTheirOwnMaterialsBack) {
  platform::GameObject& a = thing("ConeA");
  platform::GameObject& b = thing("ConeB");
  const Materials ownA = of(a), ownB = of(b);
  // Both hits follow with no frame between them, so the two blinks share this start. The checks
  // lie 0.3 s apart, each just inside the next phase: crash look, own, crash look, own.
  const double t = world.time().time;
  hit(a);
  hit(b);
  EXPECT_TRUE(game::StaticVariables::crashed);
  runTo(t, 0.31);
  EXPECT_EQ(of(a), crashLook());
  EXPECT_EQ(of(b), crashLook());
  runTo(t, 0.61);
  EXPECT_EQ(of(a), ownA);
  EXPECT_EQ(of(b), ownB) << "not the first object's materials";
  runTo(t, 0.91);
  EXPECT_EQ(of(b), crashLook());
  runTo(t, 1.21);
  EXPECT_EQ(of(b), ownB);
}

TEST_F(Blink, AnObjectHitAgainWhileItWearsTheCrashLookStillGetsItsOwnMaterialsBack) {
  platform::GameObject& a = thing("Barrier");
  const Materials own = of(a);
  const double t = world.time().time;
  hit(a);
  runTo(t, 0.4);
  ASSERT_EQ(of(a), crashLook());
  // At this moment the renderer holds the crash look. Remembering that as the original would leave
  // the barrier in it for good.
  hit(a);  // a second collision that begins during the crash phase
  runTo(t, 1.3);
  // The second hit can shift the rhythm, so no exact moment is expected, only that the own
  // materials return within 60 frames, one second.
  bool restored = false;
  for (int i = 0; i < 60 && !restored; ++i) {
    world.frame(kFrame);
    restored = of(a) == own;
  }
  EXPECT_TRUE(restored);
  for (int i = 0; i < 120; ++i) {
    world.frame(kFrame);
    // For two more seconds each frame must show one complete set; a mixture of the two fails.
    EXPECT_TRUE(of(a) == own || of(a) == crashLook());
  }
}

TEST_F(Blink, AModelBlinksItsPartsAndAnObjectWithoutRenderersDoesNot) {
  platform::GameObject& model = world.createObject("ParkedCar");
  // The renderer sits on the child while the collision names the parent, so the blink has to
  // search below the object that was hit.
  platform::GameObject& part = thing("parkedBody", &model.transform());
  const Materials own = of(part);
  platform::GameObject& bare = world.createObject("Post");
  const double t = world.time().time;
  hit(model);
  hit(bare);
  runTo(t, 0.31);
  EXPECT_EQ(of(part), crashLook());
  runTo(t, 0.61);
  EXPECT_EQ(of(part), own);
  EXPECT_EQ(car->originalMaterials.size(), 1u) << "nothing remembered for the bare post";
}

TEST_F(Blink, ACollisionWithoutContactPointsIsIgnoredAndADestroyedObjectEndsItsBlink) {
  platform::GameObject& a = thing("Cone");
  // The same cone is hit again below with one contact, so the contact count alone decides whether
  // it is a crash.
  hit(a, 0);
  EXPECT_FALSE(game::StaticVariables::crashed);
  const double t = world.time().time;
  hit(a);
  runTo(t, 0.31);
  // Destroyed while it wears the crash look, with the change back still to come.
  world.destroy(a);
  runTo(t, 2.0);  // the routine finds the object gone and ends without touching freed memory
  // The crash outlasts the object that caused it.
  EXPECT_TRUE(game::StaticVariables::crashed);
}
