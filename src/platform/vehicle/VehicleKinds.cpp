/*
 * Turns a layout's JSON properties into components. Each add function reads and checks its
 * properties first and adds the component only when they have passed, so a refused one leaves the
 * object without a half-configured component. The helpers number and enabled do the checking and
 * hand back an error text, which the add functions pass on unchanged.
 */
#include "platform/vehicle/VehicleKinds.hpp"

#include <cmath>

#include "platform/scene/GameObject.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/World.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/CarDefinition.hpp"
#include "platform/vehicle/CarInput.hpp"
#include "platform/vehicle/CarSceneManager.hpp"
#include "platform/vehicle/FollowCamera.hpp"

namespace platform::vehicle {
namespace {

using nlohmann::json;

// Three outcomes: an error for a bad value, an empty optional for an absent key, or the number.
// Callers test the Result first and the optional inside it second. Both limits are accepted.
Result<std::optional<float>> number(const json& props, const char* key, float lo, float hi) {
  auto it = props.find(key);
  if (it == props.end()) return std::optional<float>{};
  if (!it->is_number()) return Error{std::string("\"") + key + "\" is not a number"};
  const float v = it->get<float>();
  if (!std::isfinite(v) || v < lo || v > hi)
    return Error{std::string("\"") + key + "\" must be between " + std::to_string(lo) + " and " +
                 std::to_string(hi)};
  return std::optional<float>{v};
}

Result<bool> enabled(const json& props) {
  auto it = props.find("enabled");
  if (it == props.end()) return true;
  if (!it->is_boolean()) return Error{"\"enabled\" is not true or false"};
  return it->get<bool>();
}

Result<void> addCar(GameObject& object, const json& props) {
  // A copy, so the changes below stay with this car. With only "mass": 1500 given, the top speed
  // remains the built-in car's.
  CarController::Definition def = builtInCar().controller;
  auto mass = number(props, "mass", 100.0f, 100000.0f);
  if (!mass) return Error{mass.error()};
  auto top = number(props, "topSpeedKmh", 5.0f, 400.0f);
  if (!top) return Error{top.error()};
  // The first star opens the Result, the second the optional.
  if (*mass) def.mass = **mass;
  if (*top) def.topSpeedKmh = **top;
  object.addComponent<CarController>(def);
  return {};
}

Result<void> addInput(GameObject& object, const json& /*props*/) {
  object.addComponent<CarInput>();
  return {};
}

Result<void> addCamera(GameObject& object, const json& props) {
  struct Field {
    const char* key;
    float lo, hi;
    void (FollowCamera::*set)(float);
  };
  // These ranges match the ones in FollowCamera's setters and must change together with them; a
  // value let through here but refused there would only write an error line, and the component
  // would still be added with its default.
  const Field fields[] = {
      {"distance", 0.1f, 1000.0f, &FollowCamera::setDistance},
      {"focusHeight", -100.0f, 100.0f, &FollowCamera::setFocusHeight},
      {"rotationDamping", 0.0f, 1000.0f, &FollowCamera::setRotationDamping},
      {"lowestVerticalOrbitAngle", -89.0f, 90.0f, &FollowCamera::setLowestVerticalOrbitAngle},
      {"verticalOrbitAngle", -89.0f, 90.0f, &FollowCamera::setVerticalOrbitAngle}};
  // Values wait here until every property has passed. Absent keys are not listed, so those fields
  // keep the defaults of FollowCamera.
  std::vector<std::pair<const Field*, float>> values;
  for (const Field& f : fields) {
    auto v = number(props, f.key, f.lo, f.hi);
    if (!v) return Error{v.error()};
    if (*v) values.emplace_back(&f, **v);
  }
  int mode = FollowCamera::kThirdPersonFollow;
  if (auto it = props.find("cameraMode"); it != props.end()) {
    // The integer test comes first, so 1.0 and true are refused as well.
    if (!it->is_number_integer() || (*it != 0 && *it != 1)) return Error{"\"cameraMode\" must be 0 or 1"};
    mode = it->get<int>();
  }
  auto on = enabled(props);
  if (!on) return Error{on.error()};
  auto& camera = object.addComponent<FollowCamera>();
  for (const auto& [field, value] : values) (camera.*(field->set))(value);
  camera.setCameraMode(mode);
  // Applied last, once the settings above are in place.
  camera.setEnabled(*on);
  return {};
}

Result<void> addSceneManager(GameObject& object, const json& props) {
  auto on = enabled(props);
  if (!on) return Error{on.error()};
  object.addComponent<CarSceneManager>().setEnabled(*on);
  return {};
}

}  // namespace

void registerVehicleKinds(World& world) {
  ComponentKinds& kinds = world.service<ComponentKinds>();
  kinds.add("CarController", addCar);
  kinds.add("CarInput", addInput);
  kinds.add("FollowCamera", addCamera);
  kinds.add("CarSceneManager", addSceneManager);
}

}  // namespace platform::vehicle
