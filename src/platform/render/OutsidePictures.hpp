#pragma once
// Pictures that reach the game from outside: the publisher's files, icons downloaded from addresses in
// remote documents, and icons read back from the icon cache. They are decoded by decodeImage (libpng and
// libjpeg-turbo with the size caps); a picture that does not decode is refused with one error line, and
// its address is remembered for the rest of the run so that nobody fetches it again: a hostile or broken
// server costs one request per address and run, not one per frame or per screen.
//
// Process-wide; any thread (the memory is guarded by a mutex). Costs one decode per call.
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/render/Texture.hpp"

namespace platform {

// Decodes `bytes`, which came from `address` (a web address or a file path). On refusal: the error line
// "Picture refused: <address>: <reason>", the address is remembered, and the error is returned. The game
// uses the default limits; the fuzz targets narrower ones.
Result<Image> decodeOutsidePicture(std::string_view address, std::span<const std::uint8_t> bytes,
                                   const ImageLimits& limits = {});

// Whether a picture from `address` was refused earlier in this run. Callers skip the fetch then; the
// refusal already wrote its line.
bool wasRefused(std::string_view address);

// Forgets every refusal (tests start from a clean run).
void forgetRefusedPictures();

}  // namespace platform
