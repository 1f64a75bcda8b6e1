#pragma once
// Fitting the game's screens to the window's shape (phones held upright, wide screens):
//   fitGameScreen: the captions of the pedals and the steering hint get dark backings; in portrait the
//   level's title and the top camera's switch narrow to share the top
//     bar, the bay's distance and the sensors' reading and the keys hint move clear of the cards, the wheel
//     and the pedals, and the brake pedal moves inboard of the wheel; the camera widens its horizontal field
//     of view to at least CameraFit::kMinHorizontalDegrees on tall windows (its vertical one grows to match).
//   fitMenuScreen: in portrait the progress card and the big buttons stack across the bottom half, the
//     SETTINGS and LEVELS buttons sit under the token counter and the promotion icons under the title,
//     leaving the upper half to the display car; the colour picker moves over the options panel; the
//     display camera widens to at least kMenuMinHorizontalDegrees across.
// The placements switch whenever the window turns between landscape and portrait. Main thread, while
// a scene is built; the scripts sit on the canvas.
namespace platform {
class GameObject;
class World;
}  // namespace platform

namespace scenes {

void fitGameScreen(platform::World& world, platform::GameObject& canvas, platform::GameObject& camera);
void fitMenuScreen(platform::World& world, platform::GameObject& canvas, platform::GameObject& camera);

}  // namespace scenes
