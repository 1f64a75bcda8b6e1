// Text contrast on the game's screens, measured on screenshots: the program itself runs in a window
// (under Xvfb with Mesa's software renderer) and writes a PNG and a dump of its scene; every label shown
// with text is found in the picture by its rect, and its colour is compared with what lies under it
// there (the median luminance of the rect's pixels that are not the text's own colour). Every label must
// reach the contrast ratio of 4.5 : 1 (WCAG 2's relative luminance).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/files/Files.hpp"
#include "platform/render/Texture.hpp"

namespace {

namespace fs = std::filesystem;

float linear(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float luminance(float r, float g, float b) {
  return 0.2126f * linear(r) + 0.7152f * linear(g) + 0.0722f * linear(b);
}
float ratio(float a, float b) {
  return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

struct Shot {
  platform::Image image;
  nlohmann::json dump;
};

// Runs the game with `args` for `seconds` and reads what it wrote.
Shot shoot(const std::string& name, const std::string& args) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("contrast_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Leaks of the windowed program (Mesa's, X's) are not what this test looks at.
  const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + std::string(PG_GAME_BINARY) + " --assets '" +
                          PG_ASSETS + "' --data-dir '" + dir.string() +
                          "' --window-size 1280x720 --screenshot '" + (dir / "shot.png").string() +
                          "' --dump '" + (dir / "dump.json").string() + "' " + args + " > '" +
                          (dir / "out.txt").string() + "' 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  Shot s;
  auto bytes = platform::files::readWholeFile(dir / "shot.png");
  if (!bytes) {
    ADD_FAILURE() << "no screenshot for " << name;
    return s;
  }
  const std::vector<std::uint8_t> data(bytes->begin(), bytes->end());
  auto image = platform::decodeImage(data);
  if (!image) {
    ADD_FAILURE() << "unreadable screenshot for " << name << ": " << image.error();
    return s;
  }
  s.image = std::move(*image);
  std::ifstream in(dir / "dump.json");
  s.dump = nlohmann::json::parse(in, nullptr, false);
  return s;
}

struct Measured {
  std::string path, text;
  float contrast = 0.0f;
};

// The contrast of every label shown with text.
std::vector<Measured> measure(const Shot& shot) {
  std::vector<Measured> out;
  const platform::Image& img = shot.image;
  if (img.width == 0 || !shot.dump.contains("objects")) return out;
  const float scale = static_cast<float>(std::min(img.width, img.height)) / 720.0f;
  for (const auto& o : shot.dump["objects"]) {
    if (!o.value("active", false) || !o.contains("components")) continue;
    const auto& c = o["components"];
    if (!c.contains("Label") || !c.contains("RectTransform")) continue;
    const auto& label = c["Label"];
    const std::string text = label.value("text", "");
    if (!label.value("enabled", true) || text.find_first_not_of(" ") == std::string::npos) continue;
    const auto colour = label["color"];
    const float tr = colour[0], tg = colour[1], tb = colour[2], ta = colour[3];
    if (ta < 0.5f) continue;  // a faded label is decoration, not text to read
    const auto rect = c["RectTransform"]["rect"];
    const int x0 = std::max(0, static_cast<int>(rect[0].get<float>() * scale));
    const int x1 =
        std::min(img.width, static_cast<int>((rect[0].get<float>() + rect[2].get<float>()) * scale));
    const int yTop = img.height - static_cast<int>((rect[1].get<float>() + rect[3].get<float>()) * scale);
    const int y0 = std::max(0, yTop);
    const int y1 = std::min(img.height, img.height - static_cast<int>(rect[1].get<float>() * scale));
    std::vector<float> under;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
        const float r = p[0] / 255.0f, g = p[1] / 255.0f, b = p[2] / 255.0f;
        // Pixels of (or blended into) the glyphs are not what the text stands on.
        if (std::abs(r - tr) + std::abs(g - tg) + std::abs(b - tb) < 0.6f) continue;
        under.push_back(luminance(r, g, b));
      }
    if (under.size() < 20) continue;  // the rect is off screen or all text
    std::nth_element(under.begin(), under.begin() + static_cast<long>(under.size() / 2), under.end());
    const float background = under[under.size() / 2];
    out.push_back({o["path"], text, ratio(luminance(tr, tg, tb), background)});
  }
  return out;
}

void expectReadable(const std::string& screen, const Shot& shot, std::size_t atLeast) {
  const auto labels = measure(shot);
  EXPECT_GE(labels.size(), atLeast) << screen << ": the labels were found in the picture";
  for (const Measured& m : labels)
    EXPECT_GE(m.contrast, 4.5f) << screen << ": " << m.path << " \"" << m.text << "\"";
}

}  // namespace

TEST(TextContrast, TheSplashTheDrivingScreenTheResultTheMenuAndTheLevelsScreenReachFourAndAHalfToOne) {
  expectReadable("driving", shoot("driving", "--level 12 --seconds 8.5"), 8);
  expectReadable("result", shoot("result", "--level 12 --level-auto-test 6 --seconds 12"), 3);
  const fs::path script = fs::path(::testing::TempDir()) / "contrast_levels.txt";
  std::ofstream(script) << "at 1 click ButtonLevels\n";
  expectReadable("menu", shoot("menu", "--scene 1 --seconds 1.5"), 4);
  expectReadable("levels", shoot("levels", "--scene 1 --seconds 2 --script '" + script.string() + "'"), 10);
  const fs::path consent = fs::path(::testing::TempDir()) / "contrast_consent.txt";
  std::ofstream(consent) << "at 0.5 click ButtonConsentOk\n";
  expectReadable("splash", shoot("splash", "--scene 0 --seconds 2.5 --script '" + consent.string() + "'"), 2);
}
