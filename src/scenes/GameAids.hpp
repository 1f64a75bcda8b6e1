#pragma once
// The game scene's driver aids (game/DrivingAids.hpp), built into a game scene while it is built:
//   under the driving controls `controls` (so they hide with them when a level ends): "ParkingAid"
//   (three rows "AidAligned", "AidCentred", "AidSlow" on a card at the upper left), "GearDisplay"
//   ("GearLabel" and "SpeedLabel" at the upper right), "SensorLabel" and "BayGuideLabel";
//   in the world: "BayGuideArrow" (a ground arrow), "ParkingSensors" with its beeper, and the car's
//   "ReversingLights" under the car's model.
// Main thread, while the scene is built.
namespace platform {
class GameObject;
class World;
namespace vehicle {
class FollowCamera;
}
}  // namespace platform

namespace scenes {

void buildDrivingAids(platform::World& world, platform::GameObject& controls, platform::GameObject& car,
                      platform::vehicle::FollowCamera& camera);

}  // namespace scenes
