// Layout component kinds of the physics layer. Each factory checks every property before it adds the
// component, so a refused component leaves nothing behind.
#include <cmath>

#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Resources.hpp"

namespace platform {
namespace {

using nlohmann::json;

// Keeps three outcomes apart: an error for a value that is not a usable number, an empty optional
// for an absent key, and the number itself. Callers test the outer Result first and then choose
// their own default. A key present with null is an error, not an absent key.
Result<std::optional<float>> readNumber(const json& props, const char* key) {
  auto it = props.find(key);
  if (it == props.end()) return std::optional<float>{};
  // The finite test runs on the value as a float, the form it is kept in, so a number that fits a
  // double but turns infinite as a float is refused too.
  if (!it->is_number() || !std::isfinite(it->get<float>()))
    return Error{std::string("\"") + key + "\" is not a finite number"};
  return std::optional<float>{it->get<float>()};
}

// Accepts only JSON true and false, so 0, 1 or a quoted "true" is an error. An absent key gives an
// empty optional, as in readNumber.
Result<std::optional<bool>> readBool(const json& props, const char* key) {
  auto it = props.find(key);
  if (it == props.end()) return std::optional<bool>{};
  if (!it->is_boolean()) return Error{std::string("\"") + key + "\" is not true or false"};
  return std::optional<bool>{it->get<bool>()};
}

// Adds a default and a range to readNumber. The fallback passes through the same test as a given
// value, so it has to be above zero itself.
Result<float> positive(const json& props, const char* key, float fallback) {
  auto v = readNumber(props, key);
  if (!v) return Error{v.error()};
  const float value = v->value_or(fallback);
  if (!(value > 0.0f)) return Error{std::string("\"") + key + "\" must be positive"};
  return value;
}

// The properties every collider shares.
struct Common {
  glm::vec3 center{0.0f};
  bool trigger = false;
  bool enabled = true;
};

// Stops at the first bad property and passes its reason up, so the factories can return that error
// unchanged. Absent properties give a centred, solid, enabled collider.
Result<Common> readCommon(const json& props) {
  Common c;
  auto center = Resources::readVec3(props, "center");
  if (!center) return Error{center.error()};
  // Two layers to unwrap: the outer Result is known to be good here, the inner optional is empty
  // when the key is absent and then leaves the zero default.
  if (*center) c.center = **center;
  auto trigger = readBool(props, "isTrigger");
  if (!trigger) return Error{trigger.error()};
  c.trigger = trigger->value_or(false);
  auto enabled = readBool(props, "enabled");
  if (!enabled) return Error{enabled.error()};
  c.enabled = enabled->value_or(true);
  return c;
}

Result<void> addBox(GameObject& object, const json& props) {
  auto common = readCommon(props);
  if (!common) return Error{common.error()};
  auto size = Resources::readVec3(props, "size");
  if (!size) return Error{size.error()};
  const glm::vec3 s = size->value_or(glm::vec3(1.0f));
  // Each side is tested by itself, so [1, 0, 1] is refused although two sides are fine.
  if (!(s.x > 0.0f && s.y > 0.0f && s.z > 0.0f)) return Error{"\"size\" must be positive"};
  auto& box = object.addComponent<BoxCollider>(BoxCollider::Definition{s, common->center, common->trigger});
  // The definition carries no enabled flag, so the switch is set on the component once it exists;
  // the other collider factories do the same.
  box.setEnabled(common->enabled);
  return {};
}

Result<void> addSphere(GameObject& object, const json& props) {
  auto common = readCommon(props);
  if (!common) return Error{common.error()};
  auto radius = positive(props, "radius", 0.5f);
  if (!radius) return Error{radius.error()};
  auto& sphere = object.addComponent<SphereCollider>(
      SphereCollider::Definition{*radius, common->center, common->trigger});
  sphere.setEnabled(common->enabled);
  return {};
}

Result<void> addCapsule(GameObject& object, const json& props) {
  auto common = readCommon(props);
  if (!common) return Error{common.error()};
  auto radius = positive(props, "radius", 0.5f);
  if (!radius) return Error{radius.error()};
  auto height = positive(props, "height", 2.0f);
  if (!height) return Error{height.error()};
  CapsuleCollider::Axis axis = CapsuleCollider::Axis::Y;
  if (auto it = props.find("direction"); it != props.end()) {
    // The type test comes first, so 1.0 or "1" is refused before the range is looked at. What
    // passes is 0, 1 or 2, which makes the cast to Axis below sound.
    if (!it->is_number_integer() || *it < 0 || *it > 2) return Error{"\"direction\" must be 0, 1 or 2"};
    axis = static_cast<CapsuleCollider::Axis>(it->get<int>());
  }
  auto& capsule = object.addComponent<CapsuleCollider>(
      CapsuleCollider::Definition{*radius, *height, axis, common->center, common->trigger});
  capsule.setEnabled(common->enabled);
  return {};
}

// Vertices are read before indices because every index is checked against the number of points.
// Nothing touches the object until both lists and the convex rules have passed.
Result<void> addMesh(GameObject& object, const json& props) {
  auto common = readCommon(props);
  if (!common) return Error{common.error()};
  MeshCollider::Definition def;
  def.isTrigger = common->trigger;
  auto convex = readBool(props, "convex");
  if (!convex) return Error{convex.error()};
  def.convex = convex->value_or(false);
  auto vertices = props.find("vertices");
  if (vertices == props.end() || !vertices->is_array() || vertices->empty())
    return Error{"\"vertices\" is not a list of points"};
  for (const json& v : *vertices) {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
      return Error{"\"vertices\" holds something that is not [x, y, z]"};
    const glm::vec3 p(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
      return Error{"\"vertices\" holds a value that is not finite"};
    def.vertices.push_back(p);
  }
  if (auto indices = props.find("indices"); indices != props.end()) {
    if (!indices->is_array()) return Error{"\"indices\" is not a list"};
    for (const json& i : *indices) {
      // Compared as a signed 64-bit value, so -1 is seen as negative instead of wrapping to a huge
      // unsigned index. With 4 vertices, 3 is the last index accepted.
      if (!i.is_number_integer() || i.get<long long>() < 0 ||
          i.get<long long>() >= static_cast<long long>(def.vertices.size()))
        return Error{"\"indices\" holds an index out of range"};
      def.indices.push_back(i.get<std::uint32_t>());
    }
  }
  // Only a non-convex mesh needs triangles: 6 indices make two, 7 or none are refused. A convex
  // one may leave indices out, but those it gives must still be in range.
  if (!def.convex && (def.indices.empty() || def.indices.size() % 3 != 0))
    return Error{"\"indices\" must come in threes, at least one triangle"};
  if (def.convex && def.vertices.size() < 4) return Error{"a convex mesh needs at least 4 vertices"};
  // Moves the point and index lists into the call, so def must not be read after this; the enabled
  // flag lives in common and stays usable.
  auto& mesh = object.addComponent<MeshCollider>(std::move(def));
  mesh.setEnabled(common->enabled);
  return {};
}

Result<void> addRigidbody(GameObject& object, const json& props) {
  Rigidbody::Definition def;
  auto mass = positive(props, "mass", def.mass);
  if (!mass) return Error{mass.error()};
  def.mass = *mass;
  // Each key is paired with a pointer to its field in def, so an absent key leaves the
  // definition's own default in place. A new switch needs only another pair here.
  for (auto [key, target] :
       {std::pair{"isKinematic", &def.isKinematic}, std::pair{"useGravity", &def.useGravity},
        std::pair{"freezeRotation", &def.freezeRotation}}) {
    auto v = readBool(props, key);
    if (!v) return Error{v.error()};
    if (*v) *target = **v;
  }
  for (auto [key, target] :
       {std::pair{"linearDamping", &def.linearDamping}, std::pair{"angularDamping", &def.angularDamping}}) {
    auto v = readNumber(props, key);
    if (!v) return Error{v.error()};
    if (*v) {
      // Both ends are allowed: 0 and 1 pass, 1.01 is refused.
      if (!(**v >= 0.0f && **v <= 1.0f)) return Error{std::string("\"") + key + "\" must be between 0 and 1"};
      *target = **v;
    }
  }
  auto com = Resources::readVec3(props, "centerOfMass");
  if (!com) return Error{com.error()};
  if (*com) def.centerOfMass = **com;
  object.addComponent<Rigidbody>(def);
  return {};
}

}  // namespace

// The names are the keys by which layouts ask for a component. The factories are plain functions
// without state, so the same ones can serve several worlds.
void registerPhysicsKinds(World& world) {
  ComponentKinds& kinds = world.service<ComponentKinds>();
  kinds.add("BoxCollider", addBox);
  kinds.add("SphereCollider", addSphere);
  kinds.add("CapsuleCollider", addCapsule);
  kinds.add("MeshCollider", addMesh);
  kinds.add("Rigidbody", addRigidbody);
}

}  // namespace platform
