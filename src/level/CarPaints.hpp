#pragma once
// The preset car paints, indexed by preset number: the list both the main menu and the game scene hold
// as their `materialColors`, so that a preset chosen in the menu paints the same car in the game.
// Preset 6 is the colour a fresh installation starts with. Each call makes new materials (the caller's
// scene owns them). Main thread only.
#include <memory>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

namespace platform {
class Material;
class World;
}  // namespace platform

namespace level {

inline constexpr int kFirstRunPaint = 6;

std::vector<std::shared_ptr<platform::Material>> carPaintPresets();

// Painting a car part (the scene object named `part`, with a MeshRenderer). A missing part or a slot
// outside its material list writes one error line and changes nothing.
// One slot of the part's material list set to `paint`: the list is copied, changed and assigned back.
void paintPartSlot(platform::World& world, std::string_view part, int slot,
                   const std::shared_ptr<platform::Material>& paint);
// The free colour on the part's own copy of one slot, so the preset paint it was copied from (and every
// other renderer sharing it) keeps its colour. The shader multiplies _Color by _BaseColor: the copy's
// _Color is made white so that the car shows the picked colour itself. With detailToo the _DetailColor
// takes the colour as well.
void tintPartSlot(platform::World& world, std::string_view part, int slot, const glm::vec4& color,
                  bool detailToo);

}  // namespace level
