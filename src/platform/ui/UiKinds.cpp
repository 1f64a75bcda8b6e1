/*
 * Builds UI components on game objects from JSON properties. registerUiKinds puts one add function
 * per kind name into the world's ComponentKinds service. These functions share a pattern: read the
 * properties into locals that already hold the defaults, return the first error, and only then add
 * the component and copy the values over. A refused description therefore leaves no
 * half-configured component on the object. Unknown keys are not reported.
 */
#include "platform/ui/UiKinds.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/scene/GameObject.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/ColorPicker.hpp"
#include "platform/ui/Widgets.hpp"

namespace platform::ui {
namespace {

using nlohmann::json;

// Each reader leaves `out` alone when the key is absent and refuses a value of the wrong type.
Result<void> readNumbers(const json& props, const char* key, float* out, std::size_t minCount,
                         std::size_t maxCount) {
  // An absent key is a success, which is how the caller's default survives. A key present with
  // null is not absent and is refused below.
  if (!props.contains(key)) return {};
  const json& v = props[key];
  if (!v.is_array() || v.size() < minCount || v.size() > maxCount)
    return Error{std::string("\"") + key + "\" needs " + std::to_string(minCount) +
                 (minCount == maxCount ? "" : " to " + std::to_string(maxCount)) + " numbers"};
  for (std::size_t i = 0; i < v.size(); ++i) {
    // Elements before a bad one have already been written to out by then, so callers pass a local
    // array and drop it on an error.
    if (!v[i].is_number() || !std::isfinite(v[i].get<double>()))
      return Error{std::string("\"") + key + "\" needs numbers"};
    out[i] = v[i].get<float>();
  }
  return {};
}

Result<void> readVec2(const json& props, const char* key, glm::vec2& out) {
  // Goes through a local array so that out changes only when both numbers are good.
  float f[2] = {out.x, out.y};
  if (auto r = readNumbers(props, key, f, 2, 2); !r) return r;
  out = {f[0], f[1]};
  return {};
}

Result<void> readColor(const json& props, const char* key, glm::vec4& out) {
  // Alpha starts at 1 rather than at out's own alpha, so a colour of three numbers is opaque even
  // where the default is transparent: a "shadowColor" of [0, 0, 0] gives a solid black shadow.
  float f[4] = {out.r, out.g, out.b, 1.0f};
  if (!props.contains(key)) return {};
  if (auto r = readNumbers(props, key, f, 3, 4); !r) return r;
  out = {f[0], f[1], f[2], f[3]};
  return {};
}

Result<void> readFloat(const json& props, const char* key, float& out) {
  if (!props.contains(key)) return {};
  // JSON true and false do not count as numbers here, and neither does a number in quotes.
  if (!props[key].is_number() || !std::isfinite(props[key].get<double>()))
    return Error{std::string("\"") + key + "\" needs a number"};
  out = props[key].get<float>();
  return {};
}

Result<void> readBool(const json& props, const char* key, bool& out) {
  if (!props.contains(key)) return {};
  if (!props[key].is_boolean()) return Error{std::string("\"") + key + "\" needs true or false"};
  out = props[key].get<bool>();
  return {};
}

Result<void> readString(const json& props, const char* key, std::string& out) {
  if (!props.contains(key)) return {};
  if (!props[key].is_string()) return Error{std::string("\"") + key + "\" needs a text"};
  out = props[key].get<std::string>();
  return {};
}

// The first refusal among the readers' results, if any.
template <class... R>
Result<void> all(R&&... results) {
  // The readers have all run before this function is entered, so a failure in one does not stop
  // the others from filling their locals. The error returned is the first in argument order.
  for (const Result<void>& r : {Result<void>(std::forward<R>(results))...})
    if (!r) return r;
  return {};
}

// Searches the names alignmentName gives for values 0 to 8, so reading and writing share one
// spelling. The match is exact, including case.
std::optional<TextAlignment> alignmentFrom(std::string_view name) {
  for (int i = 0; i < 9; ++i)
    if (name == alignmentName(static_cast<TextAlignment>(i))) return static_cast<TextAlignment>(i);
  return std::nullopt;
}

std::optional<Slider::Direction> directionFrom(std::string_view name) {
  if (name == "left to right") return Slider::Direction::LeftToRight;
  if (name == "right to left") return Slider::Direction::RightToLeft;
  if (name == "bottom to top") return Slider::Direction::BottomToTop;
  if (name == "top to bottom") return Slider::Direction::TopToBottom;
  return std::nullopt;
}

Result<void> addCanvas(GameObject& o, const json& p) {
  float order = 0.0f;
  if (auto r = readFloat(p, "sortingOrder", order); !r) return r;
  // The cast drops the fraction, so 2.7 becomes 2 and -0.5 becomes 0.
  o.addComponent<Canvas>().sortingOrder = static_cast<int>(order);
  return {};
}

Result<void> addRect(GameObject& o, const json& p) {
  // A scratch RectTransform supplies the defaults, so they are the type's own and are not repeated
  // here.
  RectTransform t;
  if (auto r = all(readVec2(p, "anchorMin", t.anchorMin), readVec2(p, "anchorMax", t.anchorMax),
                   readVec2(p, "pivot", t.pivot), readVec2(p, "anchoredPosition", t.anchoredPosition),
                   readVec2(p, "sizeDelta", t.sizeDelta));
      !r)
    return r;
  auto& rt = o.addComponent<RectTransform>();
  rt.anchorMin = t.anchorMin;
  rt.anchorMax = t.anchorMax;
  rt.pivot = t.pivot;
  rt.anchoredPosition = t.anchoredPosition;
  rt.sizeDelta = t.sizeDelta;
  return {};
}

Result<void> addImage(GameObject& o, const json& p) {
  Image v;
  // Kept beside the scratch Image because the component takes it through setEnabled, not through a
  // plain field.
  bool enabled = true;
  if (auto r =
          all(readBool(p, "enabled", enabled), readColor(p, "color", v.color),
              readBool(p, "raycastTarget", v.raycastTarget), readFloat(p, "cornerRadius", v.cornerRadius),
              readBool(p, "preserveAspect", v.preserveAspect));
      !r)
    return r;
  auto& image = o.addComponent<Image>();
  image.setEnabled(enabled);
  image.color = v.color;
  image.raycastTarget = v.raycastTarget;
  image.cornerRadius = v.cornerRadius;
  image.preserveAspect = v.preserveAspect;
  return {};
}

Result<void> addLabel(GameObject& o, const json& p) {
  Label v;
  bool enabled = true;
  // The default makes a round trip through its name, so an absent key and a given one take the
  // same path through alignmentFrom.
  std::string alignment = alignmentName(v.alignment);
  if (auto r = all(readBool(p, "enabled", enabled), readString(p, "text", v.text),
                   readFloat(p, "fontSize", v.fontSize), readColor(p, "color", v.color),
                   readString(p, "alignment", alignment), readBool(p, "wrap", v.wrap),
                   readColor(p, "shadowColor", v.shadowColor), readBool(p, "raycastTarget", v.raycastTarget));
      !r)
    return r;
  const auto align = alignmentFrom(alignment);
  // Checked before addComponent, like the readers' errors, so a misspelt alignment adds no label.
  if (!align) return Error{"unknown alignment \"" + alignment + "\""};
  auto& label = o.addComponent<Label>();
  label.setEnabled(enabled);
  label.text = std::move(v.text);
  label.fontSize = v.fontSize;
  label.color = v.color;
  label.alignment = *align;
  label.wrap = v.wrap;
  label.shadowColor = v.shadowColor;
  label.raycastTarget = v.raycastTarget;
  return {};
}

Result<void> addButton(GameObject& o, const json& p) {
  // Both flags default to true, so an empty description gives a button that is enabled and
  // interactable.
  bool enabled = true, interactable = true;
  if (auto r = all(readBool(p, "enabled", enabled), readBool(p, "interactable", interactable)); !r) return r;
  auto& button = o.addComponent<Button>();
  button.setEnabled(enabled);
  button.interactable = interactable;
  return {};
}

Result<void> addSlider(GameObject& o, const json& p) {
  bool enabled = true, interactable = true, whole = false, drawn = true;
  float min = 0.0f, max = 1.0f, value = 0.0f;
  std::string direction = "left to right";
  if (auto r =
          all(readBool(p, "enabled", enabled), readBool(p, "interactable", interactable),
              readBool(p, "wholeNumbers", whole), readBool(p, "drawn", drawn), readFloat(p, "min", min),
              readFloat(p, "max", max), readFloat(p, "value", value), readString(p, "direction", direction));
      !r)
    return r;
  // Compares after defaults are filled in: a "min" of 5 without a "max" is refused, since max is
  // still 1. Equal bounds pass.
  if (max < min) return Error{"\"max\" is below \"min\""};
  const auto dir = directionFrom(direction);
  if (!dir) return Error{"unknown direction \"" + direction + "\""};
  auto& slider = o.addComponent<Slider>();
  slider.setEnabled(enabled);
  slider.interactable = interactable;
  slider.wholeNumbers = whole;
  slider.drawn = drawn;
  slider.direction = *dir;
  slider.setRange(min, max);
  slider.setValueWithoutNotify(value);
  return {};
}

Result<void> addColorPicker(GameObject& o, const json& p) {
  const gui::Rect d = ColorPicker::kDefaultRect;
  // The rect is replaced as a whole: "rect" needs all four numbers, in the order x, y, width,
  // height, and there is no way to give just one.
  float rect[4] = {d.x, d.y, d.width, d.height};
  float fade = 0.2f;
  glm::vec4 color{1.0f, 0.0f, 0.0f, 1.0f};
  if (auto r = all(readNumbers(p, "rect", rect, 4, 4), readFloat(p, "fadeSeconds", fade),
                   readColor(p, "color", color));
      !r)
    return r;
  auto& picker = o.addComponent<ColorPicker>();
  picker.rect = {rect[0], rect[1], rect[2], rect[3]};
  // Zero or a negative number is accepted and makes the picker open and close without a fade.
  picker.fadeSeconds = fade;
  // The new picker is still Closed, so setColor also makes this the colour that cancel returns to.
  // It clamps the channels too, so a red of 2 is stored as 1.
  picker.setColor(color);
  return {};
}

}  // namespace

// The strings are the kind names that descriptions use, so renaming one here breaks the data that
// mentions it. Kinds must be registered before such data is loaded into this world.
void registerUiKinds(World& world) {
  auto& kinds = world.service<ComponentKinds>();
  kinds.add("Canvas", addCanvas);
  kinds.add("RectTransform", addRect);
  kinds.add("Image", addImage);
  kinds.add("Label", addLabel);
  kinds.add("Button", addButton);
  kinds.add("Slider", addSlider);
  kinds.add("ColorPicker", addColorPicker);
}

}  // namespace platform::ui
