/*
 * Keeps the sensitivity in memory and in the settings store in step: the setter checks a value
 * before touching either, and the restore puts what it reads through the same test.
 */
#include "platform/vehicle/CarSettings.hpp"

#include <cmath>

#include "platform/core/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/World.hpp"

namespace platform::vehicle {

CarSettings::CarSettings(World& world) : store_(&world.service<Prefs>()) {}

void CarSettings::setTiltSensitivity(float sensitivity) {
  if (!std::isfinite(sensitivity) || sensitivity < 0.0f) {
    log::error("CarSettings: tilt sensitivity must be a finite value of at least 0");
    return;
  }
  tiltSensitivity_ = sensitivity;
  store_->setFloat(kTiltSensitivityKey, sensitivity);
}

void CarSettings::restoreStored() {
  const float stored = store_->getFloat(kTiltSensitivityKey, tiltSensitivity_);
  // A NaN, infinite or negative stored value leaves the current sensitivity in place.
  if (std::isfinite(stored) && stored >= 0.0f) tiltSensitivity_ = stored;
}

}  // namespace platform::vehicle
