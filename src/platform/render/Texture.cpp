#include "platform/render/Texture.hpp"

#include <atomic>
#include <climits>
#include <cstring>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "platform/core/Log.hpp"

namespace platform {

namespace {
std::atomic<std::uint64_t> nextTextureId{1};

bool startsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> magic) {
  if (bytes.size() < magic.size()) return false;
  return std::equal(magic.begin(), magic.end(), bytes.begin());
}
}  // namespace

Result<Image> decodeImage(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return Error{"the picture is empty"};
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return Error{"the picture is too large"};
  // Only the two formats the game ships and downloads; stb would take several more.
  const bool png = startsWith(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
  const bool jpeg = startsWith(bytes, {0xFF, 0xD8, 0xFF});
  if (!png && !jpeg) return Error{"the picture is neither PNG nor JPEG"};
  const int length = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels))
    return Error{std::string("the picture's header cannot be read: ") + stbi_failure_reason()};
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
    return Error{"the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels; at most " + std::to_string(kMaxImageSide) + " a side is taken"};
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
  if (!pixels) return Error{std::string("the picture cannot be decoded: ") + stbi_failure_reason()};
  Image image;
  image.width = width;
  image.height = height;
  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  image.rgba.assign(pixels, pixels + size);
  stbi_image_free(pixels);
  return image;
}

std::vector<std::uint8_t> encodePng(const Image& image) {
  std::vector<std::uint8_t> out;
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
    return out;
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

std::shared_ptr<const Sprite> Sprite::create(std::shared_ptr<Texture> texture, glm::vec2 pivot,
                                             float pixelsPerUnit) {
  auto sprite = std::make_shared<Sprite>();
  if (!texture) texture = std::make_shared<Texture>();
  if (!(pixelsPerUnit > 0.0f)) {
    log::error("Sprite: pixels per unit must be above 0; 100 is used");
    pixelsPerUnit = 100.0f;
  }
  sprite->rect_ = {0.0f, 0.0f, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  sprite->texture_ = std::move(texture);
  sprite->pivot_ = pivot;
  sprite->pixelsPerUnit_ = pixelsPerUnit;
  return sprite;
}

glm::vec2 Sprite::size() const {
  return glm::vec2(rect_.z, rect_.w) / pixelsPerUnit_;
}

}  // namespace platform
