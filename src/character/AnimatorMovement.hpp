#pragma once
// The movement script on the character's model: turns the animation's root motion into the body's
// physics movement and steers the facing of the aim object (Character::targetTransform).
//
// SetPositionRotation(), called by the body once per frame (C the character, P the body, T the aim
// object, M the model):
//  1. C.horizontalForward.y = 0;
//  2. a = P's facing, b = C.horizontalForward, both normalised (a zero vector stays zero);
//  3-6. lean = the signed angle from a to b (positive when b lies to the left), clamped to [-30, 30];
//  7. rotateSmoothness = (dot(a, b) + 1.5) / 2.5 under user control (0.2 facing away, 1.0 facing
//     along), else C.rotateSmoothnessAim;
//  8. walking: T faces C.horizontalForward and leans about the axis through P along P's facing by
//     lean x 0.5 x C.input.vertical / 5.204679 degrees (no lean while that is 0), t = dt x 3 /
//     rotateSmoothness; standing: T faces P's facing levelled, t = dt / C.rotateSmoothnessAim;
//  9. T's rotation = slerp(P's rotation as it was when this step began, T's rotation, clamp(t, 0, 1));
//     (when T is the body itself, as in the driver rig, this turns the body smoothly toward its walk);
// 10. following physics, M takes P's position and rotation.
//
// Root motion (onAnimatorMove; this script takes it, the animator applies none): following physics,
// the body's velocity becomes the root motion's position change / dt in x and z, keeping the body's
// own vertical velocity (a frame of zero time is skipped); the rotation change is dropped. Otherwise
// the model moves by the position change and turns by the rotation change (a change of exactly
// nothing leaves its pose untouched).
#include "platform/anim/Animator.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Handle.hpp"

namespace character {

class Character;

class AnimatorMovement : public platform::Behaviour, public platform::RootMotionReceiver {
 public:
  platform::Ref<Character> character;                    // set by the body at creation
  platform::Ref<platform::Rigidbody> physicsRigidbody;   // the body's rigid body, set by the body
  platform::Ref<platform::GameObject> physicsTransform;  // the body's object, set by the body
  platform::Ref<platform::Animator> animator;            // the animator on this object, found at creation
  float rotateSmoothness = 1.0f;                         // rewritten every frame

  void awake() override;
  void onAnimatorMove() override;
  void SetPositionRotation();

  // Animation events of the enter-car and exit-car clips; they forward to the interaction.
  void StartInteraction();
  void RetrieveControlToCharacter();
  const platform::OperationTable& operations() const override;

  // Steps 2 to 6: the lean toward `desired` for a body facing `facing`, degrees in [-30, 30].
  static float leanAngle(const glm::vec3& facing, const glm::vec3& desired);

 private:
  // The rarer halves of the per-frame calls, kept out of them so that the seated driver's frames fetch
  // less code: step 8 for a walk (the aim turned and leaned, its rotation returned), and root motion
  // given to the body (following physics) or to the model (otherwise, when it moves at all).
  static glm::quat walkFacing(const Character& c, platform::Transform& t, const platform::Transform& p,
                              const glm::vec3& facing, const glm::vec3& desired);
  void moveBody(const platform::Animator& a);
  void moveModel(const platform::Animator& a);
};

}  // namespace character
