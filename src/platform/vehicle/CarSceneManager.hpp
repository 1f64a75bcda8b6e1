#pragma once
// The package's scene manager: enabling it hands the player's car to the driving controls (and to the
// follow camera, when that has no target yet). Nothing is read back. A scene keeps it disabled until
// driving may begin. A missing car or missing controls write one error line at that moment.
#include "platform/scene/Component.hpp"
#include "platform/scene/Handle.hpp"

namespace platform::vehicle {

class CarController;
class CarInput;
class FollowCamera;

class CarSceneManager : public Behaviour {
 public:
  void setPlayerCar(CarController* car);
  void setDrivingControls(CarInput* controls);
  void setFollowCamera(FollowCamera* camera);
  CarController* playerCar() const { return car_.get(); }

 protected:
  void onEnable() override;

 private:
  Ref<CarController> car_;
  Ref<CarInput> controls_;
  Ref<FollowCamera> camera_;
};

}  // namespace platform::vehicle
