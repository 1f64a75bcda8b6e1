#pragma once
// Registers the car-controller package's component kinds with the layout loader:
//   CarController    "mass", "topSpeedKmh" (optional numbers; the rest of the car is the game's car file)
//   CarInput         (no properties)
//   FollowCamera     "distance", "focusHeight", "rotationDamping", "lowestVerticalOrbitAngle",
//                    "verticalOrbitAngle", "cameraMode" 0|1, "enabled"
//   CarSceneManager  "enabled" (references to the car, controls and camera are set by the scene's code)
// Bad values refuse the component with their reason.
namespace platform {
class World;
}

namespace platform::vehicle {

// Adds these kinds to the world's ComponentKinds.
void registerVehicleKinds(World& world);

}  // namespace platform::vehicle
