/*
 * Checks how MeshRenderer tells shared materials from its own copies, and how a Material handles
 * colours, shader names and its dump. sharedMaterial() hands out the slot's material as it is, so
 * edits reach the other renderers using it; material() first replaces a shared one with a copy
 * that belongs to this renderer. The order of the calls therefore decides what later edits and
 * comparisons see.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/Log.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/scene/World.hpp"

using namespace platform;

namespace {
const glm::vec4 kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

// The world owns the object, so the returned reference is good only while the test's world lives.
MeshRenderer& renderer(World& world, const char* name, std::vector<std::shared_ptr<Material>> materials) {
  return world.createObject(name).addComponent<MeshRenderer>(primitives::box(), std::move(materials));
}
}  // namespace

TEST(MeshRendererMaterials, OwnMaterialIsACopyWhileTheSharedOneIsShared) {
  World world;
  auto paint = Material::lit("Paint", kRed);
  MeshRenderer& a = renderer(world, "A", {paint});
  MeshRenderer& b = renderer(world, "B", {paint});

  // Editing the shared material shows on both renderers.
  a.sharedMaterial()->setColor(kBlue);
  EXPECT_EQ(b.sharedMaterial()->color(), kBlue);

  // Asking for A's own material copies it once; its edits stay on A.
  auto own = a.material();
  EXPECT_NE(own, paint);
  EXPECT_EQ(own->name(), "Paint (Instance)");
  EXPECT_EQ(own->color(), kBlue) << "the copy starts with the shared material's values";
  own->setColor(kGreen);
  EXPECT_EQ(paint->color(), kBlue);
  EXPECT_EQ(b.sharedMaterial()->color(), kBlue);
  EXPECT_EQ(a.material(), own) << "a second ask returns the same copy";
  EXPECT_EQ(a.sharedMaterial(), own) << "the copy took the slot";
  EXPECT_TRUE(a.ownsMaterial(0));
  EXPECT_FALSE(b.ownsMaterial(0));

  // Edits of the shared material no longer reach A.
  paint->setColor(kRed);
  EXPECT_EQ(a.sharedMaterial()->color(), kGreen);
  EXPECT_EQ(b.sharedMaterial()->color(), kRed);
}

TEST(MeshRendererMaterials, ListsAreAssignedWholeAndCopiesSurviveARoundTrip) {
  World world;
  auto body = Material::lit("Body", kRed), glass = Material::lit("Glass", kBlue),
       crash = Material::lit("Crash", kGreen);
  MeshRenderer& r = renderer(world, "Car", {body, glass});
  MeshRenderer& other = renderer(world, "Other", {body, glass});

  const auto copies = r.materials();  // own copies of every slot
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_NE(copies[0], body);
  EXPECT_NE(copies[1], glass);
  EXPECT_EQ(other.sharedMaterials()[0], body);

  // Blinking: remember the list, put another one in, then put the remembered one back.
  const auto remembered = r.sharedMaterials();
  // The remembered list already holds the renderer's own copies, because materials() put them into
  // the slots. It is a separate list of pointers, so setting another one does not change it.
  r.setSharedMaterials({crash, crash});
  EXPECT_FALSE(r.ownsMaterial(0)) << "the crash material is shared, not a copy";
  r.setSharedMaterials(remembered);
  // Ownership comes back with the copies, so the renderer must still recognise them after they
  // have left its slots.
  EXPECT_TRUE(r.ownsMaterial(0));
  EXPECT_EQ(r.material(), copies[0]) << "no new copy after the round trip";

  // A slot replaced by a shared material gets a fresh copy when asked again.
  auto list = r.sharedMaterials();
  // This changes the local list alone; the renderer sees glass once the whole list is set again.
  list[1] = glass;
  r.setSharedMaterials(list);
  EXPECT_FALSE(r.ownsMaterial(1));
  EXPECT_NE(r.materials()[1], glass);

  // An empty list still yields a material to edit.
  MeshRenderer& bare = renderer(world, "Bare", {});
  ASSERT_NE(bare.material(), nullptr);
  // The call to material() created this one slot, so the count has to be read after it.
  EXPECT_EQ(bare.sharedMaterials().size(), 1u);
}

TEST(Material, ColourPropertiesShadersAndDump) {
  Material m("Car paint");
  EXPECT_EQ(m.shader(), "Standard");
  for (const char* p : {"_Color", "_BaseColor", "_DetailColor"}) {
    EXPECT_TRUE(m.hasColor(p)) << p;
    EXPECT_EQ(m.getColor(p), glm::vec4(1.0f)) << p;
  }
  EXPECT_EQ(m.getColor("_RimColor"), glm::vec4(0.0f)) << "an unset property reads transparent black";
  m.setColor("_BaseColor", kGreen);
  m.setColor("_RimColor", kBlue);
  EXPECT_EQ(m.getColor("_BaseColor"), kGreen);
  EXPECT_EQ(m.getColor("_RimColor"), kBlue);

  log::Capture cap;
  EXPECT_FALSE(m.setShader("Legacy/Bumped"));
  EXPECT_EQ(m.shader(), "Standard");
  EXPECT_EQ(cap.countErrors(), 1);
  EXPECT_TRUE(m.setShader("Sprites/Default"));
  EXPECT_TRUE(m.transparent());

  World world;
  // The renderer takes shared pointers, so it gets a copy of m with the shader and colours set
  // above.
  auto& r = renderer(world, "Marker", {std::make_shared<Material>(m)});
  nlohmann::json dump;
  r.describe(dump);
  EXPECT_EQ(dump["mesh"], "Box");
  EXPECT_EQ(dump["materials"][0]["shader"], "Sprites/Default");
  // 0 and 1 are exact in floating point, so the colour can be compared without a tolerance.
  EXPECT_EQ(dump["materials"][0]["colors"]["_BaseColor"], nlohmann::json({0.0, 1.0, 0.0, 1.0}));
  EXPECT_TRUE(dump["materials"][0]["mainTexture"].is_null());
}
