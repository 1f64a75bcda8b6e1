#pragma once
// The game scenes: build index 2 "GameLeft" (steering wheel at the lower left, pedals at the lower
// right) and 3 "GameRight" (the mirror image). Each runs one level with the level controller
// level::Engine on the object "Engine"; the level's layout comes from "New Folder/Level_<index>".
//
// What a scene holds (names other code and the automation script rely on):
//   "Ground" (layer 8) and the lot's surroundings, with no colliders but the ground's;
//   "PlayerCar" (layer 11): Rigidbody, CarController, the interaction zone (a trigger) and the
//     InteractiveObject, the PlayerCar script, the hatchback with "body", "doorLeft", "doorRight",
//     its solid body "CarBody" (layer 9) and the start trigger "DriverDoorStart" at the driver's door;
//   "DriverRig" with "DriverBody" and "DriverModel" (layer 10), standing in the car's zone;
//   "CameraRig" > "Main Camera": Camera, the intro Animator and the FollowCamera (off until the intro ends);
//   "CarSceneManager" (off until 0.5 s after the intro); "CrashSound"; "CarAroundShell" (layer 12) with
//     CarAroundControl; "VelmorantAds"; "Analytics" with the level-start analytics; "FrameRate"
//     (ShowFps, active while the "showFps" setting is on, FrameRateSetting.hpp);
//   "GameCanvas" with the panels named after the level controller's fields: "uiControls" (the driving
//     controls "SteeringWheel", "GasPedal", "BrakePedal", the hints "lefthand"/"righthand", the steering
//     buttons "SteerLeftButton"/"SteerRightButton" and "TiltHint" (SteeringModes.hpp), the
//     "ButtonAutoTopCam"), "paused" (0 "PauseResumeGame", 1 "MainMenu"), the pause button
//     "PauseResumeGame", "egCompleted" (1 "ButtonNextLevel", 2 "MainMenu"), "egCrashed"
//     (1 "ButtonRestartLevel"), each with the cross-promotion icon and a native-ad panel after its
//     buttons (PublisherPlacements.hpp), "skipPanel" ("SkipLevelButton"), "loadingads" and "panelLoading".
// The scene sets the physics layer matrix (game/Layers.hpp): the car body meets obstacles and the
// finish trigger only; the car's frame meets the ground and the driver; the shell meets obstacles.
#include <cstdint>

namespace platform {
class World;
}

namespace scenes {

inline constexpr int kGameSceneLeft = 2;
inline constexpr int kGameSceneRight = 3;
inline constexpr const char* kGameSceneLeftName = "GameLeft";
inline constexpr const char* kGameSceneRightName = "GameRight";

// The level controller's test switches, copied into each game scene's Engine when it is built
// (the world's, main thread; all off unless a test or tool turns them on).
struct GameSceneSwitches {
  bool levelTestMode = false;
  std::int32_t levelId = 0;
  bool levelAutoTest = false;
  float levelAutoTestWaitTime = 5.0f;  // seconds
};
GameSceneSwitches& gameSceneSwitches(platform::World& world);

void registerGameScenes(platform::World& world);

}  // namespace scenes
