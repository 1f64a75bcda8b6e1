/*
 * Draws ImGui's finished draw lists with a small GL program of its own. init() links the program,
 * makes a vertex array with its two buffers and uploads the font atlas; it needs a current GL
 * context and a current ImGui context. draw() takes the lists ImGui::Render() left behind, refills
 * the buffers for each list and issues an indexed draw for each visible command. Textures travel
 * as GL names inside ImTextureID: uploadFont() stores the atlas's name there and draw() casts it
 * back.
 */
#include "platform/render/GuiRenderer.hpp"

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/render/GlApi.hpp"
#include "platform/render/GlProgram.hpp"

namespace platform {

namespace {

constexpr const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// The atlas holds coverage only, in the red channel; the game's pictures are RGBA.
constexpr const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTexture;
uniform float uCoverage;
void main() {
  vec4 t = texture(uTexture, vUv);
  fragColor = vColor * (uCoverage > 0.5 ? vec4(1.0, 1.0, 1.0, t.r) : t);
}
)";

}  // namespace

struct GuiRenderer::Impl {
  // 0 means not made yet, which the destructor relies on after a failed init(). draw() also
  // compares against fontTexture to tell coverage from colour pictures.
  GLuint program = 0, vao = 0, vbo = 0, ebo = 0, fontTexture = 0;
  GLint projection = -1, coverage = -1, sampler = -1;

  // Needs the GL context still current. The ImGui context may already be gone, and GetIO() must
  // not be called without one.
  ~Impl() {
    if (ImGui::GetCurrentContext()) {
      // ImGui outlives its renderer: it must not name a texture or a backend that are gone.
      ImGuiIO& io = ImGui::GetIO();
      if (fontTexture) io.Fonts->SetTexID(nullptr);
      io.BackendRendererName = nullptr;
      io.BackendFlags &= ~ImGuiBackendFlags_RendererHasVtxOffset;
    }
    if (fontTexture) glDeleteTextures(1, &fontTexture);
    if (ebo) glDeleteBuffers(1, &ebo);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
    if (program) glDeleteProgram(program);
  }

  // Puts the shared GLSL header in front of both sources, so they carry no version line. On
  // failure program stays 0 and init() stops before making anything else.
  bool link() {
    const std::string head = gl::glslHeader(gl::isEs());
    program = gl::linkProgram(head + kVertex, head + kFragment, "GUI");
    if (!program) return false;
    projection = glGetUniformLocation(program, "uProjection");
    coverage = glGetUniformLocation(program, "uCoverage");
    sampler = glGetUniformLocation(program, "uTexture");
    return true;
  }

  void uploadFont() {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
    glGenTextures(1, &fontTexture);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    // The default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete and not sample properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // rows of one byte a pixel
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(fontTexture)));
    // The GPU has the glyphs now; ImGui keeps their metrics, not their pixels.
    atlas.ClearTexData();
  }

  // Where the vertex attributes read, from vertex `first` of the bound buffer on.
  static void pointAttributes(unsigned int first) {
    // GL takes the byte offset as a pointer. With ImGui's default 20-byte vertex, first = 100 and
    // the colour at offset 16 give 2016.
    const auto at = [first](std::size_t member) {
      return reinterpret_cast<const void*>(first * sizeof(ImDrawVert) + member);
    };
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, uv)));
    // Normalized: colour bytes 0 to 255 reach the shader as 0.0 to 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, col)));
  }
};

GuiRenderer::GuiRenderer() : impl_(std::make_unique<Impl>()) {}
GuiRenderer::~GuiRenderer() = default;

bool GuiRenderer::init() {
  Impl& r = *impl_;
  if (!r.link()) return false;
  glGenVertexArrays(1, &r.vao);
  glGenBuffers(1, &r.vbo);
  glGenBuffers(1, &r.ebo);
  glBindVertexArray(r.vao);
  glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
  // The vertex array remembers this binding, so draw() gets the index buffer back by binding the
  // array. It doesn't remember GL_ARRAY_BUFFER, which draw() binds again itself.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.ebo);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  Impl::pointAttributes(0);
  glBindVertexArray(0);
  r.uploadFont();
  ImGuiIO& io = ImGui::GetIO();
  io.BackendRendererName = "parking-game GL";
  // Draw lists past 64K vertices keep 16-bit indices: each command says where its vertices start.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  return true;
}

void GuiRenderer::draw() {
  const ImDrawData* data = ImGui::GetDrawData();
  if (!data) return;
  const int fbWidth = static_cast<int>(data->DisplaySize.x * data->FramebufferScale.x);
  const int fbHeight = static_cast<int>(data->DisplaySize.y * data->FramebufferScale.y);
  // A minimized window can have no size; returning here also keeps the projection below from
  // dividing by zero.
  if (fbWidth <= 0 || fbHeight <= 0 || data->CmdListsCount == 0) return;
  Impl& r = *impl_;

  // Only these four switches are put back at the end. Program, viewport, blend function, scissor
  // box and texture binding stay changed, so a caller that caches them must treat them as unknown.
  const GLboolean blend = glIsEnabled(GL_BLEND), cull = glIsEnabled(GL_CULL_FACE),
                  depth = glIsEnabled(GL_DEPTH_TEST), scissor = glIsEnabled(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Alpha has its own factors so that an opaque target stays opaque: source 0.5 over 1.0 gives 0.5
  // + 0.5 = 1.0, where GL_SRC_ALPHA would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);
  glViewport(0, 0, fbWidth, fbHeight);

  // Display points to clip space, y down.
  const float left = data->DisplayPos.x, right = left + data->DisplaySize.x;
  const float top = data->DisplayPos.y, bottom = top + data->DisplaySize.y;
  // Each inner brace is a column, as GL expects. For a 720-point height from 0, y = 0 maps to 1
  // and y = 720 to -1.
  const float ortho[4][4] = {{2.0f / (right - left), 0.0f, 0.0f, 0.0f},
                             {0.0f, 2.0f / (top - bottom), 0.0f, 0.0f},
                             {0.0f, 0.0f, -1.0f, 0.0f},
                             {(right + left) / (left - right), (top + bottom) / (bottom - top), 0.0f, 1.0f}};
  glUseProgram(r.program);
  glUniformMatrix4fv(r.projection, 1, GL_FALSE, &ortho[0][0]);
  glUniform1i(r.sampler, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(r.vao);
  glBindBuffer(GL_ARRAY_BUFFER, r.vbo);

  const ImVec2 clipOffset = data->DisplayPos, clipScale = data->FramebufferScale;
  const GLenum indexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  // Matches no real texture, so the first drawn command binds its own and sets uCoverage.
  GLuint boundTexture = ~GLuint{0};
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size) * sizeof(ImDrawVert),
                 list->VtxBuffer.Data, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->IdxBuffer.Size) * sizeof(ImDrawIdx),
                 list->IdxBuffer.Data, GL_STREAM_DRAW);
    // VtxOffset counts from the start of its own list, so the attributes go back to 0 for each
    // one.
    unsigned int pointedAt = 0;
    Impl::pointAttributes(0);
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) {
        // The game adds no callbacks; one that asks for a reset has nothing to reset here.
        if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
        continue;
      }
      const float x0 = (cmd.ClipRect.x - clipOffset.x) * clipScale.x;
      const float y0 = (cmd.ClipRect.y - clipOffset.y) * clipScale.y;
      const float x1 = (cmd.ClipRect.z - clipOffset.x) * clipScale.x;
      const float y1 = (cmd.ClipRect.w - clipOffset.y) * clipScale.y;
      if (x1 <= x0 || y1 <= y0 || cmd.ElemCount == 0) continue;
      // GL measures the scissor box from the bottom. At height 720, a clip from y 100 to 300
      // starts at 420 and is 200 high.
      glScissor(static_cast<int>(x0), static_cast<int>(static_cast<float>(fbHeight) - y1),
                static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
      const auto texture = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(cmd.GetTexID()));
      if (texture != boundTexture) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform1f(r.coverage, texture == r.fontTexture ? 1.0f : 0.0f);
        boundTexture = texture;
      }
      // Moving the attributes stands in for a base-vertex draw, which OpenGL ES 3.0 lacks: with
      // VtxOffset 70000, index 5 reads vertex 70005.
      if (cmd.VtxOffset != pointedAt) {
        Impl::pointAttributes(cmd.VtxOffset);
        pointedAt = cmd.VtxOffset;
      }
      glDrawElements(
          GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), indexType,
          reinterpret_cast<const void*>(static_cast<std::size_t>(cmd.IdxOffset) * sizeof(ImDrawIdx)));
    }
  }
  // Unbound so that a later index buffer bind elsewhere can't replace the one this array
  // remembers.
  glBindVertexArray(0);
  const auto restore = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
  restore(GL_BLEND, blend);
  restore(GL_CULL_FACE, cull);
  restore(GL_DEPTH_TEST, depth);
  restore(GL_SCISSOR_TEST, scissor);
}

}  // namespace platform
