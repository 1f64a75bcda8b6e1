#pragma once
// Engine switch and float mode for a car body with a rigid body (on this script's object), independent
// of the car-controller package.
//
// Engine switch: StartEngine() lets the alternate controller drive (canControl), starts the engine
// sound of the SoundController on the controller's object and shows the headlights; OffEngine() undoes
// all three. Both are in the class's table, for scene bindings (buttons, animation events).
//
// Every frame (update): `visual`, if set, takes the body object's pose. With the engine off nothing
// else happens. With it on: F toggles `floatingCar`; Space adds `jumpForce` (newtons, over the next
// physics step). In float mode a ray straight down against `mask` measures the height d over the
// ground; below `levitationHeight` the body gets -velocity x mass (cancelling its motion) plus
// sqrt((levitationHeight - d) / levitationHeight) x the full lift, which is twice the car's weight
// with the default density: (0, mass / density x |gravity y| x waterDensity, 0), worked out when
// created. So the car settles where the lift equals its weight, at three quarters of the height. W, A,
// D, S push `forceMultiplyer` newtons along the body's forward, left, right and back; Left Shift and
// Left Control raise and lower levitationHeight by 0.1 per frame (never below 0); while any of these
// keys is held the heading to turn toward is the camera's facing, flattened. The body's facing then
// moves toward that heading by frame time x 3 / rotateSmoothness, where rotateSmoothness =
// (dot(facing, heading) + 1.5) / 2.5 runs from 1 (heading ahead) to 0.2 (heading behind), so a car
// facing away from the heading turns five times as fast.
//
// Forces are added from the frame update and act in the next physics step. `cameraController`,
// `carControllerAlt` and the rigid body are scene wiring; a missing one makes the step skip what needs
// it (a missing body writes one error line when created). Main thread only; one ray cast per frame in
// float mode.
#include <cstdint>

#include <glm/vec3.hpp>

#include "platform/scene/Component.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Handle.hpp"

namespace platform {
class Rigidbody;
}
namespace cameras {
class CameraController;
}
namespace extras {
class CarControllerAlt;
}

namespace extras {

class CarPhysics : public platform::Behaviour {
 public:
  static constexpr float kHeightStep = 0.1f;  // levitationHeight change per frame with Shift / Ctrl
  static constexpr float kTurnRate = 3.0f;    // facing interpolation per second at rotateSmoothness 1

  platform::Ref<platform::GameObject> visual;  // copies the body's pose every frame; may be empty

 private:
  bool engineOn = false;

 public:
  platform::Ref<cameras::CameraController> cameraController;  // whose facing the float mode follows
  std::uint32_t mask = 0xFFFFFFFFu;                           // layers the levitation ray hits
  static constexpr float waterDensity = 1000.0f;              // kg / m^3 of the medium the car floats in
  float density = 500.0f;                                     // kg / m^3 of the car

 private:
  glm::vec3 localArchimedesForce{0.0f};  // newtons, the full lift

 public:
  float forceMultiplyer = 0.0f;  // newtons per drive key

 private:
  float rotateSmoothness = 1.0f;

 public:
  float levitationHeight = 0.0f;  // metres above the ground

 private:
  bool isMove = false;
  glm::vec3 horizontalForward{0.0f};

 public:
  float fatalSpeed = 0.0f;                                   // kept for the scene; nothing reads it
  bool floatingCar = false;                                  // float mode
  glm::vec3 jumpForce{0.0f};                                 // newtons, added on Space
  platform::Ref<extras::CarControllerAlt> carControllerAlt;  // its object carries the SoundController
  platform::Ref<platform::GameObject> headlights;            // shown while the engine runs

  void awake() override;
  void update() override;
  const platform::OperationTable& operations() const override;
  // {"engineOn", "floatingCar", "levitationHeight"}
  void describe(nlohmann::json& out) const override;

  void StartEngine();
  void OffEngine();

  bool engineRunning() const { return engineOn; }
  const glm::vec3& fullLift() const { return localArchimedesForce; }
  float turnSmoothness() const { return rotateSmoothness; }
  bool moving() const { return isMove; }
  const glm::vec3& heading() const { return horizontalForward; }

 private:
  void floatStep(platform::Rigidbody& rigidbody);
  void switchEngine(bool on);

  platform::Ref<platform::Rigidbody> body;
};

}  // namespace extras
