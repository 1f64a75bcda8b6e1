/*
 * Turns physics callbacks into the parked and crashed flags that LevelResult and ShowMe read.
 * start() looks up the scene objects and launches a timer routine; the timer sets controlState,
 * and the next onTriggerStay on the finish area evaluates the rule and clears it. onTriggerExit
 * clears parked without waiting for the timer. A collision freezes the car, sets crashed and
 * starts a blink routine for the object hit, which works from the materials saved by remember().
 */
#include "level/PlayerCar.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "game/ParkingRule.hpp"
#include "game/StaticVariables.hpp"
#include "level/MarkerShape.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/scene/World.hpp"
#include "platform/vehicle/CarController.hpp"

namespace level {

using platform::GameObject;
using platform::Ref;
using platform::refOf;

void PlayerCar::start() {
  carController = gameObject().getRef<platform::vehicle::CarController>();
  if (GameObject* area = world().find(kFinishArea)) finish_area = area->ref();
  // Marker names count from 1, so slot 0 holds "Area_Finish_Model_1". A marker not found leaves
  // its slot empty, and setMarkers() skips it.
  for (std::size_t i = 0; i < areaFinishBorders.size(); ++i)
    if (GameObject* marker = world().find(std::string(kMarkerPrefix) + std::to_string(i + 1)))
      areaFinishBorders[i] = marker->ref();
  startRoutine(DelayedControl(kControlSeconds));
}

platform::Routine PlayerCar::DelayedControl(float delay) {
  for (;;) {
    co_await platform::wait(delay);
    // A flag, not a counter: ticks that pass outside the area do not pile up. After 1 s outside,
    // one evaluation is waiting and is spent on the first overlap.
    controlState = true;
  }
}

void PlayerCar::onTriggerStay(platform::Collider& other) {
  // The name is tested before anything is spent, so overlapping another trigger leaves the armed
  // evaluation in place.
  if (other.gameObject().name() != kFinishArea || !controlState) return;
  const GameObject& area = finish_area ? *finish_area.get() : other.gameObject();
  const game::ParkingPose car{transform().position(), platform::headingOf(transform().rotation())};
  const game::ParkingPose bay{area.transform().position(), platform::headingOf(area.transform().rotation())};
  const platform::vehicle::CarController* controller = carController.get();
  // Without a controller the speed counts as 0 and the two poses alone decide.
  const float speed = controller ? controller->speedKmh() : 0.0f;
  if (game::isParked(car, bay, speed)) {
    setMarkers(colorGreen, MarkerState::Parked);
    game::StaticVariables::parked = true;
  } else {
    setMarkers(kRed, MarkerState::InsideNotParked);
    game::StaticVariables::parked = false;
  }
  controlState = false;
}

void PlayerCar::onTriggerExit(platform::Collider& other) {
  if (other.gameObject().name() != kFinishArea) return;
  setMarkers(kYellow, MarkerState::Left);
  // controlState is left as it is, so an evaluation already armed is used on the next entry.
  game::StaticVariables::parked = false;
}

void PlayerCar::onCollisionEnter(const platform::Collision& collision) {
  if (collision.contacts.empty()) return;
  if (collision.gameObject) startRoutine(CrashedObjectAnimation(collision.gameObject->ref()));
  // A kinematic body no longer responds to forces or impacts, so the car stops where it hit.
  if (auto* body = gameObject().getComponent<platform::Rigidbody>()) body->setKinematic(true);
  game::StaticVariables::crashed = true;
  if (GameObject* sound = world().find(kCrashSound))
    if (auto* source = sound->getComponent<platform::AudioSource>()) source->play();
}

void PlayerCar::describe(nlohmann::json& out) const {
  out["controlState"] = controlState;
  out["finishArea"] = static_cast<bool>(finish_area);
  int markers = 0;
  for (const auto& m : areaFinishBorders) markers += m ? 1 : 0;
  out["markers"] = markers;
  out["remembered"] = originalMaterials.size();
}

void PlayerCar::setMarkers(const glm::vec4& color, MarkerState state) {
  for (const auto& marker : areaFinishBorders) {
    GameObject* m = marker.get();
    auto* renderer = m ? m->getComponent<platform::MeshRenderer>() : nullptr;
    // material() works on this renderer's own copy, so colouring a marker leaves other users of
    // the shared material unchanged.
    if (renderer && !renderer->sharedMaterials().empty()) renderer->material()->setColor(color);
    if (m) MarkerShape::apply(*m, state);
  }
}

// Looks the object up by address before reading any materials. On a second hit the object may be
// wearing the crash material, and reading it then would save that look as the original; the first
// record is returned instead.
PlayerCar::RememberedObject PlayerCar::remember(GameObject& object) {
  for (const RememberedObject& r : originalMaterials)
    if (r.object.get() == &object) return r;
  // A model built of parts carries its renderers on the parts below the object that holds the collider.
  std::vector<platform::MeshRenderer*> renderers;
  if (auto* own = object.getComponent<platform::MeshRenderer>())
    renderers.push_back(own);
  else
    object.getComponentsInChildren<platform::MeshRenderer>(renderers, true);
  RememberedObject record{object.ref(), {}};
  for (platform::MeshRenderer* r : renderers) record.renderers.push_back({refOf(*r), r->sharedMaterials()});
  // An object without renderers is not stored; its empty record tells the caller not to blink.
  if (!record.renderers.empty()) originalMaterials.push_back(record);
  return record;
}

platform::Routine PlayerCar::CrashedObjectAnimation(Ref<GameObject> crashedObject) {
  GameObject* hit = crashedObject.get();
  if (!hit) co_return;
  // Held by value because the routine outlives this call: later hits can grow originalMaterials
  // and move its elements while the routine is suspended.
  const RememberedObject record = remember(*hit);
  if (record.renderers.empty()) co_return;
  co_await platform::wait(kBlinkSeconds);
  for (;;) {
    // The crash look, once the object is there to wear it.
    while (!crashedObject) co_await platform::wait(kBlinkSeconds);
    // Each renderer gets as many crash materials as it had originals, so one with three materials
    // has all three slots replaced.
    for (const RememberedMaterials& r : record.renderers)
      if (platform::MeshRenderer* renderer = r.renderer.get())
        renderer->setSharedMaterials(
            std::vector<std::shared_ptr<platform::Material>>(r.materials.size(), crashedObjectMaterial));
    co_await platform::wait(kBlinkSeconds);
    // The object can be destroyed during any wait, so the reference is tested again before the
    // originals go back on.
    if (!crashedObject) co_return;
    for (const RememberedMaterials& r : record.renderers)
      if (platform::MeshRenderer* renderer = r.renderer.get()) renderer->setSharedMaterials(r.materials);
    // One full blink takes 0.6 s: 0.3 s in the crash look and 0.3 s in the object's own.
    co_await platform::wait(kBlinkSeconds);
  }
}

}  // namespace level
