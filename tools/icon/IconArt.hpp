#pragma once
// The game's application icon, drawn from shapes: a car seen from above, parked in a bay whose four
// markers are green, on a rounded asphalt tile. Transparent outside the tile.
#include "platform/render/Texture.hpp"

namespace icon {

// The icon as `size` x `size` RGBA pixels (16 to 1024), each the average of 4 x 4 samples so that
// edges are smooth at every size. Deterministic; about size² × 16 shape tests.
platform::Image drawIcon(int size);

}  // namespace icon
