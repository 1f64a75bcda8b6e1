/*
 * Stores references to a car, its controls and a camera, and connects them only in onEnable(), so
 * setters called later take effect at the next enabling.
 */
#include "platform/vehicle/CarSceneManager.hpp"

#include "platform/core/Log.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/CarInput.hpp"
#include "platform/vehicle/FollowCamera.hpp"

namespace platform::vehicle {
namespace {

template <class T>
Ref<T> refTo(T* component) {
  // A null component gives an empty reference, which clears the link.
  return component ? Ref<T>(std::static_pointer_cast<T>(component->shared_from_this())) : Ref<T>();
}

}  // namespace

void CarSceneManager::setPlayerCar(CarController* car) {
  car_ = refTo(car);
}
void CarSceneManager::setDrivingControls(CarInput* controls) {
  controls_ = refTo(controls);
}
void CarSceneManager::setFollowCamera(FollowCamera* camera) {
  camera_ = refTo(camera);
}

void CarSceneManager::onEnable() {
  CarController* car = car_.get();
  CarInput* controls = controls_.get();
  // The camera is optional, but without a car or controls nothing is connected, the camera
  // included.
  if (!car || !controls) {
    log::error("CarSceneManager on " + gameObject().name() +
               ": no player car or driving controls to hand over");
    return;
  }
  controls->setCar(car);
  // A target chosen earlier is kept.
  if (FollowCamera* camera = camera_.get(); camera && !camera->target())
    camera->setTarget(&car->gameObject());
}

}  // namespace platform::vehicle
