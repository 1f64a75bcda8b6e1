// Downloaded and shipped pictures: any bytes decode to a picture within the size cap or are refused.
#include <cstdlib>
#include <span>

#include "platform/core/Log.hpp"
#include "platform/render/Texture.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (platform::log::setStderr(false), true);
  (void)quiet;
  if (auto image = platform::decodeImage(std::span<const std::uint8_t>(data, size))) {
    if (image->width > platform::kMaxImageSide || image->height > platform::kMaxImageSide) std::abort();
  }
  return 0;
}
