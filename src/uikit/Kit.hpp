#pragma once
// The pieces every screen is built from, in the game's look (uikit/Theme.hpp): rects, cards, labels,
// buttons and text backings. Each makes UI objects under `parent` in the world and returns what it
// made; the world owns them. Main thread, while a scene is built.
//
// A screen keeps where its pieces go in one place: a block of `Place` constants at the top of its file
// (or a `Place` computed from such constants in a loop), handed to these helpers.
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Widgets.hpp"
#include "uikit/Theme.hpp"

namespace uikit {

// Where a UI object goes inside its parent: an anchor point of the parent (0..1 on each axis), the
// offset of the object's centre from it and the object's size, in reference units, y up
// (see ui::RectTransform::place).
struct Place {
  glm::vec2 anchor{0.5f, 0.5f};
  glm::vec2 position{0.0f, 0.0f};
  glm::vec2 size{100.0f, 100.0f};
};
// Centred on its parent, of this size (a caption filling its button).
constexpr Place centred(glm::vec2 size) {
  return {{0.5f, 0.5f}, {0.0f, 0.0f}, size};
}

// A UI object with a rect at `place` and nothing else.
platform::GameObject& rect(platform::World& world, platform::GameObject& parent, const std::string& name,
                           const Place& place);
// A UI object that fills its parent with a plain colour (a dimmed screen, a loading screen, a page).
platform::GameObject& fullScreen(platform::World& world, platform::GameObject& parent,
                                 const std::string& name, const glm::vec4& color);
// A rounded card of `color`: a panel, or a small card with theme::kRadiusCard.
platform::ui::Image& card(platform::World& world, platform::GameObject& parent, const std::string& name,
                          const Place& place, const glm::vec4& color = theme::kPanel,
                          float radius = theme::kRadiusPanel);

// Text with the soft shadow (theme::kTextShadow) that keeps it readable over the 3D view.
platform::ui::Label& label(platform::World& world, platform::GameObject& parent, const std::string& name,
                           const Place& place, const std::string& text, float fontSize,
                           const glm::vec4& color = theme::kText,
                           platform::ui::TextAlignment alignment = platform::ui::TextAlignment::MiddleCenter);
// The same without the shadow, for text on an opaque card, a button or a page.
platform::ui::Label& plainLabel(
    platform::World& world, platform::GameObject& parent, const std::string& name, const Place& place,
    const std::string& text, float fontSize, const glm::vec4& color = theme::kText,
    platform::ui::TextAlignment alignment = platform::ui::TextAlignment::MiddleCenter);

// A rounded button of `color` (theme::kRadiusButton) whose caption is its one child "<name>Label",
// filling it, dark on a light colour and white on a dark one (theme::textOn). `click`, when set, is
// called when it is pressed.
platform::GameObject& button(platform::World& world, platform::GameObject& parent, const std::string& name,
                             const Place& place, const std::string& caption, const glm::vec4& color,
                             std::function<void()> click, float fontSize = theme::kFontButton);
// The caption label of a button made by button().
platform::ui::Label& captionOf(platform::GameObject& button);

// Gives a label a dark, rounded backing of its own (theme::kHud, drawn under its text, taking no
// presses), so that it stays readable over a pale sky or bright paint; `size` becomes the label's size.
void backText(platform::GameObject& label, glm::vec2 size);

}  // namespace uikit
