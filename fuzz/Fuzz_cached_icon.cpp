// Icons read back from the icon cache: any file content becomes an icon within the caps or is refused
// with its line, and a refused icon's address is remembered so it is not read or fetched again. The path
// is the cross-promotion icon's; the pixel cap is 256 x 256 (icons are small, and fuzz_image covers the
// decoders up to 512 x 512), so that each input stays cheap.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Log.hpp"
#include "platform/render/OutsidePictures.hpp"
#include "platform/render/Texture.hpp"
#include "publisher/crosspromo/IconPictures.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (platform::log::setStderr(false), true);
  (void)quiet;
  static const std::filesystem::path file = [] {
    // In memory where the machine has it: the file round trip is part of every input.
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    auto dir = base / ("pg-fuzz-icon-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir / "com.pub.icon.png";
  }();
  static constexpr const char* kAddress = "http://icons.invalid/com.pub.icon.png";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  platform::ImageLimits limits;
  limits.maxPixels = 256u * 256u;
  platform::forgetRefusedPictures();
  auto icon = crosspromo::readCachedIcon(file, kAddress, "com.pub.icon", limits);
  if (!icon && !platform::wasRefused(kAddress)) std::abort();
  if (icon) {
    const auto pixels =
        static_cast<std::uint64_t>(icon->width()) * static_cast<std::uint64_t>(icon->height());
    if (icon->width() > limits.maxSide || icon->height() > limits.maxSide || pixels > limits.maxPixels ||
        platform::wasRefused(kAddress))
      std::abort();
  }
  return 0;
}
