#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/core/Log.hpp"
#include "platform/render/Texture.hpp"

using namespace platform;

namespace {

// A picture of solid 8 x 8 blocks of the given colours, side by side.
Image blocks(const std::vector<std::array<std::uint8_t, 4>>& colours, int height = 8) {
  Image image{8 * static_cast<int>(colours.size()), height, {}};
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const auto& c = colours[static_cast<std::size_t>(x / 8)];
      image.rgba.insert(image.rgba.end(), c.begin(), c.end());
    }
  return image;
}

std::vector<std::uint8_t> jpegOf(const Image& image) {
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

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A PNG that claims width x height in its header, followed by an empty image data chunk.
std::vector<std::uint8_t> pngHeaderClaiming(std::uint32_t width, std::uint32_t height) {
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

}  // namespace

TEST(ImageDecoding, ValidPngAndJpegDecodeToTheirPixels) {
  const Image source = blocks({{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 255}, {250, 250, 250, 0}}, 8);
  auto png = decodeImage(encodePng(source));
  ASSERT_TRUE(png.ok()) << png.error();
  EXPECT_EQ(png->width, 32);
  EXPECT_EQ(png->height, 8);
  EXPECT_EQ(png->rgba, source.rgba) << "PNG is lossless, alpha included";

  const Image opaque = blocks({{220, 30, 30, 255}, {30, 200, 40, 255}, {20, 40, 210, 255}}, 16);
  auto jpeg = decodeImage(jpegOf(opaque));
  ASSERT_TRUE(jpeg.ok()) << jpeg.error();
  ASSERT_EQ(jpeg->width, 24);
  ASSERT_EQ(jpeg->height, 16);
  // Lossy: the middle of each block is close to its colour; JPEG pictures come out opaque.
  for (int block = 0; block < 3; ++block) {
    const std::size_t i = (static_cast<std::size_t>(8) * 24 + static_cast<std::size_t>(block * 8 + 4)) * 4;
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(jpeg->rgba[i + static_cast<std::size_t>(c)], opaque.rgba[i + static_cast<std::size_t>(c)],
                  12)
          << "block " << block << " channel " << c;
    EXPECT_EQ(jpeg->rgba[i + 3], 255);
  }
}

TEST(ImageDecoding, BadPicturesAreRefused) {
  const std::vector<std::uint8_t> png = encodePng(blocks({{1, 2, 3, 255}, {4, 5, 6, 255}}, 64));
  const std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'};
  const std::vector<std::uint8_t> bmp = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
                                         0,   0,   0,  1, 0, 0, 0, 1, 0, 0, 0,  1, 0, 24, 0};
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"empty", {}, "empty"},
      {"PNG cut in half",
       std::vector<std::uint8_t>(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2)),
       "cannot be decoded"},
      {"PNG signature only", std::vector<std::uint8_t>(png.begin(), png.begin() + 8), "header"},
      {"header claiming 5000 x 5000", pngHeaderClaiming(5000, 5000), "5000 x 5000"},
      {"header claiming 4097 wide", pngHeaderClaiming(4097, 16), "4097 x 16"},
      {"GIF", gif, "neither PNG nor JPEG"},
      {"BMP", bmp, "neither PNG nor JPEG"},
      {"text", {'h', 'e', 'l', 'l', 'o'}, "neither PNG nor JPEG"},
  };
  for (const auto& c : cases) {
    auto r = decodeImage(c.bytes);
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_NE(r.error().find(c.reason), std::string::npos) << c.what << ": " << r.error();
  }
  // The size cap itself is allowed.
  EXPECT_NE(decodeImage(pngHeaderClaiming(4096, 4096)).error().find("cannot be decoded"), std::string::npos)
      << "4096 a side passes the size check and fails only for its missing pixels";
}

TEST(ImageDecoding, TruncatedJpegIsRefusedOrDecodedWhole) {
  // A JPEG cut before its first scan has no pixels at all.
  const auto jpeg = jpegOf(blocks({{200, 10, 10, 255}, {10, 10, 200, 255}}, 16));
  std::size_t scan = 0;
  for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) scan = i;
  ASSERT_GT(scan, 0u);
  auto r =
      decodeImage(std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(scan)));
  EXPECT_FALSE(r.ok());
}

TEST(Texture, AFailedLoadLeavesTheTextureAsItWasWithOneLogLine) {
  Texture texture(blocks({{9, 9, 9, 255}}), "Icon");
  const std::uint32_t version = texture.version();
  const Image before = texture.image();

  log::Capture cap;
  EXPECT_FALSE(texture.loadImage(pngHeaderClaiming(5000, 5000)));
  EXPECT_EQ(cap.countErrors(), 1);
  EXPECT_TRUE(cap.contains("Texture Icon:"));
  EXPECT_EQ(texture.image().rgba, before.rgba);
  EXPECT_EQ(texture.version(), version) << "nothing to upload again";

  const Image next = blocks({{1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}});
  EXPECT_TRUE(texture.loadImage(encodePng(next)));
  EXPECT_EQ(texture.width(), 24);
  EXPECT_EQ(texture.image().rgba, next.rgba);
  EXPECT_GT(texture.version(), version);
}

TEST(Sprite, CoversTheWholeTextureWithItsPivotAndScale) {
  auto texture = std::make_shared<Texture>(blocks({{1, 1, 1, 255}, {2, 2, 2, 255}}, 32), "Icon");
  auto sprite = Sprite::create(texture, {0.5f, 0.0f}, 16.0f);
  EXPECT_EQ(sprite->rect(), glm::vec4(0, 0, 16, 32));
  EXPECT_EQ(sprite->size(), glm::vec2(1.0f, 2.0f));
  EXPECT_EQ(sprite->pivot(), glm::vec2(0.5f, 0.0f));
  EXPECT_EQ(sprite->texture(), texture);

  log::Capture cap;
  EXPECT_EQ(Sprite::create(texture, {0.5f, 0.5f}, 0.0f)->pixelsPerUnit(), 100.0f);
  EXPECT_EQ(cap.countErrors(), 1);
}
