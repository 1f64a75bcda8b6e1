#pragma once
// The 3D view's quality tiers: what a frame spends on anti-aliasing, on the shadow map and on each
// pixel's lighting, the costs that grow with the screen and that a phone's GPU feels first.
//   low     no anti-aliasing, shadow map 512 x 512, 4 shadow samples a pixel in a fixed square, no
//           anisotropic filtering, glossy surfaces take the sky's mean colour instead of mirroring it
//   medium  2x multisampling, shadow map 1024 x 1024, 12 samples turned a pixel, 4x anisotropic
//           filtering, the sky mirrored
//   high    4x multisampling, shadow map 2048 x 2048, 12 samples, 8x anisotropic filtering, mirrored
// The low tier's shader is the cheaper form of the others' (Shaders.hpp): in a browser's software
// renderer it draws level 1 in about three quarters of the time.
// The player's choice is the stored setting "renderQuality" (an int: 0 low, 1 medium, 2 high); with
// none stored, or another value, the render system starts at low (the first screen comes soonest and
// costs least) and, from its own measure of the first frames' cost, steps up once
// (RenderOptions::chooseQuality); in a browser, where no frame can be timed to the end of its GPU work,
// it stays at low. Plain values; any thread.
#include <optional>
#include <string>

namespace platform {

enum class QualityTier { Low = 0, Medium = 1, High = 2 };

inline constexpr const char* kQualityKey = "renderQuality";

struct QualitySettings {
  int msaaSamples = 4;  // 0 off
  int shadowMapSize = 2048;
  float anisotropy = 8.0f;    // of smooth textures; 1 off
  int shadowTaps = 12;        // shadow-map samples a pixel, 1 to 12
  bool cheapShading = false;  // the Standard shader's cheaper form (Shaders.hpp, CHEAP_SHADING)
};

QualitySettings settingsOf(QualityTier tier);
const char* tierName(QualityTier tier);
// The stored value as a tier; nullopt (choose from the first frames) for anything but 0, 1 and 2.
std::optional<QualityTier> tierFromStored(int value);

// The 3D view's frames 3 to 10 (the first two upload the scene's meshes and textures; frames that draw
// only UI do not count) are timed from the start of drawing to the end of the GPU's work (the measure
// waits for it), at low.
inline constexpr int kQualityFirstMeasuredFrame = 3;
inline constexpr int kQualityMeasuredFrames = 8;
// The tier for the median of those times at low: high when they take at most 1.5 ms, medium up to
// 3 ms, low beyond. The first such frames are mostly the menu's stage; a device that needs more than a
// few milliseconds for it at low would stall in the lot with multisampling.
QualityTier tierForFrameCost(double medianMs);

}  // namespace platform
