#pragma once
// For platform/ code that drives Bullet itself (the vehicle package): the Bullet objects behind the
// physics layer. Its users link Bullet privately; game code never includes this header.
//
// Lifetimes: the dynamics world lives as long as the PhysicsWorld (as long as the scene World); a
// Rigidbody's Bullet body from its onAttached to its onDetached, at one address. An attached action
// runs at the start of every step (before the solver) while its body is in the world, and never after
// the body is gone.
#include <memory>
#include <vector>

class btActionInterface;
class btDiscreteDynamicsWorld;
class btRigidBody;
struct btVehicleRaycaster;

namespace platform {
class PhysicsWorld;
class Rigidbody;
}  // namespace platform

namespace platform::physics_bridge {

btDiscreteDynamicsWorld& dynamicsWorld(PhysicsWorld& physics);
// The Bullet body behind the component, or nullptr before it is attached.
btRigidBody* bulletBody(Rigidbody& body);
// The physics world the component belongs to, or nullptr before it is attached.
PhysicsWorld* physicsOf(Rigidbody& body);

void attachAction(Rigidbody& body, btActionInterface& action);
// Safe at any time, also after the body is gone.
void detachAction(PhysicsWorld& physics, btActionInterface& action);
// The actions attached to the body, in the order they run; empty before it is attached.
std::vector<btActionInterface*> actionsOf(Rigidbody& body);

// Wheel rays for a raycast vehicle on `chassis`: they hit solid colliders of the layers the chassis's
// layer collides with, never the chassis itself nor triggers. Valid while the chassis component lives.
std::unique_ptr<btVehicleRaycaster> makeVehicleRaycaster(Rigidbody& chassis);

}  // namespace platform::physics_bridge
