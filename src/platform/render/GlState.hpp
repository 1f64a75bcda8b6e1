#pragma once
// The GL state the 3D renderer binds, kept so that a bind of what is bound already is skipped, and
// counted: a phone's GPU driver pays for every change of program, vertex array, texture, framebuffer
// and fixed-function switch, so the renderer reports how many a frame makes (RenderSystem::Stats).
// Internal to platform/render (GlRenderer.cpp); OpenGL 3.3 core and OpenGL ES 3.0 alike. Main thread,
// with the GL context current. Anything else that binds (ImGui's backend) leaves the state unknown:
// forget() makes the next bind of each kind happen.
#include "platform/render/GlApi.hpp"

#include <array>

namespace platform {

class GlState {
 public:
  void useProgram(GLuint program) {
    if (program == program_) return;
    glUseProgram(program);
    program_ = program;
    ++changes_;
  }
  void bindVertexArray(GLuint vao) {
    if (vao == vao_) return;
    glBindVertexArray(vao);
    vao_ = vao;
    ++changes_;
  }
  // `unit` 0 or 1 (GL_TEXTURE0 + unit); leaves GL_TEXTURE0 the active unit.
  void bindTexture(int unit, GLuint texture) {
    auto& bound = textures_[static_cast<std::size_t>(unit)];
    if (texture == bound) return;
    if (unit != 0) glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, texture);
    if (unit != 0) glActiveTexture(GL_TEXTURE0);
    bound = texture;
    ++changes_;
  }
  void bindFramebuffer(GLenum target, GLuint framebuffer) {
    glBindFramebuffer(target, framebuffer);
    ++changes_;
  }
  // Any other change made by the caller (enable, disable, depth mask, blending, viewport, scissor).
  void counted(int calls = 1) { changes_ += calls; }
  // Something else has bound things since: nothing is known to be bound.
  void forget() {
    program_ = vao_ = kUnknown;
    textures_.fill(kUnknown);
  }
  int changes() const { return changes_; }
  void resetCount() { changes_ = 0; }

 private:
  static constexpr GLuint kUnknown = ~GLuint{0};
  GLuint program_ = kUnknown, vao_ = kUnknown;
  std::array<GLuint, 2> textures_{kUnknown, kUnknown};
  int changes_ = 0;
};

}  // namespace platform
