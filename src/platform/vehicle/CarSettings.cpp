/*
 * Builds the shared settings on first use and guards the tilt sensitivity.
 */
#include "platform/vehicle/CarSettings.hpp"

#include <cmath>

#include "platform/core/Log.hpp"

namespace platform::vehicle {

CarSettings& CarSettings::shared() {
  static CarSettings settings;
  return settings;
}

void CarSettings::setTiltSensitivity(float sensitivity) {
  // NaN would slip past the comparison alone; a refused value leaves the old one.
  if (!std::isfinite(sensitivity) || sensitivity < 0.0f) {
    log::error("CarSettings: tilt sensitivity must be a finite value of at least 0");
    return;
  }
  tiltSensitivity_ = sensitivity;
}

}  // namespace platform::vehicle
