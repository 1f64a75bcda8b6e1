/*
 * Tilts a follow camera down over the car while a trigger volume that copies the car's pose
 * overlaps solid colliders, and tilts it back after a delay. The enter and exit callbacks keep a
 * contact count and the enter flag; WaitExit reads that flag after its pause, so a new contact in
 * the meantime keeps the camera down. The on flag, loaded in start and flipped by the button,
 * gates the tilting but not the counting.
 */
#include "cameras/CarAroundControl.hpp"

#include <nlohmann/json.hpp>

#include "game/StoredKeys.hpp"
#include "platform/core/Log.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Widgets.hpp"
#include "platform/vehicle/FollowCamera.hpp"

namespace cameras {

using platform::vehicle::FollowCamera;

void CarAroundControl::awake() {
  if (platform::GameObject* holder = world().find(cameraObjectName))
    car_camera = holder->getRef<FollowCamera>();
  if (platform::GameObject* car = world().find("PlayerCar")) playerCar = car->ref();
}

void CarAroundControl::start() {
  if (game::read(world(), game::kAutoTopCamera) == 1) {
    on = false;
    if (platform::ui::Label* label = textAutoTopCam.get()) {
      // Saved before greying so that ButtonAutoTopCam can give the label its own colour back.
      defaultColor = label->color;
      label->color = kGrey;
    }
  } else {
    on = true;
  }
}

void CarAroundControl::update() {
  if (platform::GameObject* car = playerCar.get())
    transform().setPositionAndRotation(car->transform().position(), car->transform().rotation());
}

void CarAroundControl::onTriggerEnter(platform::Collider& other) {
  if (other.isTrigger()) return;
  platform::log::info(other.gameObject().name());
  collisionCount += 1;
  FollowCamera* camera = car_camera.get();
  if (camera && camera->cameraMode() == FollowCamera::kThirdPersonFollow && !enter && on) {
    camera->setVerticalOrbitAngle(kTopAngle);
    enter = true;
  }
}

void CarAroundControl::onTriggerExit(platform::Collider& other) {
  if (other.isTrigger()) return;
  enter = false;
  // The count is tested before it drops, so 1 means this is the last contact: with two obstacles,
  // the first exit only takes it from 2 to 1 and the second starts the wait.
  if (!waitExitCoroutineStarted && collisionCount == 1 && on) startRoutine(WaitExit());
  collisionCount -= 1;
}

platform::Routine CarAroundControl::WaitExit() {
  waitExitCoroutineStarted = true;
  co_await platform::wait(kReturnSeconds);
  FollowCamera* camera = car_camera.get();
  if (!enter && camera && camera->cameraMode() == FollowCamera::kThirdPersonFollow) {
    camera->setLowestVerticalOrbitAngle(kLowestAngle);
    camera->setVerticalOrbitAngle(kNormalAngle);
  }
  waitExitCoroutineStarted = false;
}

void CarAroundControl::ButtonAutoTopCam() {
  platform::ui::Label* label = textAutoTopCam.get();
  if (on) {
    on = false;
    if (label) {
      defaultColor = label->color;
      label->color = kGrey;
    }
    // Applied at once, because no WaitExit is started while the feature is off.
    if (FollowCamera* camera = car_camera.get()) {
      camera->setLowestVerticalOrbitAngle(kLowestAngle);
      camera->setVerticalOrbitAngle(kNormalAngle);
    }
    game::write(world(), game::kAutoTopCamera, 1);
  } else {
    on = true;
    if (label) label->color = defaultColor;
    game::write(world(), game::kAutoTopCamera, 0);
  }
}

void CarAroundControl::describe(nlohmann::json& out) const {
  out["on"] = on;
  out["enter"] = enter;
  out["collisionCount"] = collisionCount;
  out["waitExitCoroutineStarted"] = waitExitCoroutineStarted;
}

}  // namespace cameras
