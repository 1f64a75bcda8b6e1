#pragma once
// The TEST DRIVE playground: build index 4 "TestDrive", reached from the main menu's TEST DRIVE button
// and left by its BACK button or Escape (both load the menu, scene 1). It stands on the demo lot and
// carries the alternate car with the vehicle aids:
//   "TestCar": the hatchback on a Rigidbody, driven by the car-controller package (CarController,
//     CarInput: arrows or W A S D, Space the handbrake) while the alternate controller may drive
//     (CarControllerAlt.canControl, switched by the engine, E or "ButtonEngine"); CarPhysics (engine
//     switch, float mode on F steered toward the orbit camera's heading, Space jumps, Shift / Ctrl
//     raise and lower the hover height), TractionHelper (on the front Wheels, whose grip goes to the
//     package's tyres), SoundController and Drivetrain; "RearWing" (Wing, mounted upside down:
//     downforce); "Headlights" (shown while the engine runs);
//   "Main Camera": the orbit camera CameraController (mouse or finger), its orbit centre riding on the
//     car ("OrbitFollow"), "OrbitCenterInfo" and the aim point "CameraTarget";
//   "Help" (CGUI listing the keys that work here; F1 toggles) and "FrameRate" (ShowFps);
//   "VelmorantAds"; "TestDriveCanvas" (PanelAds, placement 8) with "ButtonBack", "ButtonEngine",
//     "ButtonAds" and the ad test panel "AdTestPanel" (TestAdsScript, hidden until ButtonAds).
#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"

namespace scenes {

inline constexpr int kTestDriveScene = 4;
inline constexpr const char* kTestDriveSceneName = "TestDrive";
inline constexpr int kTestDrivePlacement = 8;

void registerTestDriveScene(platform::World& world);
// The menu's "ButtonTestDrive" under `panelMain`, which loads the playground.
void addTestDriveButton(platform::World& world, platform::GameObject& panelMain);

}  // namespace scenes
