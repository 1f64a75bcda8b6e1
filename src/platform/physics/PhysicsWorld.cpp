/*
 * Guards the public face of the physics layer and hands the work to the Engine it owns. Layers,
 * vectors, distances and time steps are checked here, so bad input stops before it reaches Bullet.
 * Fixed steps and ray casts both sync the engine with the scene before they use it, while settings
 * and counters pass straight through.
 */
#include "platform/physics/PhysicsWorld.hpp"

#include <cmath>

#include "platform/core/Log.hpp"
#include "platform/physics/PhysicsInternal.hpp"

namespace platform {

using physics_detail::toBullet;
using physics_detail::toGlm;

namespace {

constexpr float kMaxRayLength = 10000.0f;

bool finite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool validLayer(int layer) {
  return layer >= 0 && layer < kLayerCount;
}

}  // namespace

PhysicsWorld::PhysicsWorld() : engine_(std::make_unique<physics_detail::Engine>()) {}
// Defined here because the header only forward-declares Engine, and unique_ptr needs the complete
// type to delete it.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::of(World& world) {
  if (auto* existing = world.system<PhysicsWorld>()) return *existing;
  auto physics = std::make_unique<PhysicsWorld>();
  // The reference is taken before the move, which leaves the local pointer null.
  PhysicsWorld& ref = *physics;
  world.addSystem(std::move(physics));
  return ref;
}

void PhysicsWorld::fixedStep(World& /*world*/, float dt) {
  // A zero, negative, NaN or infinite dt skips the whole step, sync and reports included.
  if (!(dt > 0.0f) || !std::isfinite(dt)) return;
  engine_->sync();
  engine_->step(dt);
  engine_->deliverReports();
}

void PhysicsWorld::setLayerCollision(int layerA, int layerB, bool collide) {
  if (!validLayer(layerA) || !validLayer(layerB)) {
    log::error("Physics: layers " + std::to_string(layerA) + " and " + std::to_string(layerB) +
               " are not both between 0 and 31");
    return;
  }
  if (engine_->layersCollide(layerA, layerB) == collide) return;
  engine_->setLayerCollision(layerA, layerB, collide);
}

bool PhysicsWorld::layersCollide(int layerA, int layerB) const {
  // A layer out of range collides with nothing and, unlike in the setter, writes no error line.
  return validLayer(layerA) && validLayer(layerB) && engine_->layersCollide(layerA, layerB);
}

std::uint32_t PhysicsWorld::collisionMask(int layer) const {
  return validLayer(layer) ? engine_->row(layer) : 0u;
}

void PhysicsWorld::setKinematicContactsReported(bool reported) {
  engine_->setKinematicContacts(reported);
}

glm::vec3 PhysicsWorld::gravity() const {
  return toGlm(engine_->gravity());
}

void PhysicsWorld::setGravity(const glm::vec3& g) {
  if (!finite(g)) {
    log::error("Physics: gravity must be finite");
    return;
  }
  engine_->setGravity(toBullet(g));
}

std::optional<RaycastHit> PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                float maxDistance, std::uint32_t layerMask,
                                                TriggerQuery triggers) {
  const float length = glm::length(direction);
  if (!finite(origin) || !finite(direction) || !(length > 0.0f) || std::isnan(maxDistance)) {
    log::error("Physics: a ray needs a finite origin, a non-zero finite direction and a distance");
    return std::nullopt;
  }
  // The default distance is infinite; the cut keeps the end point finite for Bullet.
  const float reach = std::min(maxDistance, kMaxRayLength);
  // A distance of zero or less, or an empty mask, is a quiet miss and returns before the cost of a
  // sync.
  if (!(reach > 0.0f) || layerMask == 0) return std::nullopt;
  engine_->sync();
  // Direction need not be unit length: (0, 0, 2) with a reach of 5 ends 5 metres along z, not 10.
  const glm::vec3 to = origin + direction / length * reach;
  auto result =
      engine_->rayCast(toBullet(origin), toBullet(to), layerMask, triggers == TriggerQuery::Hit, nullptr);
  if (!result) return std::nullopt;
  return result->hit;
}

long PhysicsWorld::stepCount() const {
  return engine_->stepCount();
}

double PhysicsWorld::solverSeconds() const {
  return engine_->solverSeconds();
}
void PhysicsWorld::setStepTiming(bool on) {
  engine_->setStepTiming(on);
}

}  // namespace platform
