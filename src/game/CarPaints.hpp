#pragma once
// The preset car paints, indexed by preset number: the list both the main menu and the game scene hold
// as their `materialColors`, so that a preset chosen in the menu paints the same car in the game.
// Preset 6 is the colour a fresh installation starts with. Each call makes new materials (the caller's
// scene owns them). Main thread only.
#include <memory>
#include <vector>

namespace platform {
class Material;
}

namespace game {

inline constexpr int kFirstRunPaint = 6;

std::vector<std::shared_ptr<platform::Material>> carPaintPresets();

}  // namespace game
