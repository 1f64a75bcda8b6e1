// The game's first presented frame, in a window (under Xvfb with Mesa's software renderer): on a first
// start it already shows the consent page (its light page, its title and its green OK button), not an
// empty dark screen. parking-game --frames 1 --screenshot draws that one frame again into the PNG.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/files/Files.hpp"
#include "platform/render/Texture.hpp"

namespace fs = std::filesystem;

namespace {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

Rgb at(const platform::Image& image, int x, int y) {
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4;
  return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]};
}

}  // namespace

TEST(FirstFrame, AFirstStartsFirstPresentedFrameShowsTheConsentPage) {
  const fs::path dir = fs::temp_directory_path() / ("pg-first-frame-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path shot = dir / "first.png";
  const std::string cmd = std::string(PG_GAME_BINARY) + " --data-dir '" + dir.string() +
                          "' --frames 1 --window-size 1280x720 --screenshot '" + shot.string() + "' 2> '" +
                          (dir / "err.txt").string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const auto bytes = platform::files::readWholeFile(shot);
  ASSERT_TRUE(bytes) << "no screenshot: is a display (Xvfb) running?";
  const auto image =
      platform::decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
  ASSERT_TRUE(image.ok()) << image.error();
  ASSERT_EQ(image->width, 1280);
  ASSERT_EQ(image->height, 720);

  // The page: light nearly everywhere (the empty screen is the night colour, nearly black).
  int light = 0, samples = 0;
  for (int y = 10; y < 720; y += 37)
    for (int x = 10; x < 1280; x += 41, ++samples) {
      const Rgb p = at(*image, x, y);
      if (p.r + p.g + p.b > 3 * 170) ++light;
    }
  EXPECT_GT(light, samples * 7 / 10) << "the page covers the screen";
  // The title's dark letters in the band at the top.
  int ink = 0;
  for (int y = 45; y < 100; ++y)
    for (int x = 400; x < 880; ++x) {
      const Rgb p = at(*image, x, y);
      if (p.r + p.g + p.b < 3 * 90) ++ink;
    }
  EXPECT_GT(ink, 500) << "the title BEFORE YOU PLAY";
  // The OK button, bottom right of the centre: green.
  const Rgb ok = at(*image, 880, 615);
  EXPECT_GT(ok.g, ok.r + 60) << ok.r << "," << ok.g << "," << ok.b;
  EXPECT_GT(ok.g, ok.b + 60);
  fs::remove_all(dir);
}
