#pragma once
// The demo scene (build index 99, name "demo"): a lit hatchback with its driver in a small parking lot
// (bay lines, parked cars, cones, a barrier, a wall with pillars, lamps and trees) under the sun, a
// slowly circling camera, and a panel of widgets: a title label, a "Door" button that opens and closes
// the car's left door with its sounds, an "Engine" slider that sets the engine sound's pitch, and an
// immediate-mode GUI line. Every piece of the presentation layer can be looked at here before the game
// scenes exist.
//
// Names other code relies on: "PlayerCar" (the hatchback, at the origin facing +z), "Main Camera",
// "DemoCanvas", "TitleLabel" (Label), "DoorButton" (Button), "EngineSlider" (Slider),
// "EngineSound" and "EffectSound" (AudioSources).
#include <glm/vec4.hpp>

namespace platform {
class World;
}

namespace scenes {

inline constexpr int kDemoSceneIndex = 99;
// The paint of the demo's player car, as on screen.
inline constexpr glm::vec4 kDemoCarPaint{0.80f, 0.09f, 0.10f, 1.0f};

void registerDemoScene(platform::World& world);
// The demo's lot (sun, ground, bays, parked cars "ParkedCar1".."ParkedCar6", cones, wall, pillars,
// barriers, lamps, trees), looks only: no colliders. The TEST DRIVE scene stands on it too.
void buildDemoLot(platform::World& world);

}  // namespace scenes
