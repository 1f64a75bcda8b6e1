#pragma once
// The immediate-mode GUI for scripts' onGUI moments: controls are drawn and their clicks reported in
// the same call, every frame they are wanted.
//
// Rects are in the UI's reference resolution (1280 x 720 units scaled by min(width / 1280,
// height / 720)), measured from the window's TOP-LEFT corner with y growing DOWNWARD, as onGUI scripts
// lay out their rows (y = 0, 30, 60 ...). Controls draw above the retained UI and below ImGui windows
// such as the colour picker.
//
// Calls outside an onGUI pass (no UI system, or outside the frame's GUI moment) draw nothing, return
// false and write one error line for the first such call.
#include <string_view>

#include <glm/vec4.hpp>

#include "platform/ui/Widgets.hpp"

namespace platform::ui::gui {

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

// The look of the controls; reset to the defaults at the start of every frame's GUI pass, so a script
// that wants its own sets it at the start of its onGUI.
struct Skin {
  float fontSize = 18.0f;  // reference units
  glm::vec4 textColor{0.96f, 0.97f, 1.0f, 1.0f};
  glm::vec4 buttonColor{0.09f, 0.11f, 0.15f, 0.82f};
  glm::vec4 hoverColor{0.16f, 0.2f, 0.27f, 0.9f};
  glm::vec4 activeColor{0.22f, 0.45f, 0.8f, 0.95f};
  float rounding = 4.0f;  // reference units
};
void setSkin(const Skin& skin);
// Back to a default Skin (the UI system does this as each frame's GUI pass opens).
void resetSkin();
const Skin& skin();

// A button with centred text. True in the frame in which a press that began on it is released on it
// (by the mouse's primary button or a finger). A press on it is consumed (from the frame after it was
// first drawn): the game's pointer reads do not see it.
bool button(const Rect& rect, std::string_view text);
// Text from the rect's top-left, wrapped at its width.
void label(const Rect& rect, std::string_view text, TextAlignment alignment = TextAlignment::UpperLeft);

}  // namespace platform::ui::gui
