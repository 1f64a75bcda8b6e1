/*
 * Turns the JSON parameters of scene objects into rendering components, one registered handler per
 * kind name. The handlers read their values through small readers that tell an absent key from a
 * wrong one: absent falls back to a default, wrong ends the handler with an Error. Primitive kinds
 * pick or build a mesh and hand it to addPrimitive for the material and renderer, while Model
 * delegates to the builders in Models.hpp. Values are checked before anything is added to the
 * object, so a refused description leaves it without the component.
 */
#include "platform/render/RenderKinds.hpp"

#include <optional>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "platform/render/Camera.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/Models.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/World.hpp"

namespace platform {

namespace {

using nlohmann::json;

// Three outcomes: an Error for a wrong value, an empty optional for an absent key, or the number
// itself. Callers therefore test the Result first, then use value_or or dereference twice, as in
// **gloss.
Result<std::optional<float>> number(const json& p, const char* key, float min, float max) {
  if (!p.contains(key)) return std::optional<float>{};
  // The contains check has to come first: operator[] on a const json cannot insert, and has no
  // defined result for a missing key.
  const json& v = p[key];
  if (!v.is_number()) return Error{std::string("\"") + key + "\" is not a number"};
  const float f = v.get<float>();
  // Negated so that NaN, which fails both comparisons, is refused too; both bounds themselves are
  // allowed.
  if (!(f >= min && f <= max))
    return Error{std::string("\"") + key + "\" is outside " + std::to_string(min) + ".." +
                 std::to_string(max)};
  return std::optional<float>(f);
}

Result<std::optional<bool>> boolean(const json& p, const char* key) {
  if (!p.contains(key)) return std::optional<bool>{};
  if (!p[key].is_boolean()) return Error{std::string("\"") + key + "\" is not true or false"};
  return std::optional<bool>(p[key].get<bool>());
}

Result<std::optional<glm::vec4>> color(const json& p, const char* key) {
  if (!p.contains(key)) return std::optional<glm::vec4>{};
  const json& v = p[key];
  if (!v.is_array() || (v.size() != 3 && v.size() != 4))
    return Error{std::string("\"") + key + "\" is not [r, g, b] or [r, g, b, a]"};
  // Starts at all ones so that a three-number colour stays opaque: [0.2, 0.4, 0.6] becomes (0.2,
  // 0.4, 0.6, 1).
  glm::vec4 c(1.0f);
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number() || !(v[i].get<float>() >= 0.0f && v[i].get<float>() <= 1.0f))
      return Error{std::string("\"") + key + "\" needs numbers from 0 to 1"};
    c[static_cast<int>(i)] = v[i].get<float>();
  }
  return std::optional<glm::vec4>(c);
}

// The minimum applies to the fallback as well, so a default below it would be refused even with
// the key absent. There is no upper limit here.
Result<glm::vec3> vec3Or(const json& p, const char* key, glm::vec3 fallback, float minimum) {
  auto r = Resources::readVec3(p, key);
  if (!r) return Error{r.error()};
  const glm::vec3 v = r->value_or(fallback);
  if (!(v.x >= minimum && v.y >= minimum && v.z >= minimum))
    return Error{std::string("\"") + key + "\" needs values of at least " + std::to_string(minimum)};
  return v;
}

// Unlike in vec3Or, the limits are exclusive (0 and 1e5 are both refused) and the fallback is
// returned unchecked.
Result<glm::vec2> vec2Or(const json& p, const char* key, glm::vec2 fallback) {
  if (!p.contains(key)) return fallback;
  const json& v = p[key];
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
    return Error{std::string("\"") + key + "\" is not [x, y]"};
  const glm::vec2 out(v[0].get<float>(), v[1].get<float>());
  if (!(out.x > 0.0f && out.y > 0.0f && out.x < 1e5f && out.y < 1e5f))
    return Error{std::string("\"") + key + "\" needs sizes above 0"};
  return out;
}

// Reads the look of a primitive and adds its renderer.
Result<void> addPrimitive(GameObject& object, const json& p, const std::string& kind,
                          std::shared_ptr<const Mesh> mesh) {
  auto c = color(p, "color");
  if (!c) return Error{c.error()};
  std::string shader = "Standard";
  if (p.contains("shader")) {
    if (!p["shader"].is_string() || !isKnownShader(p["shader"].get<std::string>()))
      return Error{"\"shader\" is not a known shader"};
    shader = p["shader"].get<std::string>();
  }
  // The material takes the kind's name, such as "Box", unless the data gives one. The name only
  // labels the new material made below; no existing material is looked up by it.
  std::string name = kind;
  if (p.contains("material")) {
    if (!p["material"].is_string()) return Error{"\"material\" is not a text"};
    name = p["material"].get<std::string>();
  }
  auto gloss = number(p, "glossiness", 0.0f, 1.0f);
  if (!gloss) return Error{gloss.error()};
  auto metal = number(p, "metallic", 0.0f, 1.0f);
  if (!metal) return Error{metal.error()};
  auto cast = boolean(p, "castShadows");
  if (!cast) return Error{cast.error()};
  auto receive = boolean(p, "receiveShadows");
  if (!receive) return Error{receive.error()};

  // Made per call, so changing one object's material leaves other objects alone even where they
  // share a mesh. All parameters have been validated by now, so no Error can follow once the
  // component is added.
  auto material = std::make_shared<Material>(name, shader);
  material->setColor(c->value_or(glm::vec4(1.0f)));
  // Set only when given; otherwise the material keeps what it was constructed with.
  if (*gloss) material->setFloat("_Glossiness", **gloss);
  if (*metal) material->setFloat("_Metallic", **metal);
  auto& r =
      object.addComponent<MeshRenderer>(std::move(mesh), std::vector<std::shared_ptr<Material>>{material});
  r.castShadows = cast->value_or(true);
  r.receiveShadows = receive->value_or(true);
  return {};
}

// A primitive mesh offset by "center".
Result<std::shared_ptr<const Mesh>> placed(const json& p,
                                           const std::function<void(MeshBuilder&, const glm::mat4&)>& make,
                                           const std::string& name) {
  auto centre = vec3Or(p, "center", glm::vec3(0.0f), -1e5f);
  if (!centre) return Error{centre.error()};
  MeshBuilder b;
  // The offset is baked into the vertices, so the object's own origin and transform stay put; the
  // price is a new mesh on each call. make runs before this function returns, which is why the
  // callers' lambdas may capture locals by reference.
  make(b, glm::translate(glm::mat4(1.0f), *centre));
  return b.build(name);
}

// Builds the model under the object's transform, so moving the object moves the model. Parameters
// the chosen model does not use are ignored, except that a malformed "color" is refused for every
// model, because it is read before the model is chosen.
Result<void> addModel(GameObject& object, const json& p) {
  if (!p.contains("model") || !p["model"].is_string()) return Error{"\"model\" is not a model name"};
  const std::string model = p["model"].get<std::string>();
  World& world = object.world();
  Transform* at = &object.transform();
  auto paint = color(p, "color");
  if (!paint) return Error{paint.error()};
  if (model == "hatchback" || model == "parkedCar") {
    HatchbackOptions options;
    options.name = model == "hatchback" ? "Hatchback" : "ParkedCar";
    if (model == "parkedCar") options.partPrefix = "parked";
    if (*paint) options.paint = **paint;
    buildHatchback(world, options, at);
  } else if (model == "humanoid") {
    buildHumanoid(world, {}, at);
  } else if (model == "cone") {
    buildCone(world, at);
  } else if (model == "barrier") {
    auto length = number(p, "length", 0.5f, 50.0f);
    if (!length) return Error{length.error()};
    buildBarrier(world, length->value_or(2.0f), at);
  } else if (model == "wall") {
    auto size = vec3Or(p, "size", {6.0f, 1.2f, 0.3f}, 0.01f);
    if (!size) return Error{size.error()};
    buildWall(world, *size, at);
  } else if (model == "pillar" || model == "lampPost" || model == "tree") {
    auto height = number(p, "height", 0.2f, 50.0f);
    if (!height) return Error{height.error()};
    if (model == "pillar") buildPillar(world, height->value_or(3.2f), at);
    if (model == "lampPost") buildLampPost(world, height->value_or(5.0f), at);
    if (model == "tree") buildTree(world, height->value_or(4.5f), at);
  } else if (model == "wheelStop") {
    buildWheelStop(world, at);
  } else if (model == "bayLines") {
    BayLinesOptions options;
    auto bays = number(p, "bays", 1.0f, 100.0f);
    if (!bays) return Error{bays.error()};
    auto width = number(p, "bayWidth", 0.5f, 50.0f);
    if (!width) return Error{width.error()};
    auto length = number(p, "bayLength", 0.5f, 50.0f);
    if (!length) return Error{length.error()};
    // The cast drops the fraction, so 2.7 gives 2 bays; the lower bound of 1 keeps the count from
    // reaching 0.
    if (*bays) options.bays = static_cast<int>(**bays);
    if (*width) options.bayWidth = **width;
    if (*length) options.bayLength = **length;
    if (*paint) options.color = **paint;
    buildBayLines(world, options, at);
  } else {
    return Error{"no model named " + model};
  }
  return {};
}

}  // namespace

// The handlers capture nothing and reach the world through the object they are given, so they do
// not depend on this call's locals.
void registerRenderKinds(World& world) {
  ComponentKinds& kinds = world.service<ComponentKinds>();
  kinds.add("Box", [](GameObject& o, const json& p) -> Result<void> {
    // Zero is allowed and gives a flat box; negative sizes are refused.
    auto size = vec3Or(p, "size", glm::vec3(1.0f), 0.0f);
    if (!size) return Error{size.error()};
    if (!p.contains("center")) return addPrimitive(o, p, "Box", primitives::box(*size));  // shared mesh
    auto mesh = placed(
        p, [&](MeshBuilder& b, const glm::mat4& m) { b.box(m, *size); }, "Box");
    if (!mesh) return Error{mesh.error()};
    return addPrimitive(o, p, "Box", *mesh);
  });
  kinds.add("Cylinder", [](GameObject& o, const json& p) -> Result<void> {
    auto radius = number(p, "radius", 0.001f, 1e4f);
    if (!radius) return Error{radius.error()};
    auto height = number(p, "height", 0.001f, 1e4f);
    if (!height) return Error{height.error()};
    const float r = radius->value_or(0.5f), h = height->value_or(2.0f);
    // As for Box, only a "center" costs a mesh of its own. Presence is tested, not value, so [0,
    // 0, 0] still builds one.
    if (!p.contains("center")) return addPrimitive(o, p, "Cylinder", primitives::cylinder(r, h));
    auto mesh = placed(
        p, [&](MeshBuilder& b, const glm::mat4& m) { b.cylinder(m, r, r, h); }, "Cylinder");
    if (!mesh) return Error{mesh.error()};
    return addPrimitive(o, p, "Cylinder", *mesh);
  });
  // Sphere, Capsule, Plane and Quad do not read "center"; the object's own position moves them.
  kinds.add("Sphere", [](GameObject& o, const json& p) -> Result<void> {
    auto radius = number(p, "radius", 0.001f, 1e4f);
    if (!radius) return Error{radius.error()};
    return addPrimitive(o, p, "Sphere", primitives::sphere(radius->value_or(0.5f)));
  });
  kinds.add("Capsule", [](GameObject& o, const json& p) -> Result<void> {
    auto radius = number(p, "radius", 0.001f, 1e4f);
    if (!radius) return Error{radius.error()};
    auto height = number(p, "height", 0.001f, 1e4f);
    if (!height) return Error{height.error()};
    return addPrimitive(o, p, "Capsule", primitives::capsule(radius->value_or(0.5f), height->value_or(2.0f)));
  });
  kinds.add("Plane", [](GameObject& o, const json& p) -> Result<void> {
    auto size = vec2Or(p, "size", {10.0f, 10.0f});
    if (!size) return Error{size.error()};
    return addPrimitive(o, p, "Plane", primitives::plane(size->x, size->y));
  });
  kinds.add("Quad", [](GameObject& o, const json& p) -> Result<void> {
    auto size = vec2Or(p, "size", {1.0f, 1.0f});
    if (!size) return Error{size.error()};
    return addPrimitive(o, p, "Quad", primitives::quad(size->x, size->y));
  });
  kinds.add("Model", [](GameObject& o, const json& p) { return addModel(o, p); });
  kinds.add("Camera", [](GameObject& o, const json& p) -> Result<void> {
    auto fov = number(p, "fieldOfView", 1.0f, 179.0f);
    if (!fov) return Error{fov.error()};
    auto nearPlane = number(p, "near", 0.001f, 1e5f);
    if (!nearPlane) return Error{nearPlane.error()};
    auto farPlane = number(p, "far", 0.01f, 1e7f);
    if (!farPlane) return Error{farPlane.error()};
    auto depth = number(p, "depth", -1e4f, 1e4f);
    if (!depth) return Error{depth.error()};
    const float n = nearPlane->value_or(0.3f), f = farPlane->value_or(1000.0f);
    // Checked after the defaults are filled in, so "near": 2000 without "far" is refused, since
    // far is then 1000.
    if (f <= n) return Error{"\"far\" must be beyond \"near\""};
    auto& cam = o.addComponent<Camera>();
    cam.fieldOfView = fov->value_or(60.0f);
    cam.nearClipPlane = n;
    cam.farClipPlane = f;
    cam.depth = depth->value_or(0.0f);
    return {};
  });
  kinds.add("DirectionalLight", [](GameObject& o, const json& p) -> Result<void> {
    auto c = color(p, "color");
    if (!c) return Error{c.error()};
    auto intensity = number(p, "intensity", 0.0f, 100.0f);
    if (!intensity) return Error{intensity.error()};
    auto shadows = boolean(p, "shadows");
    if (!shadows) return Error{shadows.error()};
    auto& light = o.addComponent<Light>();
    // The conversion to vec3 drops alpha. Without "color" the light keeps its own default, whereas
    // intensity and shadows are set here either way, to 1 and true when absent.
    if (*c) light.color = glm::vec3(**c);
    light.intensity = intensity->value_or(1.0f);
    light.shadows = shadows->value_or(true);
    return {};
  });
}

}  // namespace platform
