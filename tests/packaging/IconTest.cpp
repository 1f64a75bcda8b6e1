// The application icon: a square picture of the asked size, transparent outside its rounded tile and
// opaque inside, the same drawing at every size, and a PNG that decodes back to it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "IconArt.hpp"

namespace {
const std::uint8_t* pixel(const platform::Image& image, float u, float v) {
  const int x = static_cast<int>(u * image.width), y = static_cast<int>(v * image.height);
  return &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
}
}  // namespace

TEST(Icon, TransparentCornersOpaqueTileAndTheSameDrawingAtEverySize) {
  const platform::Image small = icon::drawIcon(64);
  const platform::Image large = icon::drawIcon(256);
  ASSERT_EQ(small.width, 64);
  ASSERT_EQ(small.height, 64);
  ASSERT_EQ(large.rgba.size(), 256u * 256u * 4u);
  for (const platform::Image* image : {&small, &large}) {
    for (float u : {0.0f, 0.99f})
      for (float v : {0.0f, 0.99f}) EXPECT_EQ(pixel(*image, u, v)[3], 0) << image->width << " corner";
    EXPECT_EQ(pixel(*image, 0.5f, 0.5f)[3], 255) << "the car's body";
    EXPECT_EQ(pixel(*image, 0.1f, 0.5f)[3], 255) << "the tile beside the bay";
  }
  // Inside each shape (asphalt, a marker, a bay line, the body, a window) the two sizes agree.
  const float inside[][2] = {{0.1f, 0.5f}, {0.26f, 0.17f}, {0.238f, 0.5f}, {0.5f, 0.3f}, {0.5f, 0.4f}};
  for (const auto& [u, v] : inside)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(pixel(small, u, v)[c], pixel(large, u, v)[c], 24) << u << "," << v << " channel " << c;
  const auto decoded = platform::decodeImage(platform::encodePng(small));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->rgba, small.rgba);
  EXPECT_EQ(icon::drawIcon(4).width, 16) << "sizes are clamped to 16..1024";
}
