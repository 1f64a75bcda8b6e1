#pragma once
// The third-person orbit camera, a script on the camera's object. Pointer movement ("Mouse X" / "Mouse
// Y", no button needed) turns the view around the orbit centre; the camera looks past a pivot beside the
// centre so the subject stays off the middle of the screen; scenery on `mask` between the pivot and the
// camera pulls the camera in at once (0.3 short of the surface) and it eases back out at rate 5 per
// second; the aim point `cameraTarget` is moved to the spot the camera looks at; and the view eases
// (rate `zoomSmooth` per second) between the normal and the zoomed framing (offset and field of view).
//
// Frames: `camOffset`, `zoomOffset` and `normalOffset` are in the orbit rotation's frame (pitch
// -angleV, yaw angleH); `closeOffset` is in the yaw-only frame. Angles in degrees, distances in scene
// units, rates per second of scaled time.
//
// Lifetime: when created (awake) it makes the root object "Orbit Center" at the origin, takes the
// framing of `currentOrbitCenter` over 1.5 s and finds the Camera on its own object. Its step runs in
// lateUpdate, after every other script's update, and does nothing while time is paused. `cameraTarget`,
// `currentOrbitCenter` and the Camera are scene wiring and expected to be present; a missing one makes
// the step skip what needs it. Main thread only; a step costs two ray casts.
//
// The float mode of the car (extras/CarPhysics) steers toward facing() / heading().
#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "cameras/CameraOrbitCenterInfo.hpp"
#include "platform/scene/Component.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Handle.hpp"
#include "platform/scene/Routine.hpp"

namespace platform {
class Camera;
}

namespace cameras {

class CameraController : public platform::Behaviour {
 public:
  static constexpr float kGlideSeconds = 1.5f;           // framing glide after ChangeOrbitCenter
  static constexpr float kWallMargin = 0.3f;             // kept between the camera and a blocking surface
  static constexpr float kReturnRate = 5.0f;             // per second: easing back to the full distance
  static constexpr float kAimHitMargin = 0.05f;          // the aim point sits this far behind the hit surface
  static constexpr float kMinAimDistance = 5.0f;         // aim distance when the aim ray hits nothing
  static constexpr float kReferenceFieldOfView = 60.0f;  // turn rates are as given at this view

 private:
  platform::Ref<platform::GameObject> orbitCenter;  // "Orbit Center", made in awake

 public:
  platform::Ref<CameraOrbitCenterInfo> currentOrbitCenter;  // scene
  platform::Ref<platform::GameObject> cameraTarget;         // the aim point (scene)

 private:
  glm::vec3 camOffset{0.0f, 0.0f, -2.4f};

 public:
  glm::vec3 closeOffset{0.5f, 0.0f, 0.0f};
  glm::vec3 zoomOffset{0.5f, 0.3f, -2.4f};
  glm::vec3 normalOffset{0.0f, 0.0f, -2.4f};

 private:
  glm::vec3 NEWcloseOffset{0.0f};
  glm::vec3 NEWzoomOffset{0.0f};
  glm::vec3 NEWnormalOffset{0.0f};

 public:
  float horizontalAimingSpeed = 270.0f;  // degrees per second at full axis deflection
  float verticalAimingSpeed = 270.0f;
  float maxVerticalAngle = 89.0f;
  float minVerticalAngle = -89.0f;
  float mouseSensitivity = 1.0f;

 private:
  float sensitiveness = 1.0f;  // field of view / 60 x mouseSensitivity, worked out every step

 public:
  std::uint32_t mask = 0xFFFFFFFFu;  // layers that block the camera and the aim ray (scene)
  float normalFieldOfView = 60.0f;
  float zoomFieldOfView = 20.0f;
  float zoomSmooth = 8.0f;
  float angleH = 0.0f;  // yaw, not wrapped
  float angleV = 0.0f;  // pitch, positive looks up, within [minVerticalAngle, maxVerticalAngle]

 private:
  platform::Ref<platform::GameObject> cam;
  float maxCamDist = 1.0f;  // current distance from the pivot; 3 once created
  platform::Ref<platform::Camera> cameraComponent;

 public:
  bool isZoom = false;  // zoomed framing, set from outside

  void awake() override;
  void lateUpdate() override;
  // {"angleH", "angleV", "isZoom", "maxCamDist", "camOffset", "sensitiveness"}
  void describe(nlohmann::json& out) const override;

  // Glides the framing (and the orbit centre's local position, to zero) to `newOrbitCenter`'s offsets
  // over 1.5 s. A glide already running goes on; both then ease toward the same targets. A missing
  // centre changes nothing.
  void ChangeOrbitCenter(const CameraOrbitCenterInfo* newOrbitCenter);
  // The glide: one step per frame, the first at once, landing on the targets after `time` seconds.
  platform::Routine LerpOrbitCenter(float time);
  // Turns angleH and angleV by this frame's pointer movement.
  void GetInput();

  // The camera object's facing (unit, world) and its heading (yaw of the facing, [0, 360)).
  glm::vec3 facing() const;
  float heading() const;

  // Read-outs for the game and its tests.
  platform::GameObject* orbitCenterObject() const { return orbitCenter.get(); }
  float cameraDistance() const { return maxCamDist; }
  const glm::vec3& cameraOffset() const { return camOffset; }
  float sensitivity() const { return sensitiveness; }
};

}  // namespace cameras
