#pragma once
// The menu's sound and keys screen, opened by "ButtonSettings" at the top right of the main menu:
//   "panelSettings" (hidden until opened): the slider "sliderVolume" (the stored "soundVolume", 0..1)
//   with "textVolume" ("70%"), for each action of game::PlayerSettings a row with its name and the
//   button "ButtonKey_<action>" ("ButtonKey_gas") showing its keys; clicking one shows "PRESS A KEY" and
//   the next key pressed becomes the action's key (stored in "keyMap" at once); "ButtonResetKeys" puts
//   the default keys back; "ButtonSettingsDone" closes the screen.
// Built once with the menu scene (main thread).
namespace platform {
class GameObject;
class World;
}  // namespace platform

namespace scenes {

void buildPlayerSettingsScreen(platform::World& world, platform::GameObject& canvas);

}  // namespace scenes
