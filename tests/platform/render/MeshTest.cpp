/*
 * Measures generated geometry instead of comparing it with stored data. The helpers reduce a mesh
 * to its volume and to a count of triangles whose winding disagrees with their normals; the Mesh
 * tests apply them to primitives and extrusions, and check triangulated polygons by count, winding
 * and area. The Models tests build the hatchback and the humanoid in a World and look up parts by
 * name, checking sizes, materials, parents and how a turned joint moves what hangs on it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Material.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/Models.hpp"
#include "platform/scene/World.hpp"

using namespace platform;

namespace {

glm::vec3 position(const Mesh& m, std::uint32_t i) {
  return m.vertices()[i].position;
}

// Six times the signed volume: positive when every face of a closed mesh points outward.
double signedVolume(const Mesh& m) {
  double v = 0.0;
  for (std::size_t t = 0; t + 2 < m.indices().size(); t += 3) {
    const glm::dvec3 a(position(m, m.indices()[t])), b(position(m, m.indices()[t + 1])),
        c(position(m, m.indices()[t + 2]));
    // Each face spans a tetrahedron with the origin, and this product is six times its signed
    // volume. Faces turned towards the origin subtract what lies outside the mesh, so for a closed
    // mesh the sum does not depend on where the origin is. A 2 x 3 x 4 box adds up to 144, and 144
    // / 6 = 24.
    v += glm::dot(a, glm::cross(b, c));
  }
  return v / 6.0;
}

// Each triangle's winding agrees with its vertices' normals (so lighting and culling agree).
int trianglesAgainstTheirNormals(const Mesh& m) {
  int bad = 0;
  for (std::size_t t = 0; t + 2 < m.indices().size(); t += 3) {
    const auto ia = m.indices()[t], ib = m.indices()[t + 1], ic = m.indices()[t + 2];
    const glm::vec3 face = glm::cross(position(m, ib) - position(m, ia), position(m, ic) - position(m, ia));
    const glm::vec3 normals = m.vertices()[ia].normal + m.vertices()[ib].normal + m.vertices()[ic].normal;
    // Zero counts as bad too, which also catches a triangle without area. The normals are summed,
    // not averaged, because only the sign matters.
    if (glm::dot(face, normals) <= 0.0f) ++bad;
  }
  return bad;
}

}  // namespace

TEST(Mesh, PrimitivesFaceOutwardWithTheirSizes) {
  constexpr float pi = 3.14159265f;
  // The capsule's height of 3 includes its round ends: with radius 0.5 a cylinder 2 long remains,
  // plus one whole sphere, about 1.571 + 0.524 = 2.094.
  const struct {
    const char* what;
    std::shared_ptr<const Mesh> mesh;
    double volume;  // of the exact shape; facets make the mesh a little smaller
    glm::vec3 size;
  } cases[] = {
      {"box", primitives::box({2, 3, 4}), 24.0, {2, 3, 4}},
      {"cylinder", primitives::cylinder(0.5f, 2.0f, 48), pi * 0.25 * 2.0, {1, 2, 1}},
      {"cone", primitives::cone(1.0f, 0.0f, 3.0f, 48), pi * 3.0 / 3.0, {2, 3, 2}},
      {"sphere", primitives::sphere(1.0f), 4.0 / 3.0 * pi, {2, 2, 2}},
      {"capsule", primitives::capsule(0.5f, 3.0f), pi * 0.25 * 2.0 + 4.0 / 3.0 * pi * 0.125, {1, 3, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(trianglesAgainstTheirNormals(*c.mesh), 0);
    const double v = signedVolume(*c.mesh);
    // Flat facets cut inside a curved surface, so up to 7 percent may be lost, while the upper
    // bound leaves room for little more than rounding. A mesh turned inside out has a negative
    // volume and fails here.
    EXPECT_GT(v, c.volume * 0.93);
    EXPECT_LT(v, c.volume * 1.001);
    const glm::vec3 size = c.mesh->bounds().size();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(size[i], c.size[i], 1e-3f);
  }
  // Open shapes: the plane faces up, the quad faces a camera looking along +z.
  const auto plane = primitives::plane(2, 3);
  const auto quad = primitives::quad(1, 1);
  for (const auto& [mesh, facing] :
       {std::pair{plane, glm::vec3(0, 1, 0)}, std::pair{quad, glm::vec3(0, 0, -1)}}) {
    ASSERT_EQ(mesh->triangleCount(), 2u);
    for (std::size_t t = 0; t < 6; t += 3) {
      const auto& idx = mesh->indices();
      const glm::vec3 face = glm::cross(position(*mesh, idx[t + 1]) - position(*mesh, idx[t]),
                                        position(*mesh, idx[t + 2]) - position(*mesh, idx[t]));
      EXPECT_GT(glm::dot(face, facing), 0.0f);
    }
  }
}

TEST(Mesh, MirroredPartsAndConcaveExtrusionsStayClosedAndOutward) {
  // An L-shaped profile, extruded 2 m, and the same mirrored: both enclose the L's area x 2.
  const std::vector<glm::vec2> ell = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2}, {0, 2}};
  // Scaling x by -1 turns the winding of the triangles round, so the builder has to reverse it;
  // otherwise the volume would come out as -8. The L covers 3 x 1 + 1 x 1 = 4, times a depth of 2.
  for (const glm::mat4& at : {glm::mat4(1.0f), glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1))}) {
    MeshBuilder b;
    b.extrusion(at, ell, -1.0f, 1.0f);
    const auto mesh = b.build("L");
    EXPECT_NEAR(signedVolume(*mesh), 4.0 * 2.0, 1e-4);
    EXPECT_EQ(trianglesAgainstTheirNormals(*mesh), 0);
  }
  // Sub-meshes keep their own index ranges.
  MeshBuilder b;
  b.box(glm::mat4(1.0f), {1, 1, 1});
  // Going straight from sub-mesh 0 to 2 leaves 1 empty but still counted. The box fills indices 0
  // to 35 (6 faces of 2 triangles with 3 indices), so the sphere's range starts at 36.
  b.useSubMesh(2);
  b.sphere(glm::mat4(1.0f), 1.0f);
  const auto mesh = b.build("parts");
  ASSERT_EQ(mesh->subMeshCount(), 3);
  EXPECT_EQ(mesh->subMeshes()[0].indexCount, 36u);
  EXPECT_EQ(mesh->subMeshes()[1].indexCount, 0u);
  EXPECT_EQ(mesh->subMeshes()[2].firstIndex, 36u);
}

TEST(Mesh, PolygonTriangulation) {
  // A simple polygon of n corners splits into n - 2 triangles: 4 for the six-cornered L, 10 for
  // the comb of 12. The comb's area is a 5 x 1 base plus three teeth of 1 x 2, making 11. The
  // self-crossing bow tie and the flat line must give none.
  const struct {
    const char* what;
    std::vector<glm::vec2> polygon;
    std::size_t triangles;
    float area;
  } cases[] = {
      {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 2, 1.0f},
      {"clockwise L", {{0, 2}, {1, 2}, {1, 1}, {3, 1}, {3, 0}, {0, 0}}, 4, 4.0f},
      {"comb",
       {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}},
       10,
       11.0f},
      {"bow tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, 0, 0.0f},
      {"line", {{0, 0}, {1, 0}, {2, 0}}, 0, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto idx = triangulatePolygon(c.polygon);
    ASSERT_EQ(idx.size(), c.triangles * 3);
    float area = 0.0f;
    for (std::size_t t = 0; t < idx.size(); t += 3) {
      const glm::vec2 a = c.polygon[idx[t]], b = c.polygon[idx[t + 1]], d = c.polygon[idx[t + 2]];
      // This cross product is twice the signed area, positive for counter-clockwise corners. The
      // clockwise L must come out positive as well, so its order has to be turned round.
      const float twice = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
      EXPECT_GT(twice, 0.0f) << "counter-clockwise";
      area += twice * 0.5f;
    }
    EXPECT_NEAR(area, c.area, 1e-4f);
  }
}

TEST(Models, TheHatchbackHasItsNamedPartsAndSizes) {
  World world;
  HatchbackOptions options;
  options.name = "PlayerCar";
  options.paint = {0.1f, 0.3f, 0.9f, 1.0f};
  GameObject& car = buildHatchback(world, options);
  const char* parts[] = {"body",          "doorLeft",      "doorRight", "wheelFrontLeft", "wheelFrontRight",
                         "wheelRearLeft", "wheelRearRight"};
  // The box starts inside out, so the first vertex replaces both corners.
  Bounds all{glm::vec3(1e9f), glm::vec3(-1e9f)};
  float halfWidthBelowMirrors = 0.0f, halfWidthOfWheels = 0.0f;
  for (const char* name : parts) {
    Transform* t = car.transform().findDescendant(name);
    ASSERT_NE(t, nullptr) << name;
    auto* r = t->gameObject().getComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr) << name;
    EXPECT_EQ(static_cast<int>(r->sharedMaterials().size()), r->mesh()->subMeshCount()) << name;
    // Vertices are in the part's own space; the world matrix brings in where the wheels and doors
    // are placed.
    const glm::mat4 m = t->localToWorldMatrix();
    for (const Vertex& v : r->mesh()->vertices()) {
      const glm::vec3 p(m * glm::vec4(v.position, 1.0f));
      all.min = glm::min(all.min, p);
      all.max = glm::max(all.max, p);
      // rfind with position 0 tests for a prefix, so the four wheels feed one maximum, the body
      // and doors the other.
      float& half = std::string(name).rfind("wheel", 0) == 0 ? halfWidthOfWheels : halfWidthBelowMirrors;
      // The height limit keeps the mirrors out of the width. Distances are taken from x = 0, so
      // the car has to stand centred there.
      if (p.y < 0.9f) half = std::max(half, std::abs(p.x));
    }
  }
  const glm::vec3 size = all.size();
  const HatchbackDimensions drawn;
  EXPECT_NEAR(size.z, drawn.length, 0.05f);
  EXPECT_NEAR(2.0f * halfWidthBelowMirrors, drawn.width, 0.03f);
  EXPECT_LT(size.x, drawn.width + 0.25f) << "mirrors included";
  // The wheels stand on the track, their hubs bulging a little past the body's sides.
  EXPECT_NEAR(2.0f * halfWidthOfWheels, 2.0f * drawn.trackHalf + drawn.wheelWidth, 0.12f);
  EXPECT_LT(2.0f * halfWidthOfWheels, drawn.width + 0.05f);
  EXPECT_NEAR(size.y, drawn.height, 0.03f);
  EXPECT_NEAR(all.min.y, 0.0f, 1e-3f) << "the tyres stand on the ground";
  EXPECT_GT(all.center().z, -0.2f);

  // The paint is one material: slot 0 of the body, slot 1 of each door, as the colour menu expects.
  auto body = car.transform().findDescendant("body")->gameObject().getComponent<MeshRenderer>();
  auto left = car.transform().findDescendant("doorLeft")->gameObject().getComponent<MeshRenderer>();
  auto right = car.transform().findDescendant("doorRight")->gameObject().getComponent<MeshRenderer>();
  EXPECT_EQ(body->sharedMaterials()[0]->color(), glm::vec4(0.1f, 0.3f, 0.9f, 1.0f));
  // Comparing pointers, not colours, proves it is one material: a new colour set on it shows on
  // the body and both doors.
  EXPECT_EQ(left->sharedMaterials()[1], body->sharedMaterials()[0]);
  EXPECT_EQ(right->sharedMaterials()[1], body->sharedMaterials()[0]);
  // Doors hinge at their front edge: the left door swings out to the left when opened.
  GameObject& doorLeft = left->gameObject();
  // A point 1.2 behind the hinge in the door's own space. Turning the door by 60 degrees moves it
  // about 1.2 * sin 60 = 1.04 sideways, past the 0.8 asked for.
  const glm::vec3 rearEdgeClosed = doorLeft.transform().transformPoint({0, 0.6f, -1.2f});
  doorLeft.transform().setLocalEulerAngles({0, 60, 0});
  const glm::vec3 rearEdgeOpen = doorLeft.transform().transformPoint({0, 0.6f, -1.2f});
  EXPECT_LT(rearEdgeOpen.x, rearEdgeClosed.x - 0.8f);
  // A parked car has its own paint and keeps clear of the player car's part names.
  GameObject& other = buildParkedCar(world, {1, 1, 0, 1});
  // The names differ so that a search for "body" cannot land on a parked car.
  EXPECT_EQ(other.transform().findDescendant("body"), nullptr);
  Transform* otherBody = other.transform().findDescendant("parkedBody");
  ASSERT_NE(otherBody, nullptr);
  EXPECT_NE(other.transform().findDescendant("parkedDoorLeft"), nullptr);
  EXPECT_NE(otherBody->gameObject().getComponent<MeshRenderer>()->sharedMaterials()[0],
            body->sharedMaterials()[0]);
}

TEST(Models, TheDriverIsAChainOfJoints) {
  World world;
  GameObject& driver = buildHumanoid(world);
  const struct {
    const char* part;
    const char* parent;
  } chain[] = {{"hips", "Driver"},
               {"torso", "hips"},
               {"head", "torso"},
               {"upperArmLeft", "torso"},
               {"lowerArmLeft", "upperArmLeft"},
               {"upperArmRight", "torso"},
               {"lowerArmRight", "upperArmRight"},
               {"upperLegLeft", "hips"},
               {"lowerLegLeft", "upperLegLeft"},
               {"upperLegRight", "hips"},
               {"lowerLegRight", "upperLegRight"}};
  for (const auto& link : chain) {
    Transform* t = driver.transform().findDescendant(link.part);
    ASSERT_NE(t, nullptr) << link.part;
    EXPECT_EQ(t->parent()->gameObject().name(), link.parent) << link.part;
    EXPECT_NE(t->gameObject().getComponent<MeshRenderer>(), nullptr) << link.part;
  }
  // Left is -x for a figure facing +z; the head is at about 1.6-1.8 m.
  EXPECT_LT(driver.transform().findDescendant("upperArmLeft")->position().x, 0.0f);
  const float headTop = driver.transform().findDescendant("head")->position().y + 0.25f;
  EXPECT_GT(headTop, 1.6f);
  EXPECT_LT(headTop, 1.9f);
  // Raising the upper arm carries the forearm with it.
  Transform* upper = driver.transform().findDescendant("upperArmRight");
  Transform* lower = driver.transform().findDescendant("lowerArmRight");
  const glm::vec3 elbowDown = lower->position();
  // Half a turn about z takes the hanging arm overhead, so the elbow rises by twice the length of
  // the upper arm; a rise over 0.5 needs one longer than 0.25.
  upper->setLocalEulerAngles({0, 0, 180});
  EXPECT_GT(lower->position().y, elbowDown.y + 0.5f);
}
