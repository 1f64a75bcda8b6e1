#pragma once
// The model of a car from its car file: the hatchback's sizes and wheels as the car definition states
// them, so the drawn wheels stand where the controller's wheels are. Pure; any thread.
#include "platform/render/Models.hpp"
#include "platform/vehicle/CarDefinition.hpp"

namespace scenes {

platform::HatchbackDimensions modelSizeOf(const platform::vehicle::CarDefinition& car);

}  // namespace scenes
