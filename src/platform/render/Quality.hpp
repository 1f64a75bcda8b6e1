#pragma once
// The 3D view's quality tiers: what a frame spends on anti-aliasing and on the shadow map, the two
// costs that grow with the screen and that a phone's GPU feels first.
//   low     no anti-aliasing, shadow map 512 x 512
//   medium  2x multisampling, shadow map 1024 x 1024
//   high    4x multisampling, shadow map 2048 x 2048
// The player's choice is the stored setting "renderQuality" (an int: 0 low, 1 medium, 2 high); with
// none stored, or another value, the render system starts at high and, from its own measure of the
// first frames' cost, steps down once (RenderOptions::chooseQuality). Plain values; any thread.
#include <optional>
#include <string>

namespace platform {

enum class QualityTier { Low = 0, Medium = 1, High = 2 };

inline constexpr const char* kQualityKey = "renderQuality";

struct QualitySettings {
  int msaaSamples = 4;  // 0 off
  int shadowMapSize = 2048;
};

QualitySettings settingsOf(QualityTier tier);
const char* tierName(QualityTier tier);
// The stored value as a tier; nullopt (choose from the first frames) for anything but 0, 1 and 2.
std::optional<QualityTier> tierFromStored(int value);

// Frames 3 to 10 (the first two upload the scene's meshes and textures) are timed from the start of
// drawing to the end of the GPU's work (the measure waits for it), at high.
inline constexpr int kQualityFirstMeasuredFrame = 3;
inline constexpr int kQualityMeasuredFrames = 8;
// The tier for the median of those times: high while it leaves most of a 60 Hz frame to the game
// (at most 6 ms), medium up to 11 ms, low beyond.
QualityTier tierForFrameCost(double medianMs);

}  // namespace platform
