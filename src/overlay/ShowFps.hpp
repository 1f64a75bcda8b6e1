#pragma once
// A frame-time and frame-rate readout near the screen's bottom-left corner. It counts frames and,
// once more than `updateInterval` seconds of real time have passed since the last refresh, writes
// "<ms per frame, 1 decimal>ms <frames per second, 2 decimals>FPS" (60 frames in 1 s read
// "16.7ms 60.00FPS"). Real time keeps the readout independent of the game's time scale.
//
// The label lives on its own object "FPS Display" (a canvas with the text under it, 5 x 55 UI units
// from the bottom-left), created at the first refresh and destroyed at once when the script is
// disabled; the next refresh creates a new one. Cost: one text format per refresh. Main thread only.
#include <string>

#include "platform/scene/Component.hpp"
#include "platform/scene/Handle.hpp"

namespace platform::ui {
class Label;
}

namespace overlay {

// The readout for `frames` counted over `seconds` (> 0) of real time.
std::string fpsReadout(int frames, double seconds);

class ShowFps : public platform::Behaviour {
 public:
  static constexpr const char* kDisplayName = "FPS Display";

  void start() override;
  void update() override;
  void onDisable() override;

  // The readout's label while it exists, else nullptr.
  platform::ui::Label* label() const { return gui.get(); }

 private:
  platform::Ref<platform::ui::Label> gui;
  float updateInterval = 1.0f;  // real seconds between refreshes
  double lastInterval = 0.0;    // real time of the last refresh
  int frames = 0;               // frames since then
};

}  // namespace overlay
