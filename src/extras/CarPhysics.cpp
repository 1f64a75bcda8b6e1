/*
 * Gives a rigid body an engine switch and a hover mode. awake caches the body and works out the
 * lift, the switch sets engineOn, and update then gates floatStep on both engineOn and
 * floatingCar. The hover height and the heading to turn toward are kept between frames, so the car
 * goes on hovering and turning after the keys are released. Drive, lift and jump act as forces,
 * while the turn is written straight to the transform.
 */
#include "extras/CarPhysics.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "cameras/CameraController.hpp"
#include "character/Facing.hpp"
#include "extras/CarControllerAlt.hpp"
#include "extras/SoundController.hpp"
#include "platform/core/Log.hpp"
#include "platform/input/Input.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/Time.hpp"
#include "platform/scene/World.hpp"

namespace extras {
void CarPhysics::awake() {
  engineOn = false;
  isMove = false;
  horizontalForward = glm::vec3(0.0f);
  body = gameObject().getRef<platform::Rigidbody>();
  if (!body) {
    platform::log::error("CarPhysics on " + gameObject().name() + " has no Rigidbody");
    return;
  }
  // mass / density is the car's volume, so the lift is the weight of the water that volume
  // displaces. A 1000 kg car at density 500 takes up 2 m^3, which with gravity 9.81 gives 19620 N
  // against a weight of 9810 N. Later changes of mass, density or gravity do not reach this value.
  const float gravity = std::abs(platform::PhysicsWorld::of(world()).gravity().y);
  localArchimedesForce = {0.0f, body->mass() / density * (gravity * waterDensity), 0.0f};
}

const platform::OperationTable& CarPhysics::operations() const {
  static const platform::OperationTable table = platform::OperationTable()
                                                    .call("StartEngine", &CarPhysics::StartEngine)
                                                    .call("OffEngine", &CarPhysics::OffEngine);
  return table;
}

void CarPhysics::StartEngine() {
  switchEngine(true);
}
void CarPhysics::OffEngine() {
  switchEngine(false);
}

void CarPhysics::switchEngine(bool on) {
  engineOn = on;
  // The sound is found through the controller's object, so without a controller it is skipped too;
  // the headlights switch regardless.
  if (extras::CarControllerAlt* controller = carControllerAlt.get()) {
    controller->canControl = on;
    if (auto* sound = controller->gameObject().getComponent<extras::SoundController>()) {
      if (on)
        sound->StartEngine();
      else
        sound->StopEngine();
    }
  }
  if (platform::GameObject* lights = headlights.get()) lights->setActive(on);
}

void CarPhysics::update() {
  // Runs before the engine check so the visual follows a parked car too. A turn made by floatStep
  // below shows on it one frame later.
  if (platform::GameObject* shown = visual.get())
    shown->transform().setPositionAndRotation(transform().position(), transform().rotation());
  if (!engineOn) return;
  platform::Rigidbody* rigidbody = body.get();
  if (!rigidbody) return;

  const platform::Input& input = platform::Input::of(world());
  if (input.getKeyDown("f")) floatingCar = !floatingCar;
  if (input.getKeyDown("space")) rigidbody->addForce(jumpForce);
  if (floatingCar) floatStep(*rigidbody);
}

void CarPhysics::floatStep(platform::Rigidbody& rigidbody) {
  const platform::Input& input = platform::Input::of(world());
  platform::Transform& own = transform();

  const auto ground = platform::PhysicsWorld::of(world()).raycast(
      own.position(), {0.0f, -1.0f, 0.0f}, std::numeric_limits<float>::infinity(), mask);
  // With no ground in reach there is neither lift nor damping. The strict test also keeps a height
  // of 0 from being a divisor.
  if (ground && ground->distance < levitationHeight) {
    const float k = std::clamp((levitationHeight - ground->distance) / levitationHeight, 0.0f, 1.0f);
    // At height 2 and distance 1.5, k is 0.25 and its root 0.5, so half the full lift acts.
    rigidbody.addForce(-rigidbody.velocity() * rigidbody.mass() + std::sqrt(k) * localArchimedesForce);
  }

  const bool forward = input.getKey("w"), left = input.getKey("a"), right = input.getKey("d"),
             back = input.getKey("s"), rise = input.getKey("left shift"), sink = input.getKey("left ctrl");
  isMove = forward || left || right || back || rise || sink;
  if (isMove) {
    if (forward) rigidbody.addForce(own.forward() * forceMultiplyer);
    if (left) rigidbody.addForce(-own.right() * forceMultiplyer);
    if (right) rigidbody.addForce(own.right() * forceMultiplyer);
    if (back) rigidbody.addForce(-own.forward() * forceMultiplyer);
    if (rise) levitationHeight += kHeightStep;
    if (sink) levitationHeight -= kHeightStep;
    levitationHeight = std::max(levitationHeight, 0.0f);
    if (const cameras::CameraController* camera = cameraController.get()) {
      const glm::vec3 facing = camera->facing();
      horizontalForward = {facing.x, 0.0f, facing.z};
    }
  }

  const glm::vec3 facing = own.forward();
  // The offset keeps the divisor below above zero. A heading at right angles gives 0.6, so a 0.02
  // s frame blends by 0.02 x 3 / 0.6 = 0.1.
  rotateSmoothness =
      (glm::dot(character::direction(facing), character::direction(horizontalForward)) + 1.5f) / 2.5f;
  // The clamp makes a long frame stop at the heading instead of overshooting it.
  const float t = std::clamp(time().deltaTime * kTurnRate / rotateSmoothness, 0.0f, 1.0f);
  // lookAt leaves the pose alone when the blend cancels out (a heading straight behind at t = 0.5).
  own.lookAt(own.position() + glm::mix(facing, horizontalForward, t));
}

void CarPhysics::describe(nlohmann::json& out) const {
  out["engineOn"] = engineOn;
  out["floatingCar"] = floatingCar;
  out["levitationHeight"] = levitationHeight;
}

}  // namespace extras
