// Text contrast on the game's screens, measured on screenshots: the program itself runs in a window
// (under Xvfb with Mesa's software renderer) and writes a PNG and a dump of its scene; every label shown
// with text is found in the picture by its rect, and its colour is compared with what lies under it
// there (the median luminance of the rect's pixels that are not the text's own colour). Every label must
// reach the contrast ratio of 4.5 : 1 (WCAG 2's relative luminance).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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

// Runs the game in a window of `size` with `args` and reads what it wrote.
Shot shoot(const std::string& name, const std::string& args, const std::string& size = "1280x720") {
  const fs::path dir = fs::path(::testing::TempDir()) / ("contrast_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Leaks of the windowed program (Mesa's, X's) are not what this test looks at.
  const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + std::string(PG_GAME_BINARY) + " --assets '" +
                          PG_ASSETS + "' --data-dir '" + dir.string() + "' --window-size " + size +
                          " --screenshot '" + (dir / "shot.png").string() + "' --dump '" +
                          (dir / "dump.json").string() + "' " + args + " > '" + (dir / "out.txt").string() +
                          "' 2>&1";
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
  const Measured* lowest = nullptr;
  for (const Measured& m : labels) {
    EXPECT_GE(m.contrast, 4.5f) << screen << ": " << m.path << " \"" << m.text << "\"";
    if (!lowest || m.contrast < lowest->contrast) lowest = &m;
  }
  if (lowest)
    std::printf("%s: %zu labels, the lowest %.2f : 1 (%s)\n", screen.c_str(), labels.size(),
                static_cast<double>(lowest->contrast), lowest->path.c_str());
}

// A screen of the game, reached by command-line options and a script of timed input events.
struct Screen {
  const char* name;
  const char* args;
  const char* script;   // the lines of --script, or empty
  std::size_t atLeast;  // labels to find in the picture
};

void expectReadable(const std::vector<Screen>& screens, const std::string& size) {
  for (const Screen& screen : screens) {
    const std::string name = std::string(screen.name) + "_" + size;
    std::string args = screen.args;
    if (*screen.script) {
      const fs::path script = fs::path(::testing::TempDir()) / ("contrast_" + name + ".txt");
      std::ofstream(script) << screen.script;
      args += " --script '" + script.string() + "'";
    }
    expectReadable(name, shoot(name, args, size), screen.atLeast);
  }
}

// The splash, behind the consent page, once the page is closed.
constexpr const char* kCloseConsent = "at 0.5 click ButtonConsentOk\n";
constexpr Screen kDriving{"driving", "--level 12 --seconds 8.5", "", 8};
constexpr Screen kResult{"result", "--level 12 --level-auto-test 6 --seconds 12", "", 3};
constexpr Screen kMenu{"menu", "--scene 1 --seconds 1.5", "", 4};
constexpr Screen kLevels{"levels", "--scene 1 --seconds 2", "at 1 click ButtonLevels\n", 10};

}  // namespace

TEST(TextContrast, TheDrivingScreenAndItsPanelsReachFourAndAHalfToOne) {
  expectReadable({kDriving,
                  kResult,
                  // RESUME and MAIN MENU come in a few seconds after PAUSED.
                  {"pause", "--level 12 --seconds 10.5", "at 6.5 key down escape\nat 6.6 key up escape\n", 3},
                  // Full gas from the start runs the car into what stands beyond the bay.
                  {"crash", "--level 1 --seconds 12", "at 5 key down up\n", 2},
                  {"testdrive", "--scene 1 --seconds 5", "at 1 click ButtonTestDrive\n", 3}},
                 "1280x720");
}

TEST(TextContrast, TheMenuAndItsScreensReachFourAndAHalfToOne) {
  expectReadable({{"splash", "--scene 0 --seconds 2.5", kCloseConsent, 2},
                  {"consent", "--scene 0 --seconds 0.8", "", 3},
                  kMenu,
                  kLevels,
                  {"options", "--scene 1 --seconds 2", "at 1 click ButtonOptions\n", 10},
                  {"settings", "--scene 1 --seconds 2", "at 1 click ButtonSettings\n", 12},
                  {"privacy", "--scene 1 --seconds 2", "at 1 click ButtonLink\n", 4}},
                 "1280x720");
}

TEST(TextContrast, TheMainScreensHeldUprightReachFourAndAHalfToOne) {
  expectReadable({kDriving, kResult, kMenu, kLevels}, "720x1280");
}
