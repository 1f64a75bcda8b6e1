// Draws the driver in a window (under Xvfb with Mesa's software renderer) and writes two pictures:
// OUT-walking.png while it walks to the test car, OUT-seated.png once it sits at the wheel, and
// OUT-seated-cutaway.png with the car's shell hidden.
//   driver_shot OUT [width height]
// Used to look at the driver's poses.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "character/Character.hpp"
#include "character/CharacterInteraction.hpp"
#include "character/DriverAnimator.hpp"
#include "character/DriverRig.hpp"
#include "character/InteractiveObject.hpp"
#include "character/TestCar.hpp"
#include "platform/anim/AnimationSystem.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/Models.hpp"
#include "platform/render/RenderSystem.hpp"
#include "platform/scene/World.hpp"

int main(int argc, char** argv) {
  // Exit codes: 2 without an output name, 1 when there is no window or a picture cannot be saved,
  // 0 once all three are written. The size is read only when both numbers are given.
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT [width height]\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  platform::RenderOptions options;
  options.headless = false;
  options.window.vsync = false;
  if (argc > 3) {
    options.window.width = std::atoi(argv[2]);
    options.window.height = std::atoi(argv[3]);
  }
  platform::World world;
  auto render = std::make_unique<platform::RenderSystem>(options);
  // The reference is taken before the pointer is moved into the world; the object itself stays
  // where it is, so it remains usable afterwards.
  platform::RenderSystem& renderer = *render;
  world.addSystem(std::move(render));
  world.addSystem(std::make_unique<platform::PhysicsWorld>());
  world.addSystem(std::make_unique<platform::AnimationSystem>());
  if (!renderer.windowed()) return 1;

  platform::GameObject& ground = platform::buildGround(world);
  platform::BoxCollider::Definition floor;
  // One unit thick and centred at -0.5, the box has its top face at exactly y = 0.
  floor.size = {80.0f, 1.0f, 80.0f};
  floor.center = {0.0f, -0.5f, 0.0f};
  ground.addComponent<platform::BoxCollider>(floor);
  platform::GameObject& sun = world.createObject("Sun");
  sun.transform().setEulerAngles({50.0f, 150.0f, 0.0f});
  sun.addComponent<platform::Light>();

  const character::TestCar car = character::buildTestCar(world);
  character::DriverRigOptions driverOptions;
  driverOptions.position = {-3.2f, 0.0f, -2.0f};
  const character::DriverRig driver = character::buildDriver(world, driverOptions);
  platform::GameObject& camera = world.createObject("Camera");
  camera.addComponent<platform::Camera>();

  // Fixed steps make the poses depend on the frame count and not on how fast the machine draws.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) world.frame(1.0f / 60.0f);
  };
  auto look = [&](glm::vec3 from, glm::vec3 at) {
    camera.transform().setPosition(from);
    camera.transform().lookAt(at);
  };
  // The closest object is read right after these frames, so the world must first have run long
  // enough for the driver to notice the car.
  frames(10);
  character::Character& c = *driver.character;
  c.StartGoToInteraction(c.interaction->closestInteractiveObject.get());
  // 50 frames are about 0.83 s, which catches the driver in mid-walk.
  frames(50);
  const glm::vec3 walker = driver.model->transform().position();
  look(walker + glm::vec3(-3.2f, 1.4f, 1.2f), walker + glm::vec3(0.0f, 0.9f, 0.0f));
  // The camera was placed after the last frame was drawn, so one more is needed before the picture
  // shows the new view.
  frames(1);
  if (!renderer.saveScreenshot(out + "-walking.png")) return 1;

  // At most 600 frames, or 10 s, so the loop ends even if the driver never sits down.
  for (int i = 0; i < 600 && !c.animator->isInState(character::kSteeringState); ++i) frames(1);
  c.steering = -0.7f;
  // About 0.67 s for the arms to settle into the steering pose before the picture.
  frames(40);
  look({-2.6f, 1.55f, 1.3f}, {-0.45f, 0.9f, 0.0f});
  frames(1);
  if (!renderer.saveScreenshot(out + "-seated.png")) return 1;
  // The same with the car's shell and door hidden, to see the pose inside.
  for (const char* part : {"body", "doorLeft"})
    if (platform::Transform* t = car.car->transform().findDescendant(part))
      t->gameObject().getComponent<platform::MeshRenderer>()->setEnabled(false);
  frames(1);
  return renderer.saveScreenshot(out + "-seated-cutaway.png") ? 0 : 1;
}
