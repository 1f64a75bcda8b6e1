#pragma once
// Turning icon bytes into textures for the cross-promotion icon: downloaded bytes and files read back
// from the icon cache are both pictures from outside the game, decoded through
// platform::decodeOutsidePicture (caps, one line on refusal, and the address remembered for the run).
// Main thread; costs one decode (and one file read) per call. The limits are the game's unless a fuzz
// target narrows them.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/Texture.hpp"

namespace crosspromo {

// A texture named `name` holding the icon in `bytes`, which came from `address`; nullptr when refused.
std::shared_ptr<platform::Texture> decodeIcon(std::string_view address, std::string_view bytes,
                                              std::string name, const platform::ImageLimits& limits = {});

// The same for the cache file of the icon at `address`; nullptr when the file cannot be read (no line:
// the caller hides the icon) or its picture is refused (one line).
std::shared_ptr<platform::Texture> readCachedIcon(const std::filesystem::path& file, std::string_view address,
                                                  std::string name, const platform::ImageLimits& limits = {});

}  // namespace crosspromo
