#pragma once
// The frame-rate readout as a setting the player switches: stored under "showFps" (int, 1 on, 0 off,
// default 0). The options panel gets the toggle "ButtonShowFps" ("FPS ON" / "FPS OFF"); a game scene
// gets the readout "FrameRate" (ShowFps), active only while the setting is on. Built while a scene is
// built (main thread).
#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"

namespace scenes {

void addFrameRateToggle(platform::World& world, platform::GameObject& panelOptions);
void addFrameRateReadout(platform::World& world);

}  // namespace scenes
