#pragma once
// The walking character: the script on the character's body that holds its movement state, drives the
// model's animator and takes the level controller's commands.
//
// The character is three scene objects: the body (this script, CharacterInteraction, InputManager, a
// Rigidbody and a collider), the model (the Animator and AnimatorMovement; posed apart from the body)
// and the rig root, the body's parent when the body is created (`originalParent`), which the
// interaction attaches to the car's seat point while the character is in the car.
//
// Modes, set by CharacterInteraction through `canControl` and `followPhysics`:
//   canControl  followPhysics
//   true        true    user-controlled (initial): no input is read, the drive values keep their last
//                       values, so the character stands; the model copies the body
//   false       true    automatic walk: each frame the character walks toward `moveTarget`
//   any         false   interaction: the body is kinematic and placed by the interaction; the model
//                       moves by its animation alone
//
// Each frame (update), in this order: the automatic walk's input when canControl is false and
// followPhysics true; the animator's parameters; AnimatorMovement::SetPositionRotation. The animator is
// evaluated later in the same frame (frame step 6), so this frame's parameters drive its root motion.
// References are scene references (weak); the scene must provide the animator, the model's
// AnimatorMovement, the body's CharacterInteraction, InputManager and Rigidbody, and `targetTransform`.
// A missing one writes one error line at creation and the steps that need it are skipped.
#include <cstddef>
#include <cstdint>

#include <glm/vec3.hpp>

#include "platform/anim/Animator.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Handle.hpp"

namespace character {

class AnimatorMovement;
class CharacterInteraction;
class InputManager;
class InteractiveObject;

class Character : public platform::Behaviour {
 public:
  // What every frame reads (update, SetAnimatorVariables, the model's SetPositionRotation) comes first,
  // together: these run right after the physics step, and a few cache lines beat one per field.
  platform::Ref<platform::Animator> animator;           // the model's animator (scene)
  platform::Ref<AnimatorMovement> animatorMovement;     // found on the animator's object at creation
  platform::Ref<platform::GameObject> targetTransform;  // the aim object whose facing is steered (scene)
  glm::vec3 horizontalForward{0.0f};  // desired walking direction, world; y is forced to 0 every frame
  float moveDampTime = 0.1f;          // seconds, damping of the float parameters
  float rotateSmoothnessAim = 0.1f;   // turn-rate divisor of the automatic walk and of standing
  float steering = 0.0f;  // the driver's steering, written by the level controller; fed to "Steering"

 private:
  float vertical = 0.0f;    // forward drive, fed to "Vertical"
  float horizontal = 0.0f;  // sideways drive, fed to "Horizontal"

 public:
  bool isMove = false;  // fed to "IsMove"
  bool canControl = true;
  bool followPhysics = true;

 private:
  // Where SetAnimatorVariables' parameters sit in the animator's controller, looked up by name again
  // whenever the animator or its controller changes (a new controller serial).
  struct AnimatorParameters {
    std::uint64_t controllerSerial = 0;
    int vertical = -1, horizontal = -1, steering = -1, isMove = -1;
  };
  AnimatorParameters parameters_;

 public:
  platform::Ref<InputManager> input;  // the body's key bindings, found at creation
  // The camera controller's object (scene); not read by any operation.
  platform::Ref<platform::GameObject> cameraController;

 private:
  platform::Ref<platform::GameObject> cameraTarget;  // "Camera Target", created; not read

 public:
  platform::Ref<platform::GameObject> moveTarget;   // "Move Target", created: where the automatic walk heads
  platform::Ref<CharacterInteraction> interaction;  // the body's interaction, linked at creation
  // The camera's orbit-centre object (scene); not read by any operation.
  platform::Ref<platform::GameObject> cameraCenter;
  // The alternate car controller's object (scene); not read by any operation.
  platform::Ref<platform::GameObject> carController;
  platform::Ref<platform::GameObject> originalParent;  // the rig root

  // Creation: links the model's movement script, the interaction and the key bindings, creates
  // "Camera Target" and "Move Target", remembers the rig root.
  void awake() override;
  void update() override;
  // {"canControl", "followPhysics", "isMove", "steering", "horizontalForward": [x, y, z]}
  void describe(nlohmann::json& out) const override;

  // Stands still: isMove false, drive values and horizontalForward zero.
  void StopCharacter();
  // One step of the automatic walk: forward drive 1 toward `moveTarget`.
  void GetInputNoControl();
  // Pushes the drive values to the animator ("Vertical", "Horizontal", "Steering" damped by
  // moveDampTime over this frame's time; "IsMove").
  void SetAnimatorVariables();

  // The level controller's command to walk to the object and use it: nothing when the object is
  // missing or the interaction takes no start command now.
  void StartGoToInteraction(InteractiveObject* interactiveObject);
  // The level controller's command to stop using the car: gets out when allowed, and abandons a walk
  // (or an entering) in progress.
  void InterruptInteraction();

  float verticalDrive() const { return vertical; }
  float horizontalDrive() const { return horizontal; }
  // The two objects created at creation.
  platform::GameObject* cameraTargetObject() const { return cameraTarget.get(); }

 private:
  // SetAnimatorVariables' rare path, kept out of its loop: drive 0, 1 or 2 (Vertical, Horizontal,
  // Steering) set by name.
  void setDriveByName(platform::Animator& a, std::size_t drive, float value, float dt) const;
};

}  // namespace character
