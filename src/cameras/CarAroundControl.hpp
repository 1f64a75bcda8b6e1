#pragma once
// The around-car camera switch, on a contact shell that rides with the player's car: while the shell
// touches an obstacle the car-controller package's follow camera looks straight down on the car (the
// automatic top camera), and 0.6 s after the last contact has ended it returns to its normal tilt.
// A button on the game screen switches the feature off and on; the choice is stored under
// "autotopcamera" (1 = off).
//
// The shell is the object's trigger collider on a kinematic body (scene set-up): its overlaps with
// solid colliders are its contacts; other triggers (the finish area) are not obstacles and are passed
// over. Each frame the shell takes the pose of "PlayerCar". When created it finds the follow camera on
// the object named cameraObjectName and the object "PlayerCar"; when it first starts it reads the
// stored choice (greying the button's label when the feature is off). Main thread only.
#include <string>

#include <glm/vec4.hpp>

#include "platform/scene/Component.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Handle.hpp"
#include "platform/scene/Routine.hpp"

namespace platform {
namespace ui {
class Label;
}
namespace vehicle {
class FollowCamera;
}
}  // namespace platform

namespace cameras {

class CarAroundControl : public platform::Behaviour {
 public:
  static constexpr float kTopAngle = 90.0f;     // degrees: straight down
  static constexpr float kNormalAngle = 35.0f;  // degrees
  static constexpr float kLowestAngle = 5.0f;   // degrees
  static constexpr float kReturnSeconds = 0.6f;
  static constexpr glm::vec4 kGrey{0.5f, 0.5f, 0.5f, 1.0f};

  std::string cameraObjectName = "Main Camera";  // the object that carries the follow camera (scene)
  platform::Ref<platform::vehicle::FollowCamera> car_camera;
  platform::Ref<platform::GameObject> playerCar;

 private:
  bool enter = false;
  bool waitExitCoroutineStarted = false;
  int collisionCount = 0;
  bool on = true;

 public:
  platform::Ref<platform::ui::Label> textAutoTopCam;  // the on/off button's label (scene)

 private:
  glm::vec4 defaultColor{0.0f};

 public:
  void awake() override;
  void start() override;
  void update() override;
  void onTriggerEnter(platform::Collider& other) override;
  void onTriggerExit(platform::Collider& other) override;
  // {"on", "enter", "collisionCount", "waitExitCoroutineStarted"}
  void describe(nlohmann::json& out) const override;

  // The on/off button.
  void ButtonAutoTopCam();
  platform::Routine WaitExit();

  bool isOn() const { return on; }
  int contacts() const { return collisionCount; }
};

}  // namespace cameras
