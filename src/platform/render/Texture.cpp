/*
 * Creates and replaces textures held as RGBA8 pixels, writes pictures as PNG, and builds sprites
 * on top of textures. Pixel data is checked against width x height x 4 wherever it enters: the
 * constructor falls back to white, while setImage keeps the old picture. Loading goes through
 * decodeImage and then setImage, whose version bump marks the pixels as new.
 */
#include "platform/render/Texture.hpp"

#include <atomic>

#include <stb/stb_image_write.h>

#include "platform/core/Log.hpp"

namespace platform {

namespace {
// Atomic, so textures built on different threads still get distinct ids; counting starts at 1.
std::atomic<std::uint64_t> nextTextureId{1};
}  // namespace

// Returns no bytes for a bad size or a failed write. An image whose pixels were released also
// fails the size check, as its rgba is empty.
std::vector<std::uint8_t> encodePng(const Image& image) {
  std::vector<std::uint8_t> out;
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
    return out;
  // Captures nothing, because stb takes a plain function pointer; the output vector travels
  // through context.
  const auto sink = [](void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* begin = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), begin, begin + size);
  };
  if (!stbi_write_png_to_func(sink, &out, image.width, image.height, 4, image.rgba.data(), image.width * 4))
    out.clear();
  return out;
}

Texture::Texture() : id_(nextTextureId.fetch_add(1)) {
  image_.width = image_.height = 2;
  image_.rgba.assign(16, 255);
  name_ = "White";
}

Texture::Texture(Image image, std::string name)
    : image_(std::move(image)), name_(std::move(name)), id_(nextTextureId.fetch_add(1)) {
  if (image_.width <= 0 || image_.height <= 0 ||
      image_.rgba.size() !=
          static_cast<std::size_t>(image_.width) * static_cast<std::size_t>(image_.height) * 4) {
    log::error("Texture " + name_ + ": pixel data does not match its size; it reads white");
    image_ = Image{2, 2, std::vector<std::uint8_t>(16, 255)};
  }
}

std::shared_ptr<Texture> Texture::solid(const glm::vec4& color, std::string name) {
  Image image{2, 2, {}};
  // Clamps, then rounds to nearest: 0.5 gives 128, and anything from 1 up gives 255.
  const auto byte = [](float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
  };
  for (int i = 0; i < 4; ++i)
    image.rgba.insert(image.rgba.end(), {byte(color.r), byte(color.g), byte(color.b), byte(color.a)});
  return std::make_shared<Texture>(std::move(image), std::move(name));
}

bool Texture::loadImage(std::span<const std::uint8_t> bytes) {
  auto decoded = decodeImage(bytes);
  if (!decoded) {
    log::error("Texture " + name_ + ": " + decoded.error());
    return false;
  }
  setImage(std::move(*decoded));
  return true;
}

void Texture::setImage(Image image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() !=
          static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    log::error("Texture " + name_ + ": pixel data does not match its size; the texture is unchanged");
    return;
  }
  image_ = std::move(image);
  ++version_;
}

void Texture::releasePixels() {
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<std::uint8_t>().swap(image_.rgba);
}

std::shared_ptr<const Sprite> Sprite::create(std::shared_ptr<Texture> texture, glm::vec2 pivot,
                                             float pixelsPerUnit) {
  auto sprite = std::make_shared<Sprite>();
  if (!texture) texture = std::make_shared<Texture>();
  // Written as a negation so that NaN is caught along with zero and negatives.
  if (!(pixelsPerUnit > 0.0f)) {
    log::error("Sprite: pixels per unit must be above 0; 100 is used");
    pixelsPerUnit = 100.0f;
  }
  // Has to come before the next line, which moves texture away.
  sprite->rect_ = {0.0f, 0.0f, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  sprite->texture_ = std::move(texture);
  sprite->pivot_ = pivot;
  sprite->pixelsPerUnit_ = pixelsPerUnit;
  return sprite;
}

glm::vec2 Sprite::size() const {
  // A 200 x 100 picture at 100 pixels per unit measures 2 x 1.
  return glm::vec2(rect_.z, rect_.w) / pixelsPerUnit_;
}

}  // namespace platform
