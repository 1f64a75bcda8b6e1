/*
 * Keeps the values, press state and listeners of the retained widgets and reports them as JSON.
 * Clicks and value changes walk a copy of the listener list with each call guarded, so one that
 * throws does not stop the rest. UiSystem raises and lowers the press and drag counts; hiding a
 * widget zeroes its count and raises its epoch, which UiSystem compares with the one saved at the
 * press to ignore a stale hold.
 */
#include "platform/ui/Widgets.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

#include <nlohmann/json.hpp>

#include "platform/core/Log.hpp"
#include "platform/render/Texture.hpp"
#include "platform/scene/GameObject.hpp"

namespace platform::ui {
namespace {

nlohmann::json colorJson(const glm::vec4& c) {
  return {c.r, c.g, c.b, c.a};
}

// Listeners are game code: a failure is logged with the widget's object and the frame goes on.
template <class F>
void guardedListener(const Component& widget, F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    log::error(widget.kindName() + " listener on " + widget.gameObject().name() + " failed: " + e.what());
  } catch (...) {
    log::error(widget.kindName() + " listener on " + widget.gameObject().name() +
               " failed: unknown exception");
  }
}

}  // namespace

// ---------------------------------------------------------------- Image

void Image::describe(nlohmann::json& out) const {
  out["enabled"] = enabled();
  out["color"] = colorJson(color);
  // A sprite without a texture is reported as null, just like no sprite.
  if (sprite_ && sprite_->texture()) {
    const Texture& t = *sprite_->texture();
    out["sprite"] = {{"texture", t.name()}, {"width", t.width()}, {"height", t.height()}};
  } else {
    out["sprite"] = nullptr;
  }
}

// ---------------------------------------------------------------- Label

const char* alignmentName(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::UpperLeft:
      return "upper left";
    case TextAlignment::UpperCenter:
      return "upper center";
    case TextAlignment::UpperRight:
      return "upper right";
    case TextAlignment::MiddleLeft:
      return "middle left";
    case TextAlignment::MiddleCenter:
      return "middle center";
    case TextAlignment::MiddleRight:
      return "middle right";
    case TextAlignment::LowerLeft:
      return "lower left";
    case TextAlignment::LowerCenter:
      return "lower center";
    case TextAlignment::LowerRight:
      return "lower right";
  }
  // Reached only by a value outside the enum.
  return "?";
}

void Label::describe(nlohmann::json& out) const {
  out["enabled"] = enabled();
  out["text"] = text;
  out["fontSize"] = fontSize;
  out["color"] = colorJson(color);
  out["alignment"] = alignmentName(alignment);
}

// ---------------------------------------------------------------- Button

ListenerId Button::addListener(std::function<void()> listener) {
  // Ids start at 1 and are not reused, so removing with an old id cannot hit a newer listener.
  const ListenerId id = nextId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void Button::removeListener(ListenerId id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Button::removeAllListeners() {
  listeners_.clear();
}

void Button::invokeClick() {
  // A listener may add or remove listeners, or destroy the button: walk a copy.
  const auto listeners = listeners_;
  // A listener removed during this click still runs once more, and one added waits for the next
  // click.
  for (const auto& entry : listeners)
    if (entry.second) guardedListener(*this, entry.second);
}

glm::vec4 Button::currentTint() const {
  // The order sets the priority: disabled wins over pressed, and pressed over hovered.
  if (!isInteractable()) return disabledColor;
  if (pressCount_ > 0) return pressedColor;
  if (hovered_) return highlightedColor;
  return normalColor;
}

void Button::onActiveInHierarchyChanged(bool active) {
  if (active) return;
  // Zeroed here because the pointers still down will find a newer epoch at their release and leave
  // the count alone.
  pressCount_ = 0;
  ++pressEpoch_;
  hovered_ = false;
}

void Button::describe(nlohmann::json& out) const {
  out["enabled"] = enabled();
  out["interactable"] = isInteractable();
  out["listeners"] = listeners_.size();
}

// ---------------------------------------------------------------- Slider

void Slider::setRange(float minValue, float maxValue) {
  // The negated comparison also refuses NaN, which compares false with everything. Equal ends are
  // allowed, and a refused range leaves the old one in place.
  if (!(maxValue >= minValue) || !std::isfinite(minValue) || !std::isfinite(maxValue)) {
    log::error("Slider on " + gameObject().name() + ": range needs finite min <= max");
    return;
  }
  min_ = minValue;
  max_ = maxValue;
  // Brings the value into the new range: 0.8 becomes 0.5 when the range shrinks to 0 to 0.5, and
  // listeners hear of it.
  setValue(value_);
}

float Slider::clampValue(float value) const {
  // NaN and both infinities give the minimum, even positive infinity.
  if (!std::isfinite(value)) return min_;
  float v = std::clamp(value, min_, max_);
  // A whole-number range with no whole number inside keeps its minimum.
  if (wholeNumbers)
    v = std::ceil(min_) <= std::floor(max_) ? std::clamp(std::round(v), std::ceil(min_), std::floor(max_))
                                            : min_;
  // A range of 0.5 to 3.5 holds the whole numbers 1 to 3, so 3.5 rounds to 4 and is brought back
  // to 3; 0.2 to 0.8 holds none and gives 0.2.
  return v;
}

void Slider::setValue(float value) {
  const float v = clampValue(value);
  if (v == value_) return;
  // Stored before the listeners run, so value() already returns the new number to them.
  value_ = v;
  const auto listeners = listeners_;
  for (const auto& entry : listeners)
    if (entry.second) guardedListener(*this, [&] { entry.second(v); });
}

void Slider::setValueWithoutNotify(float value) {
  value_ = clampValue(value);
}

float Slider::normalizedValue() const {
  // A range of zero width gives 0 instead of dividing by zero.
  return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f;
}

void Slider::setNormalizedValue(float t) {
  // In a range of 10 to 30, t = 0.25 sets 15.
  setValue(min_ + std::clamp(t, 0.0f, 1.0f) * (max_ - min_));
}

ListenerId Slider::addListener(std::function<void(float)> listener) {
  const ListenerId id = nextId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void Slider::removeListener(ListenerId id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Slider::removeAllListeners() {
  listeners_.clear();
}

void Slider::onActiveInHierarchyChanged(bool active) {
  if (active) return;
  dragCount_ = 0;
  ++dragEpoch_;
}

void Slider::describe(nlohmann::json& out) const {
  out["enabled"] = enabled();
  // Reports the effective state, so a hidden or disabled slider shows false even when its flag is
  // true.
  out["interactable"] = isInteractable();
  out["value"] = value_;
  out["min"] = min_;
  out["max"] = max_;
  out["wholeNumbers"] = wholeNumbers;
}

}  // namespace platform::ui
