#pragma once
// Builds the walking driver in a world: the rig root (named after the options), holding the body
// "DriverBody" (Character, CharacterInteraction, InputManager, a dynamic Rigidbody of 70 kg that never
// tips over, a capsule 1.8 m tall) and the model "DriverModel" (the humanoid with its Animator on
// driverController() and AnimatorMovement). The animator poses the model's limbs only for a draw or a
// dump (Animator::Culling::PoseWhenDrawn): code that reads them otherwise calls World::prepareDraw
// first, as a window does before it draws. The body is its own aim object (targetTransform), so the
// body turns toward where it walks and the model follows it. Everything is created in one awake batch,
// so the references are set before the scripts wake. The world needs a PhysicsWorld and an
// AnimationSystem. Cost: about twenty objects.
#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "platform/anim/AnimationClip.hpp"

namespace platform {
class GameObject;
class World;
}  // namespace platform

namespace character {

class Character;

struct DriverRigOptions {
  std::string name = "DriverRig";
  glm::vec3 position{0.0f};  // where the driver stands, world, feet on the ground
  float heading = 0.0f;      // degrees
  // Where the rig root is, world (default: where the driver stands). Put it on the car's door pose (the
  // start trigger's) and the rig root's local pose under the start trigger is the identity once the
  // driver is in, so a driver position of (0, 0, 0) leaves the model exactly where the enter clip
  // seated it.
  std::optional<platform::LocalPose> rigRoot;
  int layer = 0;  // physics layer of every object of the driver
};

struct DriverRig {
  platform::GameObject* rigRoot = nullptr;
  platform::GameObject* body = nullptr;
  platform::GameObject* model = nullptr;
  Character* character = nullptr;
};

DriverRig buildDriver(platform::World& world, const DriverRigOptions& options = {});

}  // namespace character
