// Downloaded and shipped pictures: any bytes decode to a picture within the size caps or are refused.
// The pixel cap is 512 x 512 (the game's is 2048 x 2048) so that pictures that claim the most cost little
// each; every decoding step is the game's, and the cap checks themselves are the same code.
#include <cstdlib>
#include <span>

#include "platform/core/Log.hpp"
#include "platform/render/Texture.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (platform::log::setStderr(false), true);
  (void)quiet;
  platform::ImageLimits limits;
  limits.maxPixels = 512u * 512u;
  if (auto image = platform::decodeImage(std::span<const std::uint8_t>(data, size), limits)) {
    const auto pixels = static_cast<std::uint64_t>(image->width) * static_cast<std::uint64_t>(image->height);
    if (image->width > limits.maxSide || image->height > limits.maxSide || pixels > limits.maxPixels ||
        image->rgba.size() != pixels * 4)
      std::abort();
  }
  return 0;
}
