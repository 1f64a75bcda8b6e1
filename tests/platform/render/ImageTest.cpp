/*
 * Checks that decodeImage turns PNG and JPEG bytes into the expected pixels and refuses damaged,
 * oversized or foreign input with an error that tells the reason. Pictures are built from solid 8
 * x 8 blocks, encoded, and then decoded as they are or cut short first. The later tests load such
 * bytes into a Texture and make a Sprite from one, with log::Capture counting the error lines a
 * failure leaves.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/core/Log.hpp"
#include "platform/render/CraftedPictures.hpp"
#include "platform/render/Texture.hpp"

using namespace platform;
using namespace crafted;

TEST(ImageDecoding, ValidPngAndJpegDecodeToTheirPixels) {
  // Four blocks give 32 x 8 pixels. The alphas 128 and 0 matter: a decoder that dropped alpha, or
  // cleared the colour under a transparent pixel, would fail the exact comparison below.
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
    // Row 8, middle column of the block, at 4 bytes a pixel: block 1 has column 12, so i = (8 * 24
    // + 12) * 4 = 816. Staying away from the block's edges keeps the neighbour's colour out of the
    // sample.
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
  // The error must contain the reason, so a case passes only when the picture is refused for the
  // intended cause. Two size cases show separate limits: 4097 x 16 is few pixels but too wide,
  // while 4096 x 1025 = 4198400 pixels has allowed sides but exceeds the cap of 4194304.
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
      {"header claiming 100,000 x 100,000", pngHeaderClaiming(100000, 100000), "100000 x 100000"},
      {"header claiming 4097 wide", pngHeaderClaiming(4097, 16), "4097 x 16"},
      {"header over the pixel cap", pngHeaderClaiming(4096, 1025), "at most 4194304 pixels"},
      {"header claiming no rows", pngHeaderClaiming(16, 0), "16 x 0"},
      {"PNG with a text chunk claiming 2 GB", pngWithTextChunkClaiming(0x7A000015),
       "chunk data is too large"},
      {"JPEG with a Huffman table of 4080 codes", jpegWithOversizedHuffmanTable(), "Huffman table"},
      {"JPEG naming an undefined Huffman table", jpegNamingAnUndefinedTable(), "Huffman table 0x03"},
      {"JPEG claiming 40000 x 30000", jpegClaiming(40000, 30000), "40000 x 30000"},
      {"JPEG cut in its scan",
       std::vector<std::uint8_t>(
           sampleJpeg().begin(),
           sampleJpeg().begin() + static_cast<std::ptrdiff_t>(markerAt(sampleJpeg(), 0xDA) + 20)),
       "cannot be decoded"},
      {"JPEG markers only", {0xFF, 0xD8, 0xFF, 0xD9}, "header"},
      {"PNG signature then noise",
       {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H'},
       "header"},
      {"GIF", gif, "neither PNG nor JPEG"},
      {"BMP", bmp, "neither PNG nor JPEG"},
      {"text", {'h', 'e', 'l', 'l', 'o'}, "neither PNG nor JPEG"},
  };
  for (const auto& c : cases) {
    auto r = decodeImage(c.bytes);
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_NE(r.error().find(c.reason), std::string::npos) << c.what << ": " << r.error();
  }
  // The caps themselves are allowed.
  for (const auto& [width, height] : {std::pair{4096u, 1024u}, std::pair{2048u, 2048u}})
    EXPECT_NE(decodeImage(pngHeaderClaiming(width, height)).error().find("cannot be decoded"),
              std::string::npos)
        << width << " x " << height << " passes the size checks and fails only for its missing pixels";
  // Input one byte longer than kMaxImageBytes is refused as well, with a message that speaks of
  // bytes.
  EXPECT_NE(decodeImage(std::vector<std::uint8_t>(kMaxImageBytes + 1, 0xFF)).error().find("bytes"),
            std::string::npos);
}

TEST(ImageDecoding, TruncatedJpegIsRefusedOrDecodedWhole) {
  // A JPEG cut before its first scan has no pixels at all.
  const auto jpeg = jpegOf(blocks({{200, 10, 10, 255}, {10, 10, 200, 255}}, 16));
  // The last FF DA pair found is taken as the start of the scan. Zero means none was found, which
  // the assertion below reports before an empty slice could be decoded.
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

  // Three blocks are 24 pixels wide against 8 before, so width() shows that the new size was taken
  // along with the pixels.
  const Image next = blocks({{1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}});
  EXPECT_TRUE(texture.loadImage(encodePng(next)));
  EXPECT_EQ(texture.width(), 24);
  EXPECT_EQ(texture.image().rgba, next.rgba);
  EXPECT_GT(texture.version(), version);
}

TEST(Sprite, CoversTheWholeTextureWithItsPivotAndScale) {
  // Two blocks by 32 rows make a 16 x 32 texture; at 16 pixels per unit the sprite measures 1 x 2
  // units.
  auto texture = std::make_shared<Texture>(blocks({{1, 1, 1, 255}, {2, 2, 2, 255}}, 32), "Icon");
  auto sprite = Sprite::create(texture, {0.5f, 0.0f}, 16.0f);
  EXPECT_EQ(sprite->rect(), glm::vec4(0, 0, 16, 32));
  EXPECT_EQ(sprite->size(), glm::vec2(1.0f, 2.0f));
  EXPECT_EQ(sprite->pivot(), glm::vec2(0.5f, 0.0f));
  EXPECT_EQ(sprite->texture(), texture);

  log::Capture cap;
  // A scale of 0 cannot divide the pixel size, so create must fall back to 100 pixels per unit and
  // log one error, still returning a sprite.
  EXPECT_EQ(Sprite::create(texture, {0.5f, 0.5f}, 0.0f)->pixelsPerUnit(), 100.0f);
  EXPECT_EQ(cap.countErrors(), 1);
}
