/*
 * Checks that merging a tree of static parts lowers the number of draws without changing what is
 * drawn. The tests build parts under one root, call combineStaticMeshes on it and look at the
 * frame a headless renderer gathers afterwards. Where frames from before and after are compared,
 * it is by triangles in world space, so the result does not depend on how the merge spreads
 * geometry over meshes. The merged objects hang under the root, which goes on moving and hiding
 * them.
 */
#include "platform/render/StaticBatch.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/render/Material.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/RenderSystem.hpp"
#include "platform/scene/World.hpp"

using namespace platform;

namespace {

// One world with a headless renderer and a root for the parts. Parts go under the root unless
// part() is given another parent. The root stands away from the origin, so a mix-up of root space
// and world space in the merge would show.
struct Lot {
  World world;
  RenderSystem* render = nullptr;
  std::shared_ptr<Material> grey = Material::lit("Grey", {0.5f, 0.5f, 0.5f, 1});
  // Another material with the same look: merged with grey's parts.
  std::shared_ptr<Material> greyAgain = Material::lit("Grey too", {0.5f, 0.5f, 0.5f, 1});
  std::shared_ptr<Material> red = Material::lit("Red", {1, 0, 0, 1});
  std::shared_ptr<Material> glass = Material::lit("Glass", {0, 0, 1, 0.5f});
  GameObject* root = nullptr;

  Lot() {
    auto system = std::make_unique<RenderSystem>(RenderOptions{});
    render = system.get();
    world.addSystem(std::move(system));
    root = &world.createObject("Props");
    root->transform().setPosition({10, 0, 0});
  }
  MeshRenderer& part(const char* name, glm::vec3 at, std::vector<std::shared_ptr<Material>> materials,
                     std::shared_ptr<const Mesh> mesh = primitives::box(), Transform* parent = nullptr) {
    GameObject& o = world.createObject(name, parent ? parent : &root->transform());
    o.transform().setPosition(at);
    return o.addComponent<MeshRenderer>(std::move(mesh), std::move(materials));
  }
};

// The world-space triangles a frame draws with the given look (its colour), as sorted corner lists.
std::vector<std::array<float, 9>> trianglesOf(const FrameData& frame, glm::vec4 color) {
  // Walks each item's own index range and takes the corners to world space with item.model. The
  // mesh must still have its vertices on the CPU.
  std::vector<std::array<float, 9>> out;
  for (const DrawItem& item : frame.items) {
    if (item.material->color() != color) continue;
    const SubMesh& s = item.mesh->subMeshes()[static_cast<std::size_t>(item.subMesh)];
    for (std::uint32_t i = 0; i < s.indexCount; i += 3) {
      std::array<float, 9> t{};
      for (int c = 0; c < 3; ++c) {
        const glm::vec3 p = glm::vec3(
            item.model *
            glm::vec4(item.mesh->vertices()[item.mesh->indices()[s.firstIndex + i + c]].position, 1));
        // The merge puts positions through other matrix products, so the last bits may differ;
        // rounding to a thousandth absorbs that. Corner c, axis k goes to slot c * 3 + k: y of the
        // third corner is slot 7.
        for (int k = 0; k < 3; ++k)
          t[static_cast<std::size_t>(c * 3 + k)] = std::round(p[k] * 1000.0f) / 1000.0f;
      }
      out.push_back(t);
    }
  }
  // Merging may reorder whole triangles, so the lists are sorted. The corner order inside each
  // triangle is kept, so a changed winding still fails the comparison.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(StaticBatch, MergesEqualLooksIntoOneDrawAndDrawsTheSameTriangles) {
  Lot lot;
  lot.part("A", {10, 0, 5}, {lot.grey});
  lot.part("B", {12, 0, 5}, {lot.greyAgain});
  MeshRenderer& c = lot.part("C", {14, 1, 5}, {lot.red});
  // "Nested" hangs under this turned part, so its triangles come out right only if the whole chain
  // of parents is applied.
  c.gameObject().transform().setEulerAngles({0, 30, 0});
  lot.part("Nested", {16, 0, 5}, {lot.red}, primitives::cylinder(), &c.gameObject().transform());
  const FrameData before = lot.render->gatherFrame(lot.world);
  ASSERT_EQ(before.items.size(), 4u);

  const StaticBatchResult r = combineStaticMeshes(*lot.root);
  // Four parts become one object with a sub-mesh for each of the two looks, hence one batch but
  // two draws.
  EXPECT_EQ(r.renderers, 4);
  EXPECT_EQ(r.looks, 2) << "grey and red";
  ASSERT_EQ(r.batches.size(), 1u);
  EXPECT_EQ(r.batches[0]->transform().parent(), &lot.root->transform());
  const FrameData after = lot.render->gatherFrame(lot.world);
  ASSERT_EQ(after.items.size(), 2u) << "one draw for each look";
  for (const glm::vec4 color : {lot.grey->color(), lot.red->color()}) {
    SCOPED_TRACE(color.r);
    EXPECT_EQ(trianglesOf(after, color), trianglesOf(before, color)) << "the same triangles in the world";
  }

  // A second pass leaves the batch as it is: its geometry may live on the GPU only.
  EXPECT_TRUE(r.batches[0]->getComponent<MeshRenderer>()->mesh()->drawOnly());
  EXPECT_EQ(combineStaticMeshes(*lot.root).renderers, 0);
  EXPECT_EQ(lot.render->gatherFrame(lot.world).items.size(), 2u);

  // The root still moves and hides its props.
  lot.root->transform().setPosition({10, 0, 3});
  const FrameData moved = lot.render->gatherFrame(lot.world);
  EXPECT_NEAR(moved.items[0].worldBounds.center().z - after.items[0].worldBounds.center().z, 3.0f, 1e-4f);
  lot.root->setActive(false);
  EXPECT_TRUE(lot.render->gatherFrame(lot.world).items.empty());
}

TEST(StaticBatch, LeavesTransparentHiddenAndDisabledPartsAndKeepsTheShadowFlags) {
  Lot lot;
  lot.part("Solid", {0, 0, 5}, {lot.grey});
  lot.part("Glass", {1, 0, 5}, {lot.glass});
  lot.part("Hidden", {2, 0, 5}, {lot.grey}).gameObject().setActive(false);
  lot.part("Off", {3, 0, 5}, {lot.grey}).setEnabled(false);
  MeshRenderer& flat = lot.part("No shadow", {4, 0, 5}, {lot.grey});
  // Same grey as "Solid", but the shadow flag belongs to the renderer, so the two cannot share one
  // merged mesh.
  flat.castShadows = false;

  const StaticBatchResult r = combineStaticMeshes(*lot.root);
  EXPECT_EQ(r.renderers, 2) << "the solid part and the one without shadows";
  ASSERT_EQ(r.batches.size(), 2u) << "one merged mesh that casts shadows, one that does not";
  EXPECT_NE(r.batches[0]->getComponent<MeshRenderer>()->castShadows,
            r.batches[1]->getComponent<MeshRenderer>()->castShadows);
  EXPECT_FALSE(lot.world.find("Glass")->getComponent<MeshRenderer>()->drawnInBatch);

  // Shown again, the hidden and the disabled parts draw on their own.
  lot.world.find("Off")->getComponent<MeshRenderer>()->setEnabled(true);
  const FrameData frame = lot.render->gatherFrame(lot.world);
  EXPECT_EQ(frame.items.size(), 4u) << "two merged meshes, the glass and the part enabled again";
}

TEST(StaticBatch, AMirroredPartKeepsItsTrianglesFacingOut) {
  Lot lot;
  MeshRenderer& m = lot.part("Mirrored", {0, 0, 5}, {lot.grey});
  // A negative scale on one axis reverses the corner order. Once the scale is baked into the
  // vertices, the batch's transform no longer tells of it, so the merge has to put the order right
  // itself.
  m.gameObject().transform().setLocalScale({-1, 1, 1});
  combineStaticMeshes(*lot.root);
  const FrameData frame = lot.render->gatherFrame(lot.world);
  ASSERT_EQ(frame.items.size(), 1u);
  const Mesh& mesh = *frame.items[0].mesh;
  for (std::size_t i = 0; i < mesh.indices().size(); i += 3) {
    const Vertex& a = mesh.vertices()[mesh.indices()[i]];
    const Vertex& b = mesh.vertices()[mesh.indices()[i + 1]];
    const Vertex& c = mesh.vertices()[mesh.indices()[i + 2]];
    // The cross product points to the side the corner order faces and must agree with the stored
    // normals. With a at the origin, b (1, 0, 0) and c (0, 1, 0) it is (0, 0, 1); with b and c
    // swapped it is (0, 0, -1).
    const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    ASSERT_GT(glm::dot(n, a.normal + b.normal + c.normal), 0.0f) << "triangle " << i / 3;
  }
}
