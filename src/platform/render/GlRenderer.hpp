#pragma once
// The OpenGL 3.3 core renderer behind the render system (windowed runs only). Internal to
// platform/render: owns every GL object it creates; needs the window's GL context current on the main
// thread for its whole life.
#include <cstdint>
#include <memory>

#include "platform/render/FrameData.hpp"
#include "platform/render/RenderSystem.hpp"
#include "platform/render/Texture.hpp"

namespace platform {

class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Compiles the shaders and makes the shadow map; false and one error line on failure.
  bool init(int msaaSamples, int shadowMapSize, float anisotropy, int shadowTaps, bool cheapShading);
  // Anti-aliasing samples (0 or 1 off), shadow map size (0 off), the anisotropic filtering of smooth
  // textures (1 off), the shadow's samples a pixel (1 to 12; the cheaper shader takes 4 in a fixed
  // square) and the Standard shader's cheaper form (Shaders.hpp), from the next frame on: the targets
  // and the shadow map are made again, and the Standard shader is linked again when its form changes.
  void setQuality(int msaaSamples, int shadowMapSize, float anisotropy, int shadowTaps, bool cheapShading);
  // Waits until the GPU has done every command given so far (for timing a frame).
  void finish();
  // Draws the frame into the default framebuffer's back buffer.
  void drawFrame(const FrameData& frame, RenderSystem::Stats& stats);
  std::uintptr_t textureName(const std::shared_ptr<Texture>& texture);
  // The back buffer as RGBA rows, top row first.
  Image readBackBuffer(glm::ivec2 size);

  // The GUI's drawing (GuiRenderer): initGui uploads the built font atlas; guiDraw draws ImGui's last
  // rendered frame.
  bool initGui();
  void guiDraw();
  void shutdownGui();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
