/*
 * Builds UI pieces by layering components on freshly created world objects. Most helpers start
 * from rect(), which parents the object and sets its place; cards, labels and buttons then add
 * their widgets and set their look. fullScreen() makes its own object because it stretches instead
 * of taking a Place. The returned references point at live components, so a caller can go on
 * adjusting what it got.
 */
#include "uikit/Kit.hpp"

#include "platform/scene/Transform.hpp"
#include "platform/ui/Canvas.hpp"

namespace uikit {

namespace ui = platform::ui;

platform::GameObject& rect(platform::World& world, platform::GameObject& parent, const std::string& name,
                           const Place& place) {
  platform::GameObject& o = world.createObject(name, &parent.transform());
  o.addComponent<ui::RectTransform>().place(place.anchor, place.position, place.size);
  return o;
}

platform::GameObject& fullScreen(platform::World& world, platform::GameObject& parent,
                                 const std::string& name, const glm::vec4& color) {
  platform::GameObject& o = world.createObject(name, &parent.transform());
  o.addComponent<ui::RectTransform>().stretch();
  o.addComponent<ui::Image>().color = color;
  return o;
}

ui::Image& card(platform::World& world, platform::GameObject& parent, const std::string& name,
                const Place& place, const glm::vec4& color, float radius) {
  auto& image = rect(world, parent, name, place).addComponent<ui::Image>();
  image.color = color;
  image.cornerRadius = radius;
  return image;
}

// Builds on plainLabel() and sets only the shadow, so a change to the text setup there reaches
// both kinds of label.
ui::Label& label(platform::World& world, platform::GameObject& parent, const std::string& name,
                 const Place& place, const std::string& text, float fontSize, const glm::vec4& color,
                 ui::TextAlignment alignment) {
  auto& l = plainLabel(world, parent, name, place, text, fontSize, color, alignment);
  l.shadowColor = theme::kTextShadow;
  return l;
}

ui::Label& plainLabel(platform::World& world, platform::GameObject& parent, const std::string& name,
                      const Place& place, const std::string& text, float fontSize, const glm::vec4& color,
                      ui::TextAlignment alignment) {
  auto& l = rect(world, parent, name, place).addComponent<ui::Label>();
  l.text = text;
  l.fontSize = fontSize;
  l.color = color;
  l.alignment = alignment;
  return l;
}

platform::GameObject& button(platform::World& world, platform::GameObject& parent, const std::string& name,
                             const Place& place, const std::string& caption, const glm::vec4& color,
                             std::function<void()> click, float fontSize) {
  platform::GameObject& o = rect(world, parent, name, place);
  auto& image = o.addComponent<ui::Image>();
  image.color = color;
  image.cornerRadius = theme::kRadiusButton;
  auto& b = o.addComponent<ui::Button>();
  // An empty std::function throws when called, so without a handler the button gets no listener.
  if (click) b.addListener(std::move(click));
  // The caption gets a copy of the button's size, so resizing the button later means resizing the
  // caption too. Its colour follows the fill: kPrimary sums to 1.63, at least 1.2, and takes kInk,
  // while kButtonDark sums to 0.82 and takes kText.
  plainLabel(world, o, name + "Label", centred(place.size), caption, fontSize, theme::textOn(color));
  return o;
}

// Neither the child nor its Label is checked for null, so the caption must stay child 0.
ui::Label& captionOf(platform::GameObject& button) {
  // button() makes the caption as the button's only child.
  return *button.transform().child(0)->gameObject().getComponent<ui::Label>();
}

// Call it once per label, since each call adds another Image. A label without a RectTransform
// keeps its size but still gets the backing.
void backText(platform::GameObject& label, glm::vec2 size) {
  if (auto* r = label.getComponent<ui::RectTransform>()) r->sizeDelta = size;
  auto& backing = label.addComponent<ui::Image>();
  backing.color = theme::kHud;
  backing.cornerRadius = theme::kRadiusBacking;
  backing.raycastTarget = false;
}

}  // namespace uikit
