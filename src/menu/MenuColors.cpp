// The menu's car colour: presets and the free colour on the display car, and what the game scene
// reads of them.
#include <string>

#include "game/StoredKeys.hpp"
#include "level/CarPaints.hpp"
#include "level/Engine.hpp"
#include "menu/Menu.hpp"
#include "platform/core/Log.hpp"
#include "platform/render/Material.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/ColorPicker.hpp"

namespace menu {

// Paints and stores the preset first, then stores mode 10, which makes the next Init restore a
// preset instead of calling Check().
void Menu::CarColorSettings(int colorIdd) {
  Carcolorbackupown(colorIdd);
  game::write(world(), game::kIsPicking, kPresetMode);
}

// Passing -1 means the last chosen preset: the number comes from kCarColorSelected, with 0 as the
// fallback, and that key is not rewritten. Any other number is stored there for later -1 calls.
// kCb is written before -1 is resolved, so it receives the number as passed.
void Menu::Carcolorbackupown(int colorId) {
  game::write(world(), game::kCb, colorId);
  if (colorId == -1)
    colorId = game::read(world(), game::kCarColorSelected, 0);
  else
    game::write(world(), game::kCarColorSelected, colorId);
  // The sign is tested before the cast, since a negative number would turn into a huge index. With
  // 7 paints, 0 to 6 paint the car and 7 goes to the error line.
  if (colorId >= 0 && static_cast<std::size_t>(colorId) < materialColors.size()) {
    const auto& paint = materialColors[static_cast<std::size_t>(colorId)];
    level::paintPartSlot(world(), "body", bodyMaterialIndex, paint);
    level::paintPartSlot(world(), "doorLeft", doorMaterialIndex, paint);
    if (isHaveRightDoor) level::paintPartSlot(world(), "doorRight", doorMaterialIndex, paint);
  } else {
    platform::log::error("Car colour: preset " + std::to_string(colorId) + " is not one of the " +
                         std::to_string(materialColors.size()) + " paints; the car keeps its paint");
  }
  // Copied on both branches, so the game scene gets the slots even when the preset was refused.
  level::Engine::bodyMaterialIndex = bodyMaterialIndex;
  level::Engine::doorMaterialIndex = doorMaterialIndex;
  level::Engine::isHaveRightDoor = isHaveRightDoor;
}

// Uses the fixed slots 0 and 1, not bodyMaterialIndex and doorMaterialIndex, and must match the
// slots ApplyPickedColor tints.
void Menu::Check() {
  const glm::vec4 color = game::read(world(), game::kCpp);
  level::tintPartSlot(world(), "body", 0, color, true);
  level::tintPartSlot(world(), "doorLeft", 1, color, true);
  // A car with a right door of its own wears the free colour there too, not a preset beside it.
  if (isHaveRightDoor) level::tintPartSlot(world(), "doorRight", 1, color, true);
}

// Stores mode 20 together with the colour: the mode leads the next Init to Check(), which reads
// the colour back from kCpp.
void Menu::ApplyPickedColor(const glm::vec4& color) {
  if (platform::ui::ColorPicker* picker = colorPicker.get()) picker->selectedColor = color;
  level::tintPartSlot(world(), "body", 0, color, false);
  level::tintPartSlot(world(), "doorLeft", 1, color, false);
  if (isHaveRightDoor) level::tintPartSlot(world(), "doorRight", 1, color, false);
  game::write(world(), game::kIsPicking, kFreeColourMode);
  game::write(world(), game::kCpp, color);
  platform::log::info(std::string(kFreeColourAppliedLine));
}

}  // namespace menu
