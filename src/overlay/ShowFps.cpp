/*
 * Counts frames against the real-time clock and writes their average to a label. start() sets the
 * baseline, update() counts and refreshes, and onDisable() removes the label. The label is built
 * by the first refresh that finds none, and lastInterval and frames restart together so that each
 * average covers one stretch.
 */
#include "overlay/ShowFps.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/scene/GameObject.hpp"
#include "platform/scene/Time.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Widgets.hpp"
#include "uikit/Theme.hpp"

namespace overlay {
namespace {

constexpr glm::vec2 kPixelOffset{5.0f, 55.0f};
constexpr glm::vec2 kLabelSize{320.0f, 30.0f};
constexpr int kSortingOrder = 1000;  // above the game's panels

}  // namespace

// 45 frames in 1.5 s give 30 FPS and read "33.3ms 30.00FPS". The lower bound on fps keeps the
// second division finite when no frame was counted.
std::string fpsReadout(int frames, double seconds) {
  const double fps = static_cast<double>(frames) / seconds;
  const double ms = 1000.0 / std::max(fps, 0.00001);
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "%.1fms %.2fFPS", ms, fps);
  return text.data();
}

void ShowFps::start() {
  lastInterval = time().realtimeSinceStartup;
  frames = 0;
}

void ShowFps::update() {
  ++frames;
  const double now = time().realtimeSinceStartup;
  // A refresh waits for the first frame past the interval, so the elapsed time is usually a little
  // over it. The readout therefore divides by the measured time: 61 frames in 1.02 s read 59.80
  // FPS.
  if (lastInterval + updateInterval >= now) return;

  if (!gui) {
    platform::GameObject& display = world().createObject(kDisplayName);
    display.addComponent<platform::ui::Canvas>().sortingOrder = kSortingOrder;
    platform::GameObject& textObject = world().createObject("FPS Text", &display.transform());
    auto& rect = textObject.addComponent<platform::ui::RectTransform>();
    // With both anchors and the pivot at the lower-left corner, the offset runs from the canvas's
    // corner to the label's own corner.
    rect.anchorMin = rect.anchorMax = rect.pivot = {0.0f, 0.0f};
    rect.anchoredPosition = kPixelOffset;
    rect.sizeDelta = kLabelSize;
    auto& text = textObject.addComponent<platform::ui::Label>();
    text.alignment = platform::ui::TextAlignment::LowerLeft;
    text.wrap = false;
    text.color = uikit::theme::kText;
    text.shadowColor = uikit::theme::kTextShadow;
    gui = textObject.getRef<platform::ui::Label>();
  }
  gui->text = fpsReadout(frames, now - lastInterval);
  frames = 0;
  lastInterval = now;
}

void ShowFps::onDisable() {
  if (platform::ui::Label* text = gui.get()) {
    // The label's parent is the "FPS Display" object made with it; destroying it takes the label along.
    platform::Transform* display = text->gameObject().transform().parent();
    world().destroy(display ? display->gameObject() : text->gameObject());
  }
  // An empty reference is what makes the next refresh build a new label.
  gui.reset();
}

}  // namespace overlay
