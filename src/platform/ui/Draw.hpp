#pragma once
// Drawing helpers of the UI layer over ImGui's draw lists (private to platform/ui). Points are ImGui's:
// window pixels from the top-left, y down. Everything draws into the background list, under ImGui's
// windows, in call order.
#include <string_view>

#include <glm/glm.hpp>

#include "platform/ui/Widgets.hpp"

namespace platform::ui::draw {

// An ImGui frame is open (between NewFrame and Render), so draw lists may be written.
bool frameOpen();
void quad(const glm::vec2 (&corners)[4], const glm::vec4& color);
void rect(glm::vec2 min, glm::vec2 max, const glm::vec4& color, float rounding);
void circle(glm::vec2 center, float radius, const glm::vec4& color);
// corners and uvs: top-left, top-right, bottom-right, bottom-left.
void image(std::uint64_t texture, const glm::vec2 (&corners)[4], const glm::vec2 (&uv)[4],
           const glm::vec4& tint);
// Text in the box [min, max] with the renderer's font at `pixels` size; lines break at "\n" and, with
// wrap, at spaces to fit the box's width. A shadow with alpha above 0 is drawn offset under the text.
void text(glm::vec2 min, glm::vec2 max, std::string_view text, float pixels, const glm::vec4& color,
          TextAlignment alignment, bool wrap, const glm::vec4& shadow = glm::vec4(0.0f));

}  // namespace platform::ui::draw
