#pragma once
// A stand-alone car for running the driver's whole sequence without the level controller: the
// hatchback model on a kinematic Rigidbody with a solid box, an InteractiveObject with its interaction
// zone (a trigger 7 m x 2.5 m x 8 m around the car) and, at the driver's door, the start trigger
// "DriverDoorStart" (1.3 m left of the car's centre line, facing into the car). The door "doorLeft" of
// the model gets a ClipPlayer with "DoorIn" and "DoorOut" (open, hold, shut: 2 s each). The triggers
// are kEnterCarTrigger and kExitCarTrigger of the driver's controller. Created in one awake batch;
// the world needs a PhysicsWorld and an AnimationSystem.
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "platform/anim/AnimationClip.hpp"

namespace platform {
class ClipPlayer;
class GameObject;
class World;
}  // namespace platform

namespace character {

class InteractiveObject;

struct TestCarOptions {
  std::string name = "TestCar";
  glm::vec3 position{0.0f};  // world, wheels on the ground
  float heading = 0.0f;      // degrees
  bool interruptable = true;
};

struct TestCar {
  platform::GameObject* car = nullptr;
  platform::GameObject* startTrigger = nullptr;
  InteractiveObject* interactive = nullptr;
  platform::ClipPlayer* door = nullptr;
};

// The start trigger's pose in the car's frame.
inline constexpr glm::vec3 kDriverDoorStartPosition{-1.3f, 0.0f, 0.1f};
inline constexpr float kDriverDoorStartHeading = 90.0f;

TestCar buildTestCar(platform::World& world, const TestCarOptions& options = {});

// The door's swing on its hinge: open to `openDegrees` of yaw in 0.4 s, hold, shut by the end.
std::shared_ptr<const platform::AnimationClip> doorSwingClip(std::string name, float openDegrees,
                                                             float holdUntil, float length);

}  // namespace character
