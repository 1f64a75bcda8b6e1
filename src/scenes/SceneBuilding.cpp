#include "scenes/SceneBuilding.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scene/Transform.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Widgets.hpp"

namespace scenes::building {

glm::quat lookRotation(const glm::vec3& from, const glm::vec3& to) {
  const glm::vec3 f = glm::normalize(to - from);
  const float yaw = glm::degrees(std::atan2(f.x, f.z));
  const float pitch = glm::degrees(std::asin(std::clamp(-f.y, -1.0f, 1.0f)));
  return platform::quatFromEuler({pitch, yaw, 0.0f});
}

platform::GameObject& rect(platform::World& world, platform::GameObject& parent, const std::string& name,
                           glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  platform::GameObject& o = world.createObject(name, &parent.transform());
  o.addComponent<platform::ui::RectTransform>().place(anchor, position, size);
  return o;
}

platform::GameObject& fullScreen(platform::World& world, platform::GameObject& parent,
                                 const std::string& name, const glm::vec4& color) {
  platform::GameObject& o = world.createObject(name, &parent.transform());
  o.addComponent<platform::ui::RectTransform>().stretch();
  o.addComponent<platform::ui::Image>().color = color;
  return o;
}

platform::ui::Label& textLabel(platform::World& world, platform::GameObject& parent, const std::string& name,
                               glm::vec2 anchor, glm::vec2 position, glm::vec2 size, const std::string& text,
                               float fontSize, const glm::vec4& color) {
  platform::GameObject& o = rect(world, parent, name, anchor, position, size);
  auto& l = o.addComponent<platform::ui::Label>();
  l.text = text;
  l.fontSize = fontSize;
  l.color = color;
  l.shadowColor = {0.0f, 0.0f, 0.0f, 0.7f};
  return l;
}

platform::ui::Label& plainLabel(platform::World& world, platform::GameObject& parent, const std::string& name,
                                glm::vec2 anchor, glm::vec2 position, glm::vec2 size, const std::string& text,
                                float fontSize, const glm::vec4& color) {
  auto& l = textLabel(world, parent, name, anchor, position, size, text, fontSize, color);
  l.shadowColor = glm::vec4(0.0f);  // no shadow
  return l;
}

platform::GameObject& captionButton(platform::World& world, platform::GameObject& parent,
                                    const std::string& name, glm::vec2 anchor, glm::vec2 position,
                                    glm::vec2 size, const std::string& caption, const glm::vec4& color,
                                    std::function<void()> click) {
  platform::GameObject& o = rect(world, parent, name, anchor, position, size);
  auto& image = o.addComponent<platform::ui::Image>();
  image.color = color;
  image.cornerRadius = 14.0f;
  o.addComponent<platform::ui::Button>().addListener(std::move(click));
  plainLabel(world, o, name + "Label", {0.5f, 0.5f}, {0.0f, 0.0f}, size, caption, 22.0f,
             {0.08f, 0.08f, 0.1f, 1.0f});
  return o;
}

void backText(platform::GameObject& label, glm::vec2 size) {
  if (auto* r = label.getComponent<platform::ui::RectTransform>()) r->sizeDelta = size;
  auto& backing = label.addComponent<platform::ui::Image>();
  backing.color = {0.03f, 0.05f, 0.09f, 0.72f};
  backing.cornerRadius = 10.0f;
  backing.raycastTarget = false;
}

}  // namespace scenes::building
