#pragma once
// The main menu's LEVELS screen (menu/LevelSelect.hpp), built into the menu scene: the button
// "ButtonLevels" on the main panel (top right, beside the token counter) and the panel "panelLevels"
// (hidden) with its tiles "LevelTile0".."LevelTile19", "ButtonLevelsPrevious", "ButtonLevelsNext" and
// "ButtonLevelsBack"; the script "LevelSelect" sits on the canvas. Main thread, while the scene is built.
#include "platform/scene/Handle.hpp"

namespace platform {
class GameObject;
class World;
}  // namespace platform
namespace menu {
class Menu;
}

namespace scenes {

void buildLevelsScreen(platform::World& world, platform::GameObject& canvas, platform::GameObject& panelMain,
                       const platform::Ref<menu::Menu>& menu);

}  // namespace scenes
