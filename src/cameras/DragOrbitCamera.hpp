#pragma once
// The common part of the cameras that orbit a target object by drag (Newcamrotatetry, driven by the
// primary pointer, and CameraRotate, the menu's display camera, driven by the first touch).
//
// Each frame, after every script's update (lateUpdate), exactly one of three steps runs:
//   zoom chord  middle pointer button + Left Alt + Left Control held: "Mouse Y" changes the distance;
//   drag        the subclass reports a drag this frame: its movement in pixels (or axis units) turns
//               yaw by x * xSpeed * 0.02 and pitch by -y * ySpeed * 0.02, and the view eases 0.1 of
//               the way (zoomDampening * 0.02) toward it; the idle count and the ramp restart;
//   idle        the idle count grows by 0.02; past rotateOnOff (if above 0) the yaw creeps on at
//               idleSmooth * xSpeed * 0.001 degrees per frame, idleSmooth ramping from 0 to 1; the view
//               eases 0.2 of the way toward the angles;
// then the scroll wheel zooms (steps proportional to the distance, held to [minDistance,
// maxDistance]), the distance eases 0.1 of the way, and the camera is placed that far behind the
// target along its facing.
// The steps are per frame, not per second: a faster frame rate turns and auto-rotates faster.
// A subclass may freeze the camera for a frame (frozen()), which then changes nothing at all.
//
// Init runs when the object first starts and every later time the script is enabled, from the camera's
// pose then. A missing targetObject is replaced by a new root object "Cam Target" averageDistance ahead
// of the camera. Angles in degrees, distances in scene units. Main thread only; a step is a few
// quaternion operations.
#include <optional>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/Component.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Handle.hpp"

namespace cameras {

class DragOrbitCamera : public platform::Behaviour {
 public:
  static constexpr float kFrameStep = 0.02f;  // the fixed per-frame step of turns, zoom and idling
  static constexpr float kChordZoomFactor = 0.125f;
  static constexpr float kIdleRampRate = 0.005f;
  static constexpr float kIdleTurnFactor = 0.001f;

  platform::Ref<platform::GameObject> targetObject;  // the object orbited (scene; may be empty)
  glm::vec3 targetOffset{0.0f};
  float averageDistance = 5.0f;
  float maxDistance = 20.0f;
  float minDistance = 0.6f;
  float xSpeed = 200.0f;
  float ySpeed = 200.0f;
  int yMinLimit = -80;
  int yMaxLimit = 80;
  int zoomSpeed = 40;
  float panSpeed = 0.3f;  // kept for the scene's settings; no step reads it
  float zoomDampening = 5.0f;
  float rotateOnOff = 1.0f;  // idle count before auto-rotation; 0 or less: never

 private:
  float xDeg = 0.0f;
  float yDeg = 0.0f;
  float currentDistance = 0.0f;
  float desiredDistance = 0.0f;
  glm::quat currentRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::quat desiredRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 position{0.0f};
  float idleTimer = 0.0f;
  float idleSmooth = 0.0f;

 public:
  void start() override;
  void onEnable() override;
  void lateUpdate() override;
  // {"xDeg", "yDeg", "currentDistance", "desiredDistance", "idleTimer", "idleSmooth"}
  void describe(nlohmann::json& out) const override;

  // Takes the camera's current pose as the orbit's starting point (see above).
  void Init();
  // Brings an angle below -360 up by one turn, then one above 360 down by one turn, then clamps it.
  static float ClampAngle(float angle, float min, float max);

  // Read-outs for the game and its tests.
  float yaw() const { return xDeg; }
  float pitch() const { return yDeg; }
  float distance() const { return currentDistance; }
  float targetDistance() const { return desiredDistance; }
  float idleCount() const { return idleTimer; }
  float idleRamp() const { return idleSmooth; }

 protected:
  // This frame's drag movement (x right, y up), or nothing when the camera is not being dragged.
  virtual std::optional<glm::vec2> dragMovement() const = 0;
  // True while the camera must stand still.
  virtual bool frozen() const { return false; }

 private:
  // Eases the camera's rotation `amount` of the way toward the current angles.
  void turnToward(float amount);
  bool initialised_ = false;
};

}  // namespace cameras
