#pragma once
// Small helpers the scenes are built with (main thread, while a scene is built).
#include <functional>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"

namespace platform::ui {
class Label;
}

namespace scenes::building {

// The rotation that looks from `from` toward `to` with world up kept up.
glm::quat lookRotation(const glm::vec3& from, const glm::vec3& to);

// A UI object under `parent` placed by anchor, position and size (reference units, see ui::RectTransform).
platform::GameObject& rect(platform::World& world, platform::GameObject& parent, const std::string& name,
                           glm::vec2 anchor, glm::vec2 position, glm::vec2 size);
// A UI object that fills its parent with a plain colour (a panel's backdrop, a dimmed screen).
platform::GameObject& fullScreen(platform::World& world, platform::GameObject& parent,
                                 const std::string& name, const glm::vec4& color);

// A text label under `parent` (font size in reference units), with a soft shadow for readability
// over the 3D view.
platform::ui::Label& textLabel(platform::World& world, platform::GameObject& parent, const std::string& name,
                               glm::vec2 anchor, glm::vec2 position, glm::vec2 size, const std::string& text,
                               float fontSize, const glm::vec4& color);
// The same without the shadow, for text on an opaque card.
platform::ui::Label& plainLabel(platform::World& world, platform::GameObject& parent, const std::string& name,
                                glm::vec2 anchor, glm::vec2 position, glm::vec2 size, const std::string& text,
                                float fontSize, const glm::vec4& color);

// A rounded button with a dark caption "<name>Label" (22 units) that calls `click` when pressed.
platform::GameObject& captionButton(platform::World& world, platform::GameObject& parent,
                                    const std::string& name, glm::vec2 anchor, glm::vec2 position,
                                    glm::vec2 size, const std::string& caption, const glm::vec4& color,
                                    std::function<void()> click);

// Gives a label a dark, rounded backing of its own (drawn under its text, taking no presses), so that
// it stays readable over a pale sky or bright paint; `size` becomes the label's rect size.
void backText(platform::GameObject& label, glm::vec2 size);

}  // namespace scenes::building
