#pragma once
// The player's car's script: decides the two outcomes of a level and shows them.
//   Parked: while the car's body overlaps the layout's "Area_Finish" trigger, the parking rule
//   (game/ParkingRule.hpp) is evaluated at most every 0.25 s (the DelayedControl clock arms one
//   evaluation, the next overlap report spends it); the four markers "Area_Finish_Model_1".."_4" turn
//   colorGreen and StaticVariables::parked becomes true when it holds, red and false when it does not.
//   Leaving the area turns them yellow and clears parked at once.
//   Crashed: a collision of the car's body that begins with at least one contact point, with anything,
//   makes the car kinematic, sets StaticVariables::crashed, plays "CrashSound" from its start and makes
//   the hit object blink between crashedObjectMaterial and its own materials every 0.3 s until the scene
//   is reloaded.
// Set-up when the script first starts (after the level controller has loaded the layout): the car
// controller of this object, "Area_Finish" and the markers. Marker colours go to "_Color" of each
// marker renderer's own copy of its first material. Main thread only; references are weak.
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/scene/Component.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Handle.hpp"
#include "platform/scene/Routine.hpp"

namespace platform {
class Material;
class MeshRenderer;
namespace vehicle {
class CarController;
}
}  // namespace platform

namespace level {

enum class MarkerState;

class PlayerCar : public platform::Behaviour {
 public:
  static constexpr std::string_view kFinishArea = "Area_Finish";
  static constexpr std::string_view kMarkerPrefix = "Area_Finish_Model_";
  static constexpr std::string_view kCrashSound = "CrashSound";
  static constexpr glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
  static constexpr glm::vec4 kYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
  static constexpr float kControlSeconds = 0.25f;
  static constexpr float kBlinkSeconds = 0.3f;

  // The materials a hit object wore before its blink began: one record per hit object, taken at its
  // first hit, so that every blinking object gets its own materials back.
  struct RememberedMaterials {
    platform::Ref<platform::MeshRenderer> renderer;
    std::vector<std::shared_ptr<platform::Material>> materials;
  };
  struct RememberedObject {
    platform::Ref<platform::GameObject> object;
    std::vector<RememberedMaterials> renderers;
  };

 private:
  platform::Ref<platform::vehicle::CarController> carController;

 public:
  std::shared_ptr<platform::Material> crashedObjectMaterial;  // the look of a hit object (scene)
  std::vector<RememberedObject> originalMaterials;

 private:
  platform::Ref<platform::GameObject> finish_area;
  std::array<platform::Ref<platform::GameObject>, 4> areaFinishBorders;
  bool controlState = false;

 public:
  glm::vec4 colorGreen{0.1f, 0.9f, 0.2f, 1.0f};  // marker colour while parked (scene)

  void start() override;
  void onTriggerStay(platform::Collider& other) override;
  void onTriggerExit(platform::Collider& other) override;
  void onCollisionEnter(const platform::Collision& collision) override;
  // {"controlState", "finishArea": bool, "markers": n, "remembered": n}
  void describe(nlohmann::json& out) const override;

  // The evaluation clock: every `delay` seconds it arms one parking evaluation, for as long as the car
  // exists.
  platform::Routine DelayedControl(float delay);
  // The blink of a hit object. An object with no renderer on it or on its parts does not blink.
  platform::Routine CrashedObjectAnimation(platform::Ref<platform::GameObject> crashedObject);

 private:
  // Colours and shapes the four markers (MarkerShape.hpp).
  void setMarkers(const glm::vec4& color, MarkerState state);
  // The record of this object, taken now if it has none yet.
  RememberedObject remember(platform::GameObject& object);
};

}  // namespace level
