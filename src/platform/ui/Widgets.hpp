#pragma once
// The retained UI's widgets. Each lives on an object under a Canvas (see Canvas.hpp) and uses the
// object's RectTransform. Colours are RGBA, 0..1, as on screen. Listeners are called on the main thread
// during the frame's input step (before update); an exception from one is caught and logged.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/ui/Canvas.hpp"

namespace platform {
class Sprite;
}

namespace platform::ui {

// A rectangle of colour, or a sprite's picture tinted by the colour.
class Image : public UiElement {
  // Kept first, next to the component's own flags: scripts that swap pictures look at it every frame.
  std::shared_ptr<const Sprite> sprite_;

 public:
  glm::vec4 color{1.0f};
  // Blocks pointer presses (they go to the UI, not to the game, and to the nearest Button or Slider at
  // or above this object).
  bool raycastTarget = true;
  float cornerRadius = 0.0f;  // reference units; ignored on a rotated rect and with a sprite
  // Keeps the sprite's width:height, fitted and centred in the rect.
  bool preserveAspect = false;

  const std::shared_ptr<const Sprite>& sprite() const { return sprite_; }
  void setSprite(std::shared_ptr<const Sprite> sprite) { sprite_ = std::move(sprite); }

  // {"enabled", "color", "sprite": {"texture", "width", "height"} | null}
  void describe(nlohmann::json& out) const override;
};

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
const char* alignmentName(TextAlignment alignment);

// Text in DejaVu Sans (the font the renderer loads), aligned in the rect; lines break at "\n" and, with
// wrap, at spaces to fit the rect's width. Rotation does not turn text.
class Label : public UiElement {
 public:
  std::string text;
  float fontSize = 24.0f;  // reference units (pixels at 1280 x 720)
  glm::vec4 color{0.1f, 0.1f, 0.1f, 1.0f};
  TextAlignment alignment = TextAlignment::MiddleCenter;
  bool wrap = true;
  glm::vec4 shadowColor{0.0f};  // drawn 2 units down-right under the text when its alpha is above 0
  bool raycastTarget = false;

  // {"enabled", "text", "fontSize", "color", "alignment"}
  void describe(nlohmann::json& out) const override;
};

using ListenerId = std::uint64_t;

// A press and a release inside the button, by the same pointer, clicks it; listeners run in the order
// they were added. Not interactable while `interactable` is false, the component is disabled or the
// object is inactive (hidden). Tints the Image on its own object by state.
class Button : public UiElement {
  // Read every frame by the controls that hold a button down (and by the UI on each press): kept first,
  // next to the component's own flags, so a look at a pressed state touches one line, not two.
  int pressCount_ = 0;
  unsigned pressEpoch_ = 0;  // counts cancellations
  bool hovered_ = false;

 public:
  bool interactable = true;
  glm::vec4 normalColor{1.0f};
  glm::vec4 highlightedColor{0.95f, 0.95f, 0.95f, 1.0f};  // the mouse is over it
  glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  ListenerId addListener(std::function<void()> listener);
  void removeListener(ListenerId id);
  void removeAllListeners();
  std::size_t listenerCount() const { return listeners_.size(); }
  // Runs the listeners as a click would (the automation script and tests use clicks instead).
  void invokeClick();

  bool isInteractable() const { return interactable && isActiveAndEnabled(); }
  // A pointer that pressed it is still down (for held controls such as pedals).
  bool isPressed() const { return pressCount_ > 0; }
  bool isHovered() const { return hovered_; }
  glm::vec4 currentTint() const;

  // {"enabled", "interactable", "listeners"}
  void describe(nlohmann::json& out) const override;

 protected:
  // Hiding the button cancels the presses it holds: their releases click nothing.
  void onActiveInHierarchyChanged(bool active) override;

 private:
  friend class UiSystem;
  std::vector<std::pair<ListenerId, std::function<void()>>> listeners_;
  ListenerId nextId_ = 1;
};

// A value in [minValue, maxValue] set by pressing and dragging along the rect. Draws a track, the filled
// part and a round handle. Rotary: a knob or wheel; the press does not move the value, then the value
// follows the angle the pointer sweeps around the rect's centre (clockwise raises it), rotaryDegrees of
// sweep for the whole range; near the centre (within a tenth of the rect's smaller side) the pointer
// turns nothing. Setting the value clamps it (and rounds it with wholeNumbers) and tells the
// listeners when it changed.
class Slider : public UiElement {
  // Read every frame by the controls built on sliders: kept first, next to the component's own flags,
  // so a look at the value and the drag touches one line, not two.
  float value_ = 0.0f;
  int dragCount_ = 0;
  unsigned dragEpoch_ = 0;  // counts cancellations

 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom, Rotary };

  Direction direction = Direction::LeftToRight;
  float rotaryDegrees = 270.0f;  // Rotary: the pointer's sweep from minValue to maxValue
  bool interactable = true;
  bool wholeNumbers = false;
  bool drawn = true;  // false: an invisible control area
  glm::vec4 trackColor{0.15f, 0.17f, 0.2f, 0.85f};
  glm::vec4 fillColor{0.2f, 0.65f, 1.0f, 1.0f};
  glm::vec4 handleColor{1.0f};

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  // A range with max below min is refused (one error line).
  void setRange(float minValue, float maxValue);
  float value() const { return value_; }
  void setValue(float value);
  void setValueWithoutNotify(float value);
  // 0..1 along the range.
  float normalizedValue() const;
  void setNormalizedValue(float t);

  ListenerId addListener(std::function<void(float)> listener);
  void removeListener(ListenerId id);
  void removeAllListeners();

  bool isInteractable() const { return interactable && isActiveAndEnabled(); }
  bool isDragged() const { return dragCount_ > 0; }

  // {"enabled", "interactable", "value", "min", "max", "wholeNumbers"}
  void describe(nlohmann::json& out) const override;

 protected:
  // Hiding the slider ends the drags on it.
  void onActiveInHierarchyChanged(bool active) override;

 private:
  friend class UiSystem;
  float clampValue(float value) const;
  std::vector<std::pair<ListenerId, std::function<void(float)>>> listeners_;
  ListenerId nextId_ = 1;
  float min_ = 0.0f, max_ = 1.0f;
};

}  // namespace platform::ui
