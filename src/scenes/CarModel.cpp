#include "scenes/CarModel.hpp"

namespace scenes {

platform::HatchbackDimensions modelSizeOf(const platform::vehicle::CarDefinition& car) {
  platform::HatchbackDimensions d;
  d.length = car.length;
  d.width = car.width;
  d.height = car.height;
  d.wheelRadius = car.wheelRadius();
  d.wheelWidth = car.wheelWidth;
  // The model's origin is the middle of the body, the controller's the middle of the wheelbase; the car
  // file centres the body on the wheelbase, so the two are one point.
  d.frontAxleZ = car.frontAxleZ();
  d.rearAxleZ = car.rearAxleZ();
  d.trackHalf = car.trackHalf();
  return d;
}

}  // namespace scenes
