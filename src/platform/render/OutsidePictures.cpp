/*
 * Decodes pictures and keeps one process-wide, mutex-guarded set of addresses whose picture
 * failed, which later calls can query or empty.
 */
#include "platform/render/OutsidePictures.hpp"

#include <mutex>
#include <set>
#include <string>

#include "platform/core/Log.hpp"

namespace platform {

namespace {
struct Refusals {
  std::mutex mutex;
  // The transparent comparator lets wasRefused search with a string_view without building a
  // string.
  std::set<std::string, std::less<>> addresses;
};
Refusals& refusals() {
  static Refusals r;
  return r;
}
}  // namespace

Result<Image> decodeOutsidePicture(std::string_view address, std::span<const std::uint8_t> bytes,
                                   const ImageLimits& limits) {
  auto image = decodeImage(bytes, limits);
  if (!image) {
    log::error("Picture refused: " + std::string(address) + ": " + image.error());
    // Locked only after decoding, so concurrent decodes do not wait for each other.
    std::lock_guard lock(refusals().mutex);
    refusals().addresses.emplace(address);
  }
  return image;
}

bool wasRefused(std::string_view address) {
  std::lock_guard lock(refusals().mutex);
  return refusals().addresses.find(address) != refusals().addresses.end();
}

void forgetRefusedPictures() {
  std::lock_guard lock(refusals().mutex);
  refusals().addresses.clear();
}

}  // namespace platform
