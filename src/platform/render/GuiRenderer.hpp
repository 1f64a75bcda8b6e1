#pragma once
// Draws ImGui's draw lists with OpenGL 3.3 core or OpenGL ES 3.0 (WebGL 2); internal to platform/render
// (GlRenderer owns it). The font atlas is kept on the GPU as one channel of coverage (GL_R8), a quarter
// of the RGBA copy a general backend uploads: the shader reads its .r as alpha under white. Every other
// texture a draw command names (a GL texture name of the game's pictures) is RGBA and read as it is.
// Needs the GL context current on the main thread for its whole life.
#include <memory>

namespace platform {

class GuiRenderer {
 public:
  GuiRenderer();
  ~GuiRenderer();
  GuiRenderer(const GuiRenderer&) = delete;
  GuiRenderer& operator=(const GuiRenderer&) = delete;

  // Compiles the program and uploads the built font atlas of the current ImGui context, whose pixels
  // on the CPU are then freed; false and one error line on failure.
  bool init();
  // Draws ImGui's last rendered frame into the bound framebuffer. Leaves blending, culling, the depth
  // test and the scissor test as it found them; binds its own program, vertex array and texture.
  void draw();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
