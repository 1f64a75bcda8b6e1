#pragma once
// Pictures for tests of the decoders: good ones made on the spot, and crafted ones that attack a
// decoder (an oversized Huffman table, a scan naming an undefined table, headers claiming huge sizes).
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/Texture.hpp"

namespace crafted {

// A picture of solid 8 x 8 blocks of the given colours, side by side.
inline platform::Image blocks(const std::vector<std::array<std::uint8_t, 4>>& colours, int height = 8) {
  platform::Image image{8 * static_cast<int>(colours.size()), height, {}};
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const auto& c = colours[static_cast<std::size_t>(x / 8)];
      image.rgba.insert(image.rgba.end(), c.begin(), c.end());
    }
  return image;
}

inline std::vector<std::uint8_t> jpegOf(const platform::Image& image) {
  std::vector<std::uint8_t> out;
  stbi_write_jpg_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data),
                      static_cast<std::uint8_t*>(data) + size);
      },
      &out, image.width, image.height, 4, image.rgba.data(), 95);
  return out;
}

inline std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A PNG that claims width x height in its header, followed by an empty image data chunk.
inline std::vector<std::uint8_t> pngHeaderClaiming(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A,
                                   0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  const auto be32 = [&](std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<std::uint8_t>(v >> s));
  };
  be32(width);
  be32(height);
  png.insert(png.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
  be32(crc32(png.data() + 12, 17));
  png.insert(png.end(), {0, 0, 0, 0, 'I', 'D', 'A', 'T'});
  be32(crc32(png.data() + png.size() - 4, 4));
  png.insert(png.end(), {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
  return png;
}

// A small valid PNG with a text chunk after its header that claims `length` bytes and holds 16.
inline std::vector<std::uint8_t> pngWithTextChunkClaiming(std::uint32_t length) {
  std::vector<std::uint8_t> png = pngHeaderClaiming(8, 8);
  png.resize(33);  // signature and header chunk
  for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<std::uint8_t>(length >> s));
  const std::string chunk = "zTXtComment";
  png.insert(png.end(), chunk.begin(), chunk.end());
  png.insert(png.end(), 16, std::uint8_t{0x78});
  return png;
}

// The offset of the first marker 0xFF `code` in a JPEG (0 when absent).
inline std::size_t markerAt(const std::vector<std::uint8_t>& jpeg, std::uint8_t code) {
  for (std::size_t i = 2; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == code) return i;
  return 0;
}

inline const std::vector<std::uint8_t>& sampleJpeg() {
  static const std::vector<std::uint8_t> jpeg = jpegOf(blocks({{200, 10, 10, 255}, {10, 10, 200, 255}}, 16));
  return jpeg;
}

// A JPEG whose first Huffman table declares 16 x 255 codes, far over the 256 a table may hold.
inline std::vector<std::uint8_t> jpegWithOversizedHuffmanTable() {
  auto jpeg = sampleJpeg();
  const std::size_t dht = markerAt(jpeg, 0xC4);
  std::fill_n(jpeg.begin() + static_cast<std::ptrdiff_t>(dht + 5), 16, std::uint8_t{0xFF});
  return jpeg;
}

// A JPEG whose scan asks its first component for Huffman tables 3, which no table segment defines.
inline std::vector<std::uint8_t> jpegNamingAnUndefinedTable() {
  auto jpeg = sampleJpeg();
  const std::size_t sos = markerAt(jpeg, 0xDA);
  jpeg[sos + 6] = 0x33;
  return jpeg;
}

// A JPEG whose frame header claims width x height.
inline std::vector<std::uint8_t> jpegClaiming(std::uint16_t width, std::uint16_t height) {
  auto jpeg = sampleJpeg();
  const std::size_t sof = markerAt(jpeg, 0xC0);
  jpeg[sof + 5] = static_cast<std::uint8_t>(height >> 8);
  jpeg[sof + 6] = static_cast<std::uint8_t>(height);
  jpeg[sof + 7] = static_cast<std::uint8_t>(width >> 8);
  jpeg[sof + 8] = static_cast<std::uint8_t>(width);
  return jpeg;
}

}  // namespace crafted

namespace crafted {
inline std::string text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}
}  // namespace crafted
