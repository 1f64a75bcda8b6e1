/*
 * Assembles the driver as a root object with two children, a physics body and a visible model,
 * both put at the same world pose. The model's animator is made first because the character on the
 * body is then given a reference to it. The result hands back plain pointers to objects that the
 * world created.
 */
#include "character/DriverRig.hpp"

#include "character/AnimatorMovement.hpp"
#include "character/Character.hpp"
#include "character/CharacterInteraction.hpp"
#include "character/DriverAnimator.hpp"
#include "character/Facing.hpp"
#include "character/InputManager.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/render/Models.hpp"
#include "platform/scene/World.hpp"

namespace character {

DriverRig buildDriver(platform::World& world, const DriverRigOptions& options) {
  platform::World::AwakeBatch batch(world);
  DriverRig rig;
  const glm::quat standing = platform::quatFromEuler({0.0f, options.heading, 0.0f});
  rig.rigRoot = &world.createObject(options.name);
  rig.rigRoot->transform().setPosition(options.rigRoot ? options.rigRoot->position : options.position);
  rig.rigRoot->transform().setRotation(options.rigRoot ? options.rigRoot->rotation : standing);
  // Sets the world pose, not the local one, so a root placed elsewhere through options.rigRoot
  // does not shift the driver. With the root at (5, 0, 0) unturned and the driver at the origin,
  // the local position becomes (-5, 0, 0).
  auto stand = [&](platform::GameObject& o) {
    o.transform().setPosition(options.position);
    o.transform().setRotation(standing);
  };

  rig.model = &platform::buildHumanoid(world, {.name = "DriverModel"}, &rig.rigRoot->transform());
  stand(*rig.model);
  auto& animator = rig.model->addComponent<platform::Animator>(driverController());
  // Nothing of the game reads the driver's limbs and no collider sits on them: they are posed for
  // drawing only.
  animator.setCulling(platform::Animator::Culling::PoseWhenDrawn);
  rig.model->addComponent<AnimatorMovement>();

  rig.body = &world.createObject("DriverBody", &rig.rigRoot->transform());
  stand(*rig.body);
  platform::Rigidbody::Definition bodyDef;
  bodyDef.mass = 70.0f;
  bodyDef.freezeRotation = true;
  rig.body->addComponent<platform::Rigidbody>(bodyDef);
  platform::CapsuleCollider::Definition capsule;
  capsule.radius = 0.3f;
  capsule.height = 1.8f;
  // Half the height, so the capsule's lower end (0.9 - 1.8 / 2 = 0) meets the body's origin at the
  // feet.
  capsule.center = {0.0f, 0.9f, 0.0f};
  rig.body->addComponent<platform::CapsuleCollider>(capsule);
  rig.body->addComponent<InputManager>();
  rig.body->addComponent<CharacterInteraction>();
  Character& character = rig.body->addComponent<Character>();
  character.animator = platform::refOf(animator);
  character.targetTransform = rig.body->ref();
  rig.character = &character;

  // Comes last because the recursion reaches only the children that exist by now.
  rig.rigRoot->setLayerRecursively(options.layer);
  return rig;
}

}  // namespace character
