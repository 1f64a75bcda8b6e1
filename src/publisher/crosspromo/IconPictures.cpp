/*
 * Makes textures out of icon bytes. readCachedIcon() adds the file read and then hands over to
 * decodeIcon(), so cached and downloaded icons pass the same limits and the same refusal by
 * address. Failure is a null pointer, which callers must test.
 */
#include "publisher/crosspromo/IconPictures.hpp"

#include <cstdint>
#include <span>
#include <utility>

#include "platform/render/OutsidePictures.hpp"
#include "platform/render/Texture.hpp"
#include "publisher/crosspromo/IconCache.hpp"

namespace crosspromo {

std::shared_ptr<platform::Texture> decodeIcon(std::string_view address, std::string_view bytes,
                                              std::string name, const platform::ImageLimits& limits) {
  // The span views the caller's bytes without copying them, so they must stay alive during this
  // call.
  auto image = platform::decodeOutsidePicture(
      address,
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
      limits);
  if (!image) return nullptr;
  return std::make_shared<platform::Texture>(std::move(*image), std::move(name));
}

std::shared_ptr<platform::Texture> readCachedIcon(const std::filesystem::path& file, std::string_view address,
                                                  std::string name, const platform::ImageLimits& limits) {
  const auto bytes = readIcon(file);  // a read counts as a use for the cache's pruning
  if (!bytes) return nullptr;
  return decodeIcon(address, *bytes, std::move(name), limits);
}

}  // namespace crosspromo
