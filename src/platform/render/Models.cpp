/*
 * Builds a car, a person and car-park props from primitives. Each builder makes a root object
 * without a renderer, fills a MeshBuilder sub-mesh by sub-mesh, and hangs the result on child
 * parts whose material lists must follow the sub-mesh order. Meshes of fixed shape, or keyed by
 * their sizes, stay in onceMesh() for the life of the process, and common materials stay in
 * shared(); props sized by a parameter are mostly built anew on each call. The two generated
 * textures are held weakly and made again once nothing shows them. No lock guards these caches, so
 * calls must not overlap.
 */
#include "platform/render/Models.hpp"

#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Random.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/Texture.hpp"
#include "platform/scene/World.hpp"

namespace platform {

namespace {

using Materials = std::vector<std::shared_ptr<Material>>;

glm::mat4 at(const glm::vec3& p) {
  return glm::translate(glm::mat4(1.0f), p);
}
// Each rotate multiplies on the right, so a point is turned about z first, then x, then y, and
// moved last. With {0, 0, 90} the +y axis ends up along -x, which is how an upright capsule is
// laid across the body.
glm::mat4 at(const glm::vec3& p, const glm::vec3& eulerDegrees) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), p);
  m = glm::rotate(m, glm::radians(eulerDegrees.y), glm::vec3(0, 1, 0));
  m = glm::rotate(m, glm::radians(eulerDegrees.x), glm::vec3(1, 0, 0));
  m = glm::rotate(m, glm::radians(eulerDegrees.z), glm::vec3(0, 0, 1));
  return m;
}
const glm::mat4 kIdentity(1.0f);
// Goes leftmost in a product, so the finished right-hand shape is what gets mirrored. MeshBuilder
// orients the triangles itself, so the faces still point outward.
const glm::mat4 kMirrorX = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f));

// Sets the position but leaves rotation and scale alone; callers change those on the returned
// object.
GameObject& part(World& world, Transform* parent, const std::string& name, std::shared_ptr<const Mesh> mesh,
                 Materials materials, const glm::vec3& position = glm::vec3(0.0f)) {
  GameObject& o = world.createObject(name, parent);
  o.transform().setLocalPosition(position);
  o.addComponent<MeshRenderer>(std::move(mesh), std::move(materials));
  return o;
}

GameObject& root(World& world, const std::string& name, Transform* parent) {
  return world.createObject(name, parent);
}

// Shared materials of the props, made once per process.
std::shared_ptr<Material> shared(const std::string& name, const glm::vec4& color, float gloss = 0.2f,
                                 float metal = 0.0f, const glm::vec4& emission = glm::vec4(0, 0, 0, 1)) {
  // The name alone is the key: colour, gloss, metal and emission count on the first call and are
  // ignored afterwards. Two props that use one name must therefore pass the same values, as the
  // "Concrete" users do, and an edit to the material shows on each prop holding it.
  static std::map<std::string, std::shared_ptr<Material>> cache;
  auto& slot = cache[name];
  if (!slot) {
    slot = Material::lit(name, color, gloss, metal);
    slot->setColor("_EmissionColor", emission);
  }
  return slot;
}

// `make` runs at once and just for a key not seen before, so the key has to contain every value
// that `make` depends on. References into a std::map survive insertions, so `slot` stays valid
// even if `make` adds another mesh.
std::shared_ptr<const Mesh> onceMesh(const std::string& key,
                                     const std::function<std::shared_ptr<const Mesh>()>& make) {
  static std::map<std::string, std::shared_ptr<const Mesh>> cache;
  auto& slot = cache[key];
  if (!slot) slot = make();
  return slot;
}

// Points of an arc around `centre` from angle a0 to a1 (degrees, 0 = +z, 90 = +y), `steps` pieces.
void arc(std::vector<glm::vec2>& out, glm::vec2 centre, float radius, float a0, float a1, int steps) {
  // Both ends are included, so this appends steps + 1 points; `steps` must be above zero because
  // it divides. An a0 greater than a1 runs the arc backwards.
  for (int i = 0; i <= steps; ++i) {
    const float a = glm::radians(a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps));
    out.emplace_back(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
  }
}

// ------------------------------------------------------------------ hatchback
constexpr HatchbackDimensions kDrawn{};  // the size the outline below is drawn at
constexpr float kArchGap = 0.06f;        // between the tyre and its arch
constexpr float kSill = 0.24f;
constexpr float kBodyHalf = 0.88f;
// The cabin is 0.12 m narrower than the body on each side, which leaves the ledge at the beltline.
constexpr float kGlassHalf = 0.76f;

// How much the drawn body is stretched to the car's size, per axis.
glm::vec3 stretchOf(const HatchbackDimensions& d) {
  return {d.width / kDrawn.width, d.height / kDrawn.height, d.length / kDrawn.length};
}

// The wheels as the drawn (unstretched) body sees them: where the arches go.
struct Arches {
  float frontZ, rearZ, centreY, radius;
};
// Divides by the stretch that the body part gets later, so the arches land on the real axles. With
// a length stretch of 1.1, an axle at 1.32 is drawn at 1.20 and scaled back to 1.32. The gap is
// added after the division, so it stretches with the body.
Arches archesOf(const HatchbackDimensions& d) {
  const glm::vec3 s = stretchOf(d);
  return {d.frontAxleZ / s.z, d.rearAxleZ / s.z, d.wheelRadius / s.y, d.wheelRadius / s.y + kArchGap};
}

// Outlines the body's side as (z, y) points: forward along the floor over both arches, up the
// nose, then back along the beltline and down the tail. The two lists receive edge numbers, where
// edge i joins point i to point i + 1, so the caller can give those walls other materials.
std::vector<glm::vec2> lowerBodyProfile(const Arches& a, std::vector<int>& archEdges,
                                        std::vector<int>& floorEdges) {
  std::vector<glm::vec2> p;
  // The angle is negative when the axle is above the sill. With centreY 0.32 and radius 0.38 it is
  // asin(-0.08 / 0.38), about -12 degrees, so each arc runs from 192 over the top to -12 and both
  // ends sit at sill height. The sill must be within one radius of the centre, or asin has no
  // result.
  const float below = glm::degrees(std::asin((kSill - a.centreY) / a.radius));  // arch meets the sill
  // Takes edges from `from` up to but not including `to`. An arc of 15 points has 14 edges, which
  // is why the arch calls stop at the last point's index.
  const auto mark = [&](std::vector<int>& list, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) list.push_back(static_cast<int>(i));
  };
  p.emplace_back(-1.90f, kSill);
  const std::size_t rearFloor = p.size() - 1;
  std::size_t start = p.size();
  // Starting beyond 180 degrees puts the first point on the arch's rear side, so z keeps growing
  // along the floor and the outline doesn't cross itself.
  arc(p, {a.rearZ, a.centreY}, a.radius, 180.0f - below, below, 14);
  mark(floorEdges, rearFloor, start);
  mark(archEdges, start, p.size() - 1);
  const std::size_t midFloor = p.size() - 1;
  start = p.size();
  arc(p, {a.frontZ, a.centreY}, a.radius, 180.0f - below, below, 14);
  mark(floorEdges, midFloor, start);
  mark(archEdges, start, p.size() - 1);
  const std::size_t frontFloor = p.size() - 1;
  p.emplace_back(1.86f, kSill);
  mark(floorEdges, frontFloor, p.size() - 1);
  const std::array<glm::vec2, 10> nose = {{{1.95f, 0.29f},
                                           {1.99f, 0.38f},
                                           {2.0f, 0.48f},
                                           {1.99f, 0.58f},
                                           {1.95f, 0.67f},
                                           {1.86f, 0.74f},
                                           {1.72f, 0.79f},
                                           {1.30f, 0.855f},
                                           {0.95f, 0.895f},
                                           {0.74f, 0.915f}}};
  p.insert(p.end(), nose.begin(), nose.end());
  const std::array<glm::vec2, 8> tail = {{{-0.40f, 0.95f},
                                          {-1.30f, 0.97f},
                                          {-1.86f, 0.985f},
                                          {-1.95f, 0.96f},
                                          {-1.99f, 0.88f},
                                          {-2.0f, 0.62f},
                                          {-1.99f, 0.40f},
                                          {-1.96f, 0.30f}}};
  p.insert(p.end(), tail.begin(), tail.end());
  // The outline has 50 points: 1 + 15 + 15 + 1 + 10 + 8. The closing edge is therefore number 49,
  // and the floor edges are 0, 15, 30 and 49. Points added before the arcs or between them shift
  // these numbers, but the marks are taken from p.size() and follow.
  floorEdges.push_back(static_cast<int>(p.size() - 1));  // closing edge back to the first point
  return p;
}

// The lower edge, at 0.90 to 0.93, dips under the body's beltline so that no slit shows between
// glass and paint.
const std::vector<glm::vec2> kGlassProfile = {{0.80f, 0.90f},   {0.03f, 1.37f},  {-0.10f, 1.415f},
                                              {-1.48f, 1.415f}, {-1.70f, 1.36f}, {-1.94f, 0.975f},
                                              {-1.90f, 0.93f},  {0.70f, 0.90f}};

// A mesh key that tells cars of different wheels apart (to the tenth of a millimetre).
std::string keyOf(const std::string& base, std::initializer_list<float> values) {
  std::string key = base;
  // Rounding to whole numbers keeps float noise out of the key: 0.32 becomes " 3200", and so does
  // 0.32001.
  for (float v : values) key += " " + std::to_string(std::lround(v * 10000.0f));
  return key;
}

// Made at the drawn size; the stretch is left to the part's scale. The four arch values are all
// that varies, so cars whose arches agree share one mesh.
std::shared_ptr<const Mesh> bodyMesh(const Arches& a) {
  return onceMesh(keyOf("hatchback body", {a.frontZ, a.rearZ, a.centreY, a.radius}), [a] {
    MeshBuilder b;
    enum { Paint, Glass, Trim, Head, Tail, Under };
    // Selecting the highest sub-mesh first creates all six, so each index of the enum exists
    // before the walls below are spread over them.
    b.useSubMesh(Under);
    b.useSubMesh(Paint);
    std::vector<int> archEdges, floorEdges;
    const std::vector<glm::vec2> lower = lowerBodyProfile(a, archEdges, floorEdges);
    // The side caps stay in Paint, while arch walls go to Trim and floor walls to Under. One arch
    // step turns by about 15 degrees, well below the 40 degree limit, so the arches shade
    // smoothly, while the sharp corner where an arch meets the sill stays crisp.
    b.extrusion(kIdentity, lower, -kBodyHalf, kBodyHalf, 40.0f, [&](std::size_t edge) {
      const int e = static_cast<int>(edge);
      if (std::find(archEdges.begin(), archEdges.end(), e) != archEdges.end()) return static_cast<int>(Trim);
      if (std::find(floorEdges.begin(), floorEdges.end(), e) != floorEdges.end())
        return static_cast<int>(Under);
      return -1;
    });
    // Shoulder: a slightly narrower band along the beltline softens the slab side.
    const std::vector<glm::vec2> shoulder = {
        {0.74f, 0.915f}, {-1.86f, 0.985f}, {-1.86f, 0.93f}, {0.74f, 0.87f}};
    // Stands 6 mm out from the body on each side, so its faces don't coincide with the body's and
    // flicker.
    b.extrusion(kIdentity, shoulder, -kBodyHalf - 0.006f, kBodyHalf + 0.006f);

    b.useSubMesh(Glass);
    // The 20 degree limit is chosen close: windscreen to roof turns by about 12 and then 19
    // degrees and reads as one curve, while the 44 degree break above the rear window stays an
    // edge.
    b.extrusion(kIdentity, kGlassProfile, -kGlassHalf, kGlassHalf, 20.0f);

    b.useSubMesh(Paint);
    // Roof panel over the glass.
    const std::vector<glm::vec2> roof = {{0.05f, 1.365f}, {-0.10f, 1.43f}, {-1.49f, 1.43f}, {-1.72f, 1.365f},
                                         {-1.69f, 1.35f}, {-1.47f, 1.40f}, {-0.10f, 1.40f}, {0.02f, 1.35f}};
    // Wider than the glass by 15 mm a side, and 3 mm wider than the pillars, so the roof covers
    // their upper ends.
    b.extrusion(kIdentity, roof, -kGlassHalf - 0.015f, kGlassHalf + 0.015f, 30.0f);
    // A pillars along the windscreen's edges, C pillars wide at the back.
    const std::vector<glm::vec2> aPillar = {{0.83f, 0.90f}, {0.05f, 1.39f}, {-0.07f, 1.39f}, {0.70f, 0.90f}};
    const std::vector<glm::vec2> cPillar = {
        {-1.22f, 0.93f}, {-1.36f, 1.41f}, {-1.50f, 1.415f}, {-1.71f, 1.36f}, {-1.95f, 0.97f}};
    for (float side : {-1.0f, 1.0f}) {
      // On the left side `outer` is the smaller number (-0.772 against -0.69), so min and max put
      // the extrusion's ends in ascending order on both sides.
      const float outer = side * (kGlassHalf + 0.012f), inner = side * (kGlassHalf - 0.07f);
      b.extrusion(kIdentity, aPillar, std::min(outer, inner), std::max(outer, inner));
      const float cInner = side * 0.58f;
      b.extrusion(kIdentity, cPillar, std::min(outer, cInner), std::max(outer, cInner));
    }
    b.useSubMesh(Trim);
    for (float side : {-1.0f, 1.0f}) {
      // B pillar, black.
      b.box(at({side * (kGlassHalf + 0.004f), 1.165f, -0.46f}, {0, 0, 0}), {0.02f, 0.49f, 0.11f});
      // Mirror arm and housing.
      b.box(at({side * 0.86f, 0.97f, 0.66f}), {0.10f, 0.05f, 0.10f});
    }
    // Bumpers: a dark lower band at each end.
    b.box(at({0, 0.33f, 1.93f}), {1.74f, 0.16f, 0.16f});
    b.box(at({0, 0.33f, -1.92f}), {1.74f, 0.16f, 0.18f});
    // Grille and number-plate recesses.
    b.box(at({0, 0.55f, 1.985f}), {0.86f, 0.12f, 0.04f});
    b.box(at({0, 0.60f, -1.995f}), {0.52f, 0.12f, 0.02f});
    // Side skirts between the arches.
    const float skirt = a.frontZ - a.rearZ - 2.0f * a.radius - 0.08f;
    // The skirt stops 4 cm short of each arch. With axles at 1.2 and -1.2 and an arch radius of
    // 0.38 it is 2.4 - 0.76 - 0.08 = 1.56 m long; the axles must be far enough apart to keep this
    // above zero.
    for (float side : {-1.0f, 1.0f})
      b.box(at({side * (kBodyHalf - 0.01f), 0.27f, (a.frontZ + a.rearZ) * 0.5f}), {0.04f, 0.07f, skirt});

    b.useSubMesh(Paint);
    // The painted housing overlaps the black arm made above: it starts at x 0.885 and the arm ends
    // at 0.91.
    for (float side : {-1.0f, 1.0f}) b.box(at({side * 0.93f, 0.985f, 0.64f}), {0.09f, 0.11f, 0.15f});

    b.useSubMesh(Head);
    for (float side : {-1.0f, 1.0f}) {
      // The -22 degree pitch tips the lamp's front face upwards to follow the bonnet, and the yaw
      // of side * 8 turns each lamp towards its own side of the car.
      b.box(at({side * 0.60f, 0.685f, 1.915f}, {-22.0f, side * 8.0f, 0}), {0.40f, 0.085f, 0.12f});
      // Fog lamps in the bumper.
      b.box(at({side * 0.68f, 0.34f, 2.005f}), {0.14f, 0.05f, 0.02f});
    }
    b.useSubMesh(Tail);
    for (float side : {-1.0f, 1.0f})
      b.box(at({side * 0.70f, 0.86f, -1.96f}, {10.0f, 0, 0}), {0.26f, 0.15f, 0.10f});
    // High-level brake light under the roof spoiler.
    b.box(at({0, 1.385f, -1.735f}, {-40.0f, 0, 0}), {0.46f, 0.03f, 0.05f});
    return b.build("Hatchback body");
  });
}

// Modelled around the hinge, so turning the door object swings the door. Sub-mesh 0 is trim and 1
// is paint, the order in which buildHatchback() lists the materials.
std::shared_ptr<const Mesh> doorMesh(bool left) {
  return onceMesh(left ? "hatchback door left" : "hatchback door right", [left] {
    MeshBuilder b;
    // Built for the right door with the hinge at the origin; the left one is its mirror image.
    const glm::mat4 base = left ? kMirrorX : kIdentity;
    // Subtracting this turns body coordinates into hinge coordinates. buildHatchback() places the
    // door at the same 0.76, so the two numbers have to change together.
    const float hingeZ = 0.76f;
    b.useSubMesh(1);
    const std::vector<glm::vec2> skin = {{0.76f - hingeZ, 0.28f},  {0.78f - hingeZ, 0.60f},
                                         {0.75f - hingeZ, 0.91f},  {-0.49f - hingeZ, 0.945f},
                                         {-0.50f - hingeZ, 0.60f}, {-0.48f - hingeZ, 0.28f}};
    // The outer face stands 14 mm out from the hinge plane, beyond the body's side and its 6 mm
    // shoulder band, so the door isn't hidden inside the paint. The crease goes 6 mm further.
    b.extrusion(base, skin, -0.012f, 0.014f, 20.0f);
    // A crease along the door catches the light.
    const std::vector<glm::vec2> crease = {
        {0.70f - hingeZ, 0.70f}, {-0.46f - hingeZ, 0.73f}, {-0.46f - hingeZ, 0.69f}, {0.70f - hingeZ, 0.66f}};
    b.extrusion(base, crease, -0.012f, 0.020f);
    b.useSubMesh(0);
    b.box(base * at({0.022f, 0.80f, -0.30f - hingeZ}), {0.02f, 0.035f, 0.18f});
    b.box(base * at({0.016f, 0.30f, -0.60f}), {0.012f, 0.05f, 1.15f});
    return b.build(left ? "Door left" : "Door right");
  });
}

std::shared_ptr<const Mesh> wheelMesh(bool left, float radius, float width) {
  return onceMesh(keyOf(left ? "wheel left" : "wheel right", {radius, width}), [left, radius, width] {
    MeshBuilder b;
    // Built along +y and turned so +y points to +x, the face outward on the car's right side; the left
    // wheels are mirrored.
    const glm::mat4 base = (left ? kMirrorX : kIdentity) *
                           glm::rotate(glm::mat4(1.0f), -glm::half_pi<float>(), glm::vec3(0, 0, 1));
    const float w = width;
    b.useSubMesh(0);
    // The tread has no caps because a shoulder ring continues from each end. The rings add 0.024 m
    // a side, which makes the tyre 0.048 m wider than `width`.
    b.cylinder(base, radius, radius, w, 32, false);
    // Rounded shoulders of the tyre.
    b.cylinder(base * at({0, -w * 0.5f - 0.012f, 0}), radius - 0.03f, radius, 0.024f, 32, false);
    b.cylinder(base * at({0, w * 0.5f + 0.012f, 0}), radius, radius - 0.03f, 0.024f, 32, false);
    // The drum closes the middle of the wheel and ends 1 mm beyond the shoulders on both faces.
    b.cylinder(base * at({0, 0, 0}), 0.22f, 0.22f, w + 0.05f, 30, true);
    b.useSubMesh(1);
    // The alloy: a dished face with five spokes and a hub.
    b.cylinder(base * at({0, w * 0.5f + 0.026f, 0}), 0.215f, 0.215f, 0.012f, 30, true);
    // The hub tapers outward and ends half a millimetre in front of the spokes, so it covers their
    // inner ends.
    b.cylinder(base * at({0, w * 0.5f + 0.036f, 0}), 0.065f, 0.05f, 0.03f, 16, true);
    for (int i = 0; i < 5; ++i) {
      const float a = static_cast<float>(i) * 72.0f;
      glm::mat4 spoke = base * at({0, w * 0.5f + 0.038f, 0});
      spoke = glm::rotate(spoke, glm::radians(a), glm::vec3(0, 1, 0));
      // Each spoke reaches from radius 0.045, inside the hub, to 0.215, the rim's edge. Its offset
      // along z is applied before the turn about the axle, which spreads the five evenly at 72
      // degrees.
      b.box(spoke * at({0, 0, 0.13f}), {0.05f, 0.025f, 0.17f});
    }
    b.useSubMesh(0);
    // The dark recess between the spokes, in front of the rim's face and behind the spokes.
    b.cylinder(base * at({0, w * 0.5f + 0.035f, 0}), 0.175f, 0.175f, 0.004f, 30, true);
    return b.build(left ? "Wheel left" : "Wheel right");
  });
}

std::shared_ptr<Texture> contactShadowTexture() {
  // Shared while any car shows it; a renderer frees the pixels it has uploaded, so a later world (and
  // its renderer) gets a texture made again.
  static std::weak_ptr<Texture> shared;
  // lock() yields a strong reference or null in one step, so the texture can't vanish between the
  // test and the return.
  if (auto texture = shared.lock()) return texture;
  auto texture = [] {
    Image image{64, 128, {}};
    image.rgba.resize(64 * 128 * 4);
    for (int y = 0; y < 128; ++y) {
      for (int x = 0; x < 64; ++x) {
        // A rounded rectangle that fades out towards its rim.
        const float u = (static_cast<float>(x) + 0.5f) / 32.0f - 1.0f,
                    v = (static_cast<float>(y) + 0.5f) / 64.0f - 1.0f;
        // The fourth-power distance gives the rounded rectangle: it is 1 at the middle of each
        // side but about 1.19 in the corners, which are therefore empty.
        const float d = std::pow(std::pow(std::abs(u), 4.0f) + std::pow(std::abs(v), 4.0f), 0.25f);
        // Full strength up to d = 0.55, then falling to zero at d = 1. Squaring it below softens
        // the outer end: at d = 0.775, a is 0.5 and the alpha is 50 out of a peak of 200.
        const float a = std::clamp((1.0f - d) / 0.45f, 0.0f, 1.0f);
        const std::size_t i = (static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)) * 4;
        image.rgba[i] = image.rgba[i + 1] = image.rgba[i + 2] = 0;
        image.rgba[i + 3] = static_cast<std::uint8_t>(a * a * 200.0f);
      }
    }
    auto t = std::make_shared<Texture>(std::move(image), "Contact shadow");
    t->wrap = Texture::Wrap::Clamp;
    return t;
  }();
  shared = texture;
  return texture;
}

}  // namespace

GameObject& buildHatchback(World& world, const HatchbackOptions& options, Transform* parent) {
  GameObject& car = root(world, options.name, parent);
  // With the prefix "parked", "doorLeft" becomes "parkedDoorLeft"; without a prefix the name is
  // left as it is. The cast to unsigned char is needed because toupper() is undefined for negative
  // values.
  const auto named = [&](const std::string& part) {
    if (options.partPrefix.empty()) return part;
    return options.partPrefix + static_cast<char>(std::toupper(static_cast<unsigned char>(part[0]))) +
           part.substr(1);
  };
  // Made per car, so repainting one leaves the others alone. Body and doors hold the same
  // material, so an edit to it colours all three, whereas MeshRenderer::material() would split off
  // a copy for one part.
  auto paint = Material::lit("Paint", options.paint, 0.86f, 0.15f);
  const auto glass = shared("Car glass", {0.24f, 0.28f, 0.33f, 1.0f}, 0.95f, 1.0f);
  const auto trim = shared("Car trim", {0.07f, 0.07f, 0.08f, 1.0f}, 0.25f);
  const auto head = shared("Headlight", {0.95f, 0.95f, 0.92f, 1.0f}, 0.95f, 0.0f, {0.55f, 0.55f, 0.5f, 1.0f});
  const auto tail =
      shared("Tail light", {0.75f, 0.05f, 0.05f, 1.0f}, 0.9f, 0.0f, {0.35f, 0.01f, 0.01f, 1.0f});
  const auto under = shared("Underbody", {0.05f, 0.05f, 0.05f, 1.0f}, 0.05f);
  const auto tyre = shared("Tyre", {0.055f, 0.055f, 0.06f, 1.0f}, 0.12f);
  const auto alloy = shared("Alloy", {0.78f, 0.79f, 0.82f, 1.0f}, 0.75f, 0.8f);

  // The body and doors are drawn at kDrawn's size and stretched to the car's; the wheels are made to size.
  const HatchbackDimensions& d = options.size;
  const glm::vec3 stretch = stretchOf(d);
  // The materials follow the enum in bodyMesh(). The stretch is set on this part and not on the
  // car, because uneven scaling of the root would also turn the round wheels into ovals.
  part(world, &car.transform(), named("body"), bodyMesh(archesOf(d)), {paint, glass, trim, head, tail, under})
      .transform()
      .setLocalScale(stretch);
  for (const float side : {-1.0f, 1.0f}) {
    // A part's own scale doesn't move its origin, so the hinge position is multiplied by the
    // stretch here to stay on the body's side.
    GameObject& door =
        part(world, &car.transform(), named(side < 0 ? "doorLeft" : "doorRight"), doorMesh(side < 0),
             {trim, paint}, glm::vec3(side * kBodyHalf, 0, 0.76f) * stretch);
    door.transform().setLocalScale(stretch);
  }
  const struct {
    const char* name;
    float x, z;
  } wheels[] = {{"wheelFrontLeft", -d.trackHalf, d.frontAxleZ},
                {"wheelFrontRight", d.trackHalf, d.frontAxleZ},
                {"wheelRearLeft", -d.trackHalf, d.rearAxleZ},
                {"wheelRearRight", d.trackHalf, d.rearAxleZ}};
  // The centre is one radius above the car's origin, so the tread touches y = 0. The sign of x
  // picks the mirrored mesh, and front and rear wheels of a side share it.
  for (const auto& w : wheels)
    part(world, &car.transform(), named(w.name), wheelMesh(w.x < 0, d.wheelRadius, d.wheelWidth),
         {tyre, alloy}, {w.x, d.wheelRadius, w.z});
  if (options.contactShadow) {
    auto shadow = std::make_shared<Material>("Contact shadow", "Unlit/Transparent");
    shadow->setMainTexture(contactShadowTexture());
    shadow->setColor({0.0f, 0.0f, 0.0f, 0.85f});
    // At 12 mm the plane clears both the ground at 0 and the bay lines, whose tops are at 8 mm, so
    // it neither flickers nor disappears under them.
    GameObject& s = part(world, &car.transform(), named("contactShadow"),
                         primitives::plane(2.3f * stretch.x, 4.5f * stretch.z), {shadow},
                         {0, 0.012f, (d.frontAxleZ + d.rearAxleZ) * 0.5f});
    // The plane is itself a painted shadow, so it must not throw one of its own.
    s.getComponent<MeshRenderer>()->castShadows = false;
  }
  return car;
}

// Keeps the default size and options; the prefix gives its parts names of their own, such as
// "parkedBody", so a search by name can tell them from those of an unprefixed car.
GameObject& buildParkedCar(World& world, const glm::vec4& paint, Transform* parent, const std::string& name) {
  HatchbackOptions options;
  options.name = name;
  options.paint = paint;
  options.partPrefix = "parked";
  return buildHatchback(world, options, parent);
}

// ------------------------------------------------------------------ humanoid
GameObject& buildHumanoid(World& world, const HumanoidOptions& o, Transform* parent) {
  GameObject& body = root(world, o.name, parent);
  // Skin, clothes and hair are made per figure because their colours come from the options; just
  // the shoes are common to all figures.
  const auto skin = Material::lit("Skin", o.skin, 0.35f);
  const auto shirt = Material::lit("Shirt", o.shirt, 0.2f);
  const auto trousers = Material::lit("Trousers", o.trousers, 0.15f);
  const auto hair = Material::lit("Hair", o.hair, 0.3f);
  const auto shoes = shared("Shoes", {0.09f, 0.08f, 0.08f, 1.0f}, 0.45f);

  // The meshes don't depend on the options, so all figures share them. The "humanoid " prefix
  // keeps these keys apart from the other entries in the cache, while the mesh itself is named by
  // the short key.
  const auto mesh = [](const std::string& key, const std::function<void(MeshBuilder&)>& make) {
    return onceMesh("humanoid " + key, [&] {
      MeshBuilder b;
      make(b);
      return b.build(key);
    });
  };
  const auto hipsMesh = mesh("hips", [](MeshBuilder& b) {
    // Scaling happens before the turn, and z is the axis of that turn, so 0.8 flattens the hips
    // from front to back. The capsule then lies across x, 0.38 m wide.
    b.capsule(at({0, -0.02f, 0}, {0, 0, 90}) * glm::scale(glm::mat4(1.0f), {1.0f, 1.0f, 0.8f}), 0.12f, 0.38f);
  });
  const auto torsoMesh = mesh("torso", [](MeshBuilder& b) {
    b.capsule(at({0, 0.26f, 0}) * glm::scale(glm::mat4(1.0f), {1.0f, 1.0f, 0.72f}), 0.17f, 0.56f);
    b.capsule(at({0, 0.47f, 0}, {0, 0, 90}), 0.09f, 0.44f);  // shoulders
    b.nextSubMesh();
    b.cylinder(at({0, 0.57f, 0}), 0.05f, 0.05f, 0.08f, 12);  // neck
  });
  const auto headMesh = mesh("head", [](MeshBuilder& b) {
    // The part's origin is at the base of the skull, not its middle, so turning the head pivots at
    // the neck.
    b.sphere(at({0, 0.12f, 0.01f}) * glm::scale(glm::mat4(1.0f), {0.92f, 1.08f, 1.0f}), 0.11f, 20, 12);
    b.sphere(at({-0.105f, 0.115f, 0.0f}), 0.022f, 8, 6);  // ears
    b.sphere(at({0.105f, 0.115f, 0.0f}), 0.022f, 8, 6);
    b.box(at({0, 0.105f, 0.11f}, {-8, 0, 0}), {0.028f, 0.05f, 0.03f});  // nose
    b.nextSubMesh();
    // The hair is a second ball, shifted up and back: it rises 1 cm above the skull and 3 cm
    // behind it, but ends 1 cm short at the front, which leaves the face bare.
    b.sphere(at({0, 0.155f, -0.01f}) * glm::scale(glm::mat4(1.0f), {0.96f, 0.8f, 1.02f}), 0.118f, 20, 12);
  });
  const auto upperArmMesh = mesh("upper arm", [](MeshBuilder& b) {
    // Limb meshes hang down from their joint at the origin. This one spans 0.02 to -0.32, so the
    // forearm attached at -0.31 overlaps it and the elbow shows no gap when bent.
    b.capsule(at({0, -0.15f, 0}), 0.06f, 0.34f);
  });
  const auto lowerArmMesh = mesh("lower arm", [](MeshBuilder& b) {
    b.capsule(at({0, -0.13f, 0}), 0.045f, 0.28f);
    b.nextSubMesh();
    b.sphere(at({0, -0.30f, 0.0f}) * glm::scale(glm::mat4(1.0f), {0.7f, 1.0f, 1.0f}), 0.05f, 10, 8);  // hand
  });
  const auto upperLegMesh = mesh("upper leg", [](MeshBuilder& b) {
    b.capsule(at({0, -0.22f, 0}), 0.088f, 0.5f);
  });
  const auto lowerLegMesh = mesh("lower leg", [](MeshBuilder& b) {
    b.capsule(at({0, -0.21f, 0}), 0.07f, 0.45f);
    b.nextSubMesh();
    b.box(at({0, -0.43f, 0.05f}), {0.10f, 0.07f, 0.26f});  // shoe
  });

  // Torso and legs hang from the hips, head and arms from the torso, so a rotation set on one
  // joint carries everything below it. The heights add up along the chain: 0.95 + 0.05 + 0.60 puts
  // the head's origin at 1.60 m.
  GameObject& hips = part(world, &body.transform(), "hips", hipsMesh, {trousers}, {0, 0.95f, 0});
  GameObject& torso = part(world, &hips.transform(), "torso", torsoMesh, {shirt, skin}, {0, 0.05f, 0});
  part(world, &torso.transform(), "head", headMesh, {skin, hair}, {0, 0.60f, 0});
  for (float side : {-1.0f, 1.0f}) {
    const std::string s = side < 0 ? "Left" : "Right";
    GameObject& upper =
        part(world, &torso.transform(), "upperArm" + s, upperArmMesh, {shirt}, {side * 0.24f, 0.47f, 0});
    upper.transform().setLocalEulerAngles({0, 0, side * -4.0f});
    // Skin is listed twice because forearm and hand are separate sub-meshes, and a sub-mesh
    // without a material isn't drawn.
    part(world, &upper.transform(), "lowerArm" + s, lowerArmMesh, {skin, skin}, {0, -0.31f, 0});
    GameObject& thigh =
        part(world, &hips.transform(), "upperLeg" + s, upperLegMesh, {trousers}, {side * 0.10f, -0.06f, 0});
    part(world, &thigh.transform(), "lowerLeg" + s, lowerLegMesh, {trousers, shoes}, {0, -0.45f, 0});
  }
  return body;
}

// ------------------------------------------------------------------ props
GameObject& buildCone(World& world, Transform* parent) {
  GameObject& cone = root(world, "Cone", parent);
  const auto mesh = onceMesh("cone", [] {
    MeshBuilder b;
    const float h = 0.66f, r0 = 0.16f, r1 = 0.028f;
    // The cone's radius at a height above its lower end, not above the ground. At 0.24 it is 0.16
    // - 0.132 * 0.24 / 0.66 = 0.112, so a band can follow the slope; the bands add 4 mm to lie on
    // top of the orange.
    const auto radiusAt = [&](float y) { return r0 + (r1 - r0) * (y / h); };
    b.cylinder(at({0, 0.03f + h * 0.5f, 0}), r0, r1, h, 24);
    b.nextSubMesh();
    for (const auto& band : {glm::vec2(0.24f, 0.33f), glm::vec2(0.43f, 0.50f)})
      b.cylinder(at({0, 0.03f + (band.x + band.y) * 0.5f, 0}), radiusAt(band.x) + 0.004f,
                 radiusAt(band.y) + 0.004f, band.y - band.x, 24, false);
    b.nextSubMesh();
    b.box(at({0, 0.015f, 0}), {0.40f, 0.03f, 0.40f});
    return b.build("Cone");
  });
  part(world, &cone.transform(), "coneBody", mesh,
       {shared("Cone orange", {0.98f, 0.36f, 0.05f, 1.0f}, 0.45f),
        shared("Reflective white", {0.95f, 0.95f, 0.95f, 1.0f}, 0.6f),
        shared("Cone base", {0.12f, 0.10f, 0.09f, 1.0f}, 0.2f)});
  return cone;
}

GameObject& buildBarrier(World& world, float length, Transform* parent) {
  GameObject& barrier = root(world, "Barrier", parent);
  MeshBuilder b;
  // Rounds to whole stripes near 0.25 m and then fits their width to the length: 1.1 m gives 4
  // stripes of 0.275 m. At least two are made, so both colours have geometry.
  const int stripes = std::max(2, static_cast<int>(std::round(length / 0.25f)));
  const float stripe = length / static_cast<float>(stripes);
  for (int colour = 0; colour < 2; ++colour) {
    b.useSubMesh(colour);
    // Red takes the even stripes and white the odd ones, each in its own sub-mesh. For 2 m the
    // first stripe is centred at -1 + 0.125 = -0.875, flush with the end.
    for (int i = colour; i < stripes; i += 2) {
      const float x = -length * 0.5f + stripe * (static_cast<float>(i) + 0.5f);
      for (float y : {0.92f, 0.58f}) b.box(at({x, y, 0}), {stripe, 0.18f, 0.035f});
    }
  }
  b.useSubMesh(2);
  for (float side : {-1.0f, 1.0f}) {
    // Posts stand 12 cm in from the ends, so the length should be well over 0.24 m for them to
    // stay apart and on their own sides.
    const float x = side * (length * 0.5f - 0.12f);
    b.box(at({x, 0.5f, 0}), {0.06f, 1.0f, 0.06f});
    b.box(at({x, 0.03f, 0}), {0.12f, 0.06f, 0.55f});
  }
  part(world, &barrier.transform(), "barrierBody", b.build("Barrier"),
       {shared("Barrier red", {0.85f, 0.10f, 0.08f, 1.0f}, 0.4f),
        shared("Barrier white", {0.95f, 0.95f, 0.93f, 1.0f}, 0.4f),
        shared("Galvanised steel", {0.55f, 0.57f, 0.58f, 1.0f}, 0.5f, 0.6f)});
  return barrier;
}

// Stands on y = 0 and is centred in x and z. The coping is added on top of size.y, so the whole
// wall is 8 cm higher than asked.
GameObject& buildWall(World& world, const glm::vec3& size, Transform* parent) {
  GameObject& wall = root(world, "Wall", parent);
  MeshBuilder b;
  b.box(at({0, size.y * 0.5f, 0}), size);
  b.box(at({0, size.y + 0.04f, 0}), {size.x + 0.06f, 0.08f, size.z + 0.08f});
  b.nextSubMesh();
  // The yellow band is 5 mm proud of the concrete on each side, so the two surfaces don't fight
  // for the same depth.
  b.box(at({0, 0.12f, 0}), {size.x + 0.01f, 0.24f, size.z + 0.01f});
  part(world, &wall.transform(), "wallBody", b.build("Wall"),
       {shared("Concrete", {0.60f, 0.59f, 0.56f, 1.0f}, 0.1f),
        shared("Safety yellow", {0.96f, 0.76f, 0.10f, 1.0f}, 0.3f)});
  return wall;
}

GameObject& buildPillar(World& world, float height, Transform* parent) {
  GameObject& pillar = root(world, "Pillar", parent);
  MeshBuilder b;
  b.box(at({0, height * 0.5f, 0}), {0.6f, height, 0.6f});
  for (int colour = 1; colour <= 2; ++colour) {
    b.useSubMesh(colour);
    // Yellow takes bands 0, 2 and 4, black 1, 3 and 5. Each is 0.2 m high, so together they cover
    // 0 to 1.2 m whatever the height; a pillar should be at least that tall.
    for (int i = colour - 1; i < 6; i += 2)
      b.box(at({0, 0.1f + 0.2f * static_cast<float>(i), 0}), {0.612f, 0.2f, 0.612f});
  }
  part(world, &pillar.transform(), "pillarBody", b.build("Pillar"),
       {shared("Concrete", {0.60f, 0.59f, 0.56f, 1.0f}, 0.1f),
        shared("Safety yellow", {0.96f, 0.76f, 0.10f, 1.0f}, 0.3f),
        shared("Hazard black", {0.06f, 0.06f, 0.06f, 1.0f}, 0.3f)});
  return pillar;
}

GameObject& buildWheelStop(World& world, Transform* parent) {
  GameObject& stop = root(world, "WheelStop", parent);
  const auto mesh = onceMesh("wheel stop", [] {
    MeshBuilder b;
    const std::vector<glm::vec2> profile = {{-0.09f, 0.0f}, {0.09f, 0.0f}, {0.06f, 0.12f}, {-0.06f, 0.12f}};
    b.extrusion(kIdentity, profile, -0.8f, 0.8f);
    b.nextSubMesh();
    // The pads are sunk 1 mm into the top at 0.12 and rise 3 mm above it, so they show as paint
    // without a gap beneath.
    for (float x : {-0.55f, 0.55f}) b.box(at({x, 0.121f, 0}), {0.25f, 0.004f, 0.12f});
    return b.build("Wheel stop");
  });
  part(world, &stop.transform(), "wheelStopBody", mesh,
       {shared("Concrete", {0.60f, 0.59f, 0.56f, 1.0f}, 0.1f),
        shared("Safety yellow", {0.96f, 0.76f, 0.10f, 1.0f}, 0.3f)});
  return stop;
}

GameObject& buildLampPost(World& world, float height, Transform* parent) {
  GameObject& lamp = root(world, "LampPost", parent);
  MeshBuilder b;
  b.cylinder(at({0, height * 0.5f, 0}), 0.09f, 0.06f, height, 14);
  b.cylinder(at({0, 0.15f, 0}), 0.16f, 0.13f, 0.3f, 14);
  b.box(at({0, height - 0.02f, 0.45f}), {0.08f, 0.06f, 0.9f});
  b.box(at({0, height - 0.06f, 0.85f}), {0.28f, 0.10f, 0.5f});
  b.nextSubMesh();
  // The glass fits directly under the lamp head, whose underside is at height - 0.11. It is
  // slightly smaller than the head, which leaves a steel rim around it.
  b.box(at({0, height - 0.115f, 0.85f}), {0.24f, 0.01f, 0.44f});
  part(world, &lamp.transform(), "lampBody", b.build("Lamp post"),
       {shared("Painted steel", {0.22f, 0.25f, 0.27f, 1.0f}, 0.5f, 0.3f),
        shared("Lamp glass", {0.95f, 0.93f, 0.85f, 1.0f}, 0.8f, 0.0f, {0.3f, 0.28f, 0.22f, 1.0f})});
  return lamp;
}

GameObject& buildTree(World& world, float height, Transform* parent) {
  GameObject& tree = root(world, "Tree", parent);
  const auto mesh = onceMesh("tree", [] {
    MeshBuilder b;
    // The trunk ends at 1.8 m, inside the largest ball, which begins at 1.35 m, so its upper end
    // is hidden.
    b.cylinder(at({0, 0.9f, 0}), 0.16f, 0.11f, 1.8f, 12);
    b.nextSubMesh();
    b.sphere(at({0, 2.6f, 0}), 1.25f, 14, 10);
    b.sphere(at({0.55f, 2.3f, 0.35f}), 0.85f, 12, 8);
    b.sphere(at({-0.5f, 2.45f, -0.35f}), 0.9f, 12, 8);
    b.sphere(at({0.1f, 3.35f, -0.1f}), 0.8f, 12, 8);
    return b.build("Tree");
  });
  GameObject& crown = part(world, &tree.transform(), "treeBody", mesh,
                           {shared("Bark", {0.33f, 0.23f, 0.15f, 1.0f}, 0.1f),
                            shared("Leaves", {0.26f, 0.52f, 0.20f, 1.0f}, 0.15f)});
  // Scaling the part lets trees of every height share one mesh. A height of 4.5 gives scale 1,
  // with the crown's top at 3.35 + 0.8 = 4.15 m; trunk and crown widen in step with the height.
  crown.transform().setLocalScale(glm::vec3(height / 4.5f));
  return tree;
}

GameObject& buildBayLines(World& world, const BayLinesOptions& options, Transform* parent) {
  GameObject& lines = root(world, "BayLines", parent);
  MeshBuilder b;
  const int bays = std::max(options.bays, 1);
  const float total = options.bayWidth * static_cast<float>(bays);
  const float y = 0.004f;
  // One line more than bays, because neighbours share one. Three bays of 2.5 m put lines at -3.75,
  // -1.25, 1.25 and 3.75. A bay count below one is treated as one.
  for (int i = 0; i <= bays; ++i) {
    const float x = -total * 0.5f + options.bayWidth * static_cast<float>(i);
    b.box(at({x, y, 0}), {options.lineWidth, 0.008f, options.bayLength});
  }
  // The outer lines reach half a line width beyond the total, so the back line is longer by one
  // full width to square off the corners.
  if (options.backLine)
    b.box(at({0, y, -options.bayLength * 0.5f}), {total + options.lineWidth, 0.008f, options.lineWidth});
  auto paint = Material::lit("Line paint", options.color, 0.25f);
  GameObject& o = part(world, &lines.transform(), "bayLinesPaint", b.build("Bay lines"), {paint});
  o.getComponent<MeshRenderer>()->castShadows = false;
  return lines;
}

GameObject& buildGround(World& world, glm::vec2 size, Transform* parent) {
  const auto makeAsphalt = [] {
    // Fine grain over soft blotches, in the grey-blue of worn asphalt. Tiles seamlessly (wrapped noise).
    constexpr int n = 512;
    Image image{n, n, std::vector<std::uint8_t>(n * n * 4)};
    // The fixed seed makes the same texture each time it is rebuilt. The numbers are drawn in
    // sequence, so reordering the layers or the draws per pixel changes the pattern.
    Random random(20240611u);
    // Value noise on a wrapped grid of `cells`, smoothly interpolated.
    const auto noiseLayer = [&](int cells) {
      std::vector<float> grid(static_cast<std::size_t>(cells * cells));
      for (float& c : grid) c = random.value01();
      // The grid is captured by value because the sampler outlives this call.
      return [grid, cells](float u, float v) {
        const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
        const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
        const auto at2 = [&](int i, int j) {
          // Wraps indices in both directions: with 4 cells, index 4 reads 0 and -1 reads 3. The
          // last column therefore blends into the first, and the tile has no seam.
          return grid[static_cast<std::size_t>((((j % cells) + cells) % cells) * cells +
                                               (((i % cells) + cells) % cells))];
        };
        // Smoothstep has zero slope at both ends, so the grid's lines don't show as creases.
        const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        return glm::mix(glm::mix(at2(x0, y0), at2(x0 + 1, y0), sx),
                        glm::mix(at2(x0, y0 + 1), at2(x0 + 1, y0 + 1), sx), sy);
      };
    };
    const auto broad = noiseLayer(4), medium = noiseLayer(16), fine = noiseLayer(64);
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        const float u = static_cast<float>(x) / n, v = static_cast<float>(y) / n;
        const float blotch = 0.5f * broad(u, v) + 0.3f * medium(u, v) + 0.2f * fine(u, v);
        const float grain = random.value01();
        const float stone = random.range(0, 100) < 4 ? 0.12f : 0.0f;
        // The layer weights sum to 1, so blotches shift the value by up to 0.05 and grain by 0.04
        // around 0.30. Without a stone it stays within 0.21 to 0.39; the roughly four in a hundred
        // pixels with a stone are 0.12 brighter.
        const float value = 0.30f + 0.10f * (blotch - 0.5f) + 0.08f * (grain - 0.5f) + stone;
        const std::size_t i = (static_cast<std::size_t>(y) * n + static_cast<std::size_t>(x)) * 4;
        const auto byte = [](float f) {
          return static_cast<std::uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f);
        };
        // The slightly different factors give the blue tint: a value of 0.30 becomes 74, 75, 78.
        image.rgba[i] = byte(value * 0.97f);
        image.rgba[i + 1] = byte(value * 0.99f);
        image.rgba[i + 2] = byte(value * 1.03f);
        image.rgba[i + 3] = 255;
      }
    }
    return std::make_shared<Texture>(std::move(image), "Asphalt");
  };
  // Shared while any ground shows it, made again after (a renderer frees the pixels it has uploaded).
  static std::weak_ptr<Texture> sharedAsphalt;
  std::shared_ptr<Texture> asphalt = sharedAsphalt.lock();
  // The strong pointer is assigned first. Stored straight into the weak one, the new texture would
  // be freed at the end of the statement.
  if (!asphalt) sharedAsphalt = asphalt = makeAsphalt();
  GameObject& ground = root(world, "Ground", parent);
  auto material = Material::lit("Asphalt", {0.85f, 0.85f, 0.85f, 1.0f}, 0.08f);
  material->setMainTexture(asphalt);
  // The plane's uv runs from 0 to 1, so this repeats the texture once per 14 m whatever the size:
  // 28 m gives 2 repeats. size.y is the extent along z.
  material->mainTextureScale = size / 14.0f;
  GameObject& surface =
      part(world, &ground.transform(), "groundSurface", primitives::plane(size.x, size.y), {material});
  surface.getComponent<MeshRenderer>()->castShadows = false;
  return ground;
}

}  // namespace platform
