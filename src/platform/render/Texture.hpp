#pragma once
// Pictures: decoding (PNG and JPEG only), textures of RGBA8 pixels kept on the CPU until the GL
// renderer has uploaded them (again whenever they change), and sprites (a texture with a pivot and a
// pixel-per-unit scale).
// Decoding needs no GL context, so tests and headless runs use it as the windowed game does.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Result.hpp"

namespace platform {

// Decoded pixels: rows top to bottom, 4 bytes per pixel (RGBA, not premultiplied).
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// The caps on a decoded picture: the largest width or height, the most pixels (a 2048 x 2048 picture,
// 16 MiB of RGBA), and the most encoded bytes taken at all.
inline constexpr int kMaxImageSide = 4096;
inline constexpr std::uint64_t kMaxImagePixels = 2048u * 2048u;
inline constexpr std::size_t kMaxImageBytes = 16u << 20;

struct ImageLimits {
  int maxSide = kMaxImageSide;
  std::uint64_t maxPixels = kMaxImagePixels;
  std::size_t maxBytes = kMaxImageBytes;
};

// Decodes a PNG or JPEG from memory with libpng and libjpeg-turbo, decoders built for hostile input.
// Refuses (error text) empty, truncated or damaged data, other formats, input over the byte cap, and
// pictures over the side or pixel cap; the caps are checked on the header, before any pixel buffer is
// allocated. Pictures from outside the game (the publisher's files, icons, cached icons) come here with
// the default limits (smaller ones serve the fuzz targets). Any thread; costs one pass over the pixels.
Result<Image> decodeImage(std::span<const std::uint8_t> bytes, const ImageLimits& limits = {});
// Encodes RGBA pixels (rows top to bottom) as PNG bytes.
std::vector<std::uint8_t> encodePng(const Image& image);

class Texture {
 public:
  // A white 2 x 2 texture.
  Texture();
  explicit Texture(Image image, std::string name = "Texture");
  static std::shared_ptr<Texture> solid(const glm::vec4& color, std::string name = "Solid");

  int width() const { return image_.width; }
  int height() const { return image_.height; }
  // The pixels; image().rgba is empty once they are released (the size stays).
  const Image& image() const { return image_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // Replaces the pixels with the decoded picture. On bad data the texture stays as it was and one
  // error line is written; returns whether the picture was taken.
  bool loadImage(std::span<const std::uint8_t> bytes);
  void setImage(Image image);
  // Frees the CPU copy of the pixels; the GL renderer calls it once they are on the GPU, where they
  // stay until the next setImage or loadImage brings new ones. Width, height and version stay.
  void releasePixels();

  enum class Wrap { Repeat, Clamp };
  Wrap wrap = Wrap::Repeat;
  bool smooth = true;  // bilinear filtering with mipmaps; false = nearest
  // Counts pixel changes, so the renderer knows when to upload again.
  std::uint32_t version() const { return version_; }
  std::uint64_t id() const { return id_; }

 private:
  Image image_;
  std::string name_;
  std::uint32_t version_ = 1;
  std::uint64_t id_;
};

// The whole of a texture as a picture for images and sprite renderers.
class Sprite {
 public:
  // pivot: (0, 0) bottom left .. (1, 1) top right of the picture.
  static std::shared_ptr<const Sprite> create(std::shared_ptr<Texture> texture,
                                              glm::vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f);

  const std::shared_ptr<Texture>& texture() const { return texture_; }
  // Rectangle in pixels: x, y of the bottom-left corner, width, height (the whole texture).
  glm::vec4 rect() const { return rect_; }
  glm::vec2 pivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  // Size in scene units: rect size / pixels per unit.
  glm::vec2 size() const;

 private:
  std::shared_ptr<Texture> texture_;
  glm::vec4 rect_{0.0f};
  glm::vec2 pivot_{0.5f};
  float pixelsPerUnit_ = 100.0f;
};

}  // namespace platform
