/*
 * Gives character tests a shared base that registers the systems up front and leaves it to each
 * test to add the ground, car and driver it needs, then steps time by a number of frames or until
 * a condition holds. The driver has to be added before the accessors are used, since they
 * dereference it without a check.
 */
#pragma once
// A headless world with physics, animation, flat ground, the test car and the driver.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "character/AnimatorMovement.hpp"
#include "character/Character.hpp"
#include "character/CharacterInteraction.hpp"
#include "character/DriverRig.hpp"
#include "character/InputManager.hpp"
#include "character/InteractiveObject.hpp"
#include "character/TestCar.hpp"
#include "platform/anim/AnimationSystem.hpp"
#include "platform/anim/ClipPlayer.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/World.hpp"

namespace character_test {

inline constexpr float kFrame = 1.0f / 60.0f;

class CharacterWorld : public ::testing::Test {
 protected:
  CharacterWorld() {
    world.addSystem(std::make_unique<platform::PhysicsWorld>());
    world.addSystem(std::make_unique<platform::AnimationSystem>());
  }

  void addGround() {
    platform::GameObject& ground = world.createObject("Ground");
    platform::BoxCollider::Definition d;
    d.size = {60.0f, 1.0f, 60.0f};
    // With a height of 1 this puts the top surface at y = 0.
    d.center = {0.0f, -0.5f, 0.0f};
    ground.addComponent<platform::BoxCollider>(d);
  }
  void addCar(bool interruptable = true) {
    character::TestCarOptions o;
    o.interruptable = interruptable;
    car = character::buildTestCar(world, o);
  }
  void addDriver(glm::vec3 position, float heading = 0.0f, std::optional<platform::LocalPose> rigRoot = {}) {
    character::DriverRigOptions o;
    o.position = position;
    o.heading = heading;
    o.rigRoot = rigRoot;
    driver = character::buildDriver(world, o);
  }

  void run(int frames, float dt = kFrame) {
    for (int i = 0; i < frames; ++i) world.frame(dt);
  }
  // Steps frames until `done` holds or `limit` seconds pass; the seconds taken, or a negative value.
  float runUntil(const std::function<bool()>& done, float limit) {
    // The condition is tested before each frame, so one that already holds returns 0, and once
    // more after the limit, so success in the last frame still counts. Callers test for a result
    // of at least 0. A condition that also gathers data is called once per frame.
    float t = 0.0f;
    while (t < limit) {
      if (done()) return t;
      world.frame(kFrame);
      t += kFrame;
    }
    return done() ? t : -1.0f;
  }

  character::Character& character() { return *driver.character; }
  character::CharacterInteraction& interaction() { return *driver.character->interaction.get(); }
  platform::Animator& animator() { return *driver.character->animator.get(); }
  platform::Rigidbody& bodyPhysics() { return *driver.body->getComponent<platform::Rigidbody>(); }

  platform::World world;
  // Both stay default-constructed until addCar and addDriver fill them.
  character::TestCar car;
  character::DriverRig driver;
};

}  // namespace character_test
