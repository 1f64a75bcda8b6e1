/*
 * Turns the UI layer's shapes and text into commands on ImGui's background draw list. The shape
 * helpers convert glm values and forward them, while text picks a font, has lines split the string
 * into rows, and places each row by the alignment. Nothing here checks for an open frame, so
 * callers ask frameOpen first.
 */
#include "platform/ui/Draw.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <vector>

#include "platform/render/RenderSystem.hpp"

namespace platform::ui::draw {
namespace {

ImVec2 im(glm::vec2 p) {
  return {p.x, p.y};
}
ImU32 im(const glm::vec4& c) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

// Points into the caller's text without copying it, so the rows are valid only as long as that
// text is.
struct Line {
  const char* begin;
  const char* end;
};

// Splits at "\n", and with a finite width at the word breaks ImGui's font chooses.
std::vector<Line> lines(ImFont* font, float pixels, std::string_view text, float width) {
  std::vector<Line> out;
  const char* p = text.data();
  const char* const end = text.data() + text.size();
  // CalcWordWrapPositionA takes a scale relative to the font's baked size, not a pixel size.
  const float scale = pixels / font->FontSize;
  // The test includes end, so a text that finishes with a newline still yields its last empty row:
  // "a\n" gives two rows.
  while (p <= end) {
    const char* lineEnd = p;
    while (lineEnd < end && *lineEnd != '\n') ++lineEnd;
    if (width < FLT_MAX && p < lineEnd) {
      const char* s = p;
      while (s < lineEnd) {
        const char* brk = font->CalcWordWrapPositionA(scale, s, lineEnd, width);
        if (brk <= s) brk = s + 1;  // a single glyph wider than the box still advances
        if (brk > lineEnd) brk = lineEnd;
        // Trailing spaces are cut so they do not count in the measured width, which would shift
        // centred and right-aligned rows.
        const char* trimmed = brk;
        while (trimmed > s && trimmed[-1] == ' ') --trimmed;
        out.push_back({s, trimmed});
        s = brk;
        while (s < lineEnd && *s == ' ') ++s;
      }
    } else {
      out.push_back({p, lineEnd});
    }
    if (lineEnd == end) break;
    p = lineEnd + 1;
  }
  return out;
}

}  // namespace

bool frameOpen() {
  // Without an ImGui context the answer is false, so this can be asked before ImGui is set up.
  const ImGuiContext* context = ImGui::GetCurrentContext();
  return context && context->WithinFrameScope;
}

void quad(const glm::vec2 (&c)[4], const glm::vec4& color) {
  ImGui::GetBackgroundDrawList()->AddQuadFilled(im(c[0]), im(c[1]), im(c[2]), im(c[3]), im(color));
}

void rect(glm::vec2 min, glm::vec2 max, const glm::vec4& color, float rounding) {
  ImGui::GetBackgroundDrawList()->AddRectFilled(im(min), im(max), im(color), rounding);
}

void circle(glm::vec2 center, float radius, const glm::vec4& color) {
  ImGui::GetBackgroundDrawList()->AddCircleFilled(im(center), radius, im(color), 32);
}

void image(std::uint64_t texture, const glm::vec2 (&c)[4], const glm::vec2 (&uv)[4], const glm::vec4& tint) {
  const auto id = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture));
  ImGui::GetBackgroundDrawList()->AddImageQuad(id, im(c[0]), im(c[1]), im(c[2]), im(c[3]), im(uv[0]),
                                               im(uv[1]), im(uv[2]), im(uv[3]), im(tint));
}

void text(glm::vec2 min, glm::vec2 max, std::string_view text, float pixels, const glm::vec4& color,
          TextAlignment alignment, bool wrap, const glm::vec4& shadow) {
  if (text.empty() || pixels <= 0.0f) return;
  // The renderer bakes the font at several sizes; the nearest one stays sharp.
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  // The size index is meaningful only when the atlas holds exactly the expected set of fonts;
  // otherwise ImGui's current font is scaled instead.
  ImFont* font =
      atlas->Fonts.Size == kGuiFontCount ? atlas->Fonts[guiFontIndexFor(pixels)] : ImGui::GetFont();
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  const float width = max.x - min.x;
  const auto rows = lines(font, pixels, text, wrap && width > 0.0f ? width : FLT_MAX);
  const float lineHeight = pixels;
  const float total = lineHeight * static_cast<float>(rows.size());

  // The alignment value is read as a 3 x 3 grid, row by row: 5 gives column 2 and row 1, which is
  // right and middle. Reordering the enum would break this.
  const int column = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
  const int row = static_cast<int>(alignment) / 3;     // 0 upper, 1 middle, 2 lower
  // For a box from y 100 to 200 and three rows of 20, the middle case starts at (300 - 60) / 2 =
  // 120. Text taller than the box overflows, as nothing is clipped here.
  float y = row == 0 ? min.y : row == 1 ? (min.y + max.y - total) * 0.5f : max.y - total;
  const float shadowOffset = std::max(1.0f, pixels / 14.0f);
  for (const Line& line : rows) {
    const float w = font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, line.begin, line.end).x;
    const float x = column == 0 ? min.x : column == 1 ? (min.x + max.x - w) * 0.5f : max.x - w;
    // The shadow goes in first because later commands paint over earlier ones. Its offset grows
    // with the size: 2 pixels at 28, and never under 1.
    if (shadow.a > 0.0f)
      list->AddText(font, pixels, ImVec2(x + shadowOffset, y + shadowOffset), im(shadow), line.begin,
                    line.end);
    list->AddText(font, pixels, ImVec2(x, y), im(color), line.begin, line.end);
    y += lineHeight;
  }
}

}  // namespace platform::ui::draw
