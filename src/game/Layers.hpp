#pragma once
// The physics layers of the game scene (platform/physics/PhysicsWorld.hpp: 0..31, one per object, with
// a collision matrix). Level layouts use 0 for everything they hold; the game scene puts its own
// objects on the others and sets the matrix (scenes/GameScene.cpp) so that nothing unwanted reaches the
// car's crash rule:
//   kObstacles   0  obstacles and the finish trigger of the layouts
//   kGround      8  the ground and the lot's surroundings; its contacts with the car body are not reported
//   kCarBody     9  the car's solid body: it meets obstacles and the finish trigger, nothing else
//   kDriver     10  the walking driver: the ground and the car's interaction triggers, never the car body
//   kCarFrame   11  the car's own object: its wheels feel the ground through this layer, and it carries
//                   the interaction zone and the start trigger at the driver's door, which meet the driver
//   kCameraShell 12 the around-car camera's contact shell: obstacles only
namespace game::layers {

inline constexpr int kObstacles = 0;
inline constexpr int kGround = 8;
inline constexpr int kCarBody = 9;
inline constexpr int kDriver = 10;
inline constexpr int kCarFrame = 11;
inline constexpr int kCameraShell = 12;

}  // namespace game::layers
