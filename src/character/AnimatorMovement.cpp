#include "character/AnimatorMovement.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "character/Character.hpp"
#include "character/CharacterInteraction.hpp"
#include "character/Facing.hpp"
#include "character/InputManager.hpp"
#include "platform/scene/World.hpp"

namespace character {

void AnimatorMovement::awake() {
  animator = gameObject().getRef<platform::Animator>();
}

const platform::OperationTable& AnimatorMovement::operations() const {
  static const platform::OperationTable table =
      platform::OperationTable()
          .call("StartInteraction", &AnimatorMovement::StartInteraction)
          .call("RetrieveControlToCharacter", &AnimatorMovement::RetrieveControlToCharacter);
  return table;
}

void AnimatorMovement::StartInteraction() {
  if (Character* c = character.get())
    if (CharacterInteraction* i = c->interaction.get()) i->StartInteraction();
}

void AnimatorMovement::RetrieveControlToCharacter() {
  if (Character* c = character.get())
    if (CharacterInteraction* i = c->interaction.get()) i->RetrieveControlToCharacter();
}

float AnimatorMovement::leanAngle(const glm::vec3& facing, const glm::vec3& desired) {
  const glm::vec3 a = direction(facing);
  const glm::vec3 b = direction(desired);
  const float s = glm::cross(a, b).y;
  const float angle = unsignedAngle(a, b);
  const float signedAngle = s < 0.0f ? angle : -angle;
  return std::clamp(signedAngle, -30.0f, 30.0f);
}

glm::quat AnimatorMovement::walkFacing(const Character& c, platform::Transform& t,
                                       const platform::Transform& p, const glm::vec3& facing,
                                       const glm::vec3& desired) {
  const float lean = leanAngle(facing, desired);
  face(t, c.horizontalForward);
  const float inputVertical = c.input ? c.input->vertical : 0.0f;
  rotateAround(t, p.position(), p.forward(), (lean * 0.5f * inputVertical) / 5.204679f);
  return t.rotation();
}

void AnimatorMovement::SetPositionRotation() {
  Character* c = character.get();
  platform::GameObject* body = physicsTransform.get();
  if (!c || !body) return;
  platform::Transform& p = body->transform();
  // The body's rotation before this step writes the aim object (which may be the body itself).
  const glm::quat bodyRotation = p.rotation();
  const glm::vec3 bodyForward =
      bodyRotation * glm::vec3(0.0f, 0.0f, 1.0f);  // p.forward() until the aim is turned
  const float dt = time().deltaTime;

  c->horizontalForward.y = 0.0f;
  // Steps 2 to 6 have no effect of their own: they are worked out only where a later step reads them
  // (a seated or standing character uses neither).
  const glm::vec3 desired = c->horizontalForward;
  const auto facings = [&] { return std::pair{direction(bodyForward), direction(desired)}; };
  if (c->canControl) {
    const auto [a, b] = facings();
    rotateSmoothness = (glm::dot(a, b) + 1.5f) / 2.5f;
  } else {
    rotateSmoothness = c->rotateSmoothnessAim;
  }

  if (platform::GameObject* aim = c->targetTransform.get()) {
    platform::Transform& t = aim->transform();
    float blend = 0.0f;
    glm::quat aimRotation;
    if (c->isMove) {
      const auto [a, b] = facings();
      aimRotation = walkFacing(*c, t, p, a, b);
      blend = dt * 3.0f / rotateSmoothness;
    } else {
      // The facing is the aim's rotation for the slerp: writing it to the aim first and reading it back
      // would give the same rotation worn by a round trip through the aim's parent, and the slerp's
      // result is written over it anyway.
      const auto facing = facingRotation({bodyForward.x, 0.0f, bodyForward.z});
      aimRotation = facing ? *facing : t.rotation();
      blend = dt / c->rotateSmoothnessAim;
    }
    if (!(blend > 0.0f)) blend = 0.0f;  // a zero divisor in a frame of no time
    t.setRotation(glm::slerp(bodyRotation, aimRotation, std::min(blend, 1.0f)));
  }

  if (c->followPhysics) transform().setPositionAndRotation(p.position(), p.rotation());
}

void AnimatorMovement::onAnimatorMove() {
  Character* c = character.get();
  platform::Animator* a = animator.get();
  if (!c || !a) return;
  // A move of exactly nothing (a seated driver's clips have no root motion) leaves the model alone:
  // the round trip through world space under the moving car would cost a parent inverse and wear the
  // local pose's last bits. That is the seated driver's every frame, so both moves are kept apart.
  if (c->followPhysics)
    moveBody(*a);
  else if (a->rootMoves())
    moveModel(*a);
}

void AnimatorMovement::moveBody(const platform::Animator& a) {
  const float dt = time().deltaTime;
  platform::Rigidbody* body = physicsRigidbody.get();
  if (!body || !(dt > 0.0f)) return;  // a frame of no time has no velocity to give
  const glm::vec3 v = a.deltaPosition() / dt;
  body->setVelocity({v.x, body->velocity().y, v.z});
}

void AnimatorMovement::moveModel(const platform::Animator& a) {
  platform::Transform& self = transform();
  // Read before the move: a world rotation does not depend on the local position, and reading it
  // after would only work it out again.
  const glm::quat rotation = self.rotation();
  self.setPosition(self.position() + a.deltaPosition());
  self.setRotation(rotation * a.deltaRotation());
}

}  // namespace character
