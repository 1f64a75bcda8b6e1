#pragma once
// The retained UI's tree: a `Canvas` object is the root of a UI, its descendants carry `RectTransform`s
// that place them inside their parent's rectangle, and widgets (Image, Label, Button, Slider) draw and
// take pointer input there. Panels are shown and hidden by activating their objects; a panel's buttons
// are its children by index (Transform::child).
//
// Units. The UI is laid out in a reference resolution of 1280 x 720 units scaled to the window from its
// shorter side: s = min(width, height) / 720. The canvas covers the whole window: (width / s) x
// (height / s) units, origin at the bottom-left, y up (the shorter side is exactly 720 units, the
// longer as long as the window's shape makes it: 1280 at 16:9, 1280 tall held upright). Rects anchored
// to an edge or a corner stay there on any window shape.
//
// Order. Within a canvas, objects draw in tree order (a parent before its children, earlier siblings
// before later ones), so later siblings and deeper children are on top and are hit first. Canvases draw
// in order of sortingOrder, then creation. A nested Canvas is an ordinary node of its parent's tree.
#include <array>

#include <glm/glm.hpp>

#include "platform/scene/Component.hpp"

namespace platform::ui {

inline constexpr glm::vec2 kReferenceResolution{1280.0f, 720.0f};
// Window pixels per reference unit for a window of this size.
float referenceScale(glm::ivec2 screenPixels);

// Base of the UI's components: an enabled flag (a disabled widget neither draws nor takes input).
class UiElement : public Component {
 public:
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  // Enabled and on an object active in the hierarchy.
  bool isActiveAndEnabled() const;

 private:
  bool enabled_ = true;
};

class Canvas : public UiElement {
 public:
  int sortingOrder = 0;  // higher canvases draw above lower ones and are hit first
  void describe(nlohmann::json& out) const override;

 protected:
  // Enlists with the world's UI system (added before any canvas), which lays out only enlisted canvases.
  void onAttached() override;
  void onDetached() override;
};

// Places an object's rectangle inside its parent's (the canvas, or the nearest ancestor with a rect;
// objects without one pass their parent's rectangle on unchanged):
//   anchor corners = parent rect min + anchorMin/anchorMax x parent size
//   size           = (anchor corner max - anchor corner min) + sizeDelta
//   pivot point    = anchor corners' min + (max - min) x pivot + anchoredPosition
// so with anchorMin == anchorMax sizeDelta is the size and anchoredPosition is the offset of the pivot
// from the anchor; with anchors (0,0)-(1,1) and sizeDelta 0 the rect fills its parent. Units are
// reference units, y up. The object's Transform adds a rotation about z (the angle of its x axis,
// counter-clockwise) and a scale in x and y about the pivot; its position is not used.
class RectTransform : public Component {
 public:
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchoredPosition{0.0f, 0.0f};
  glm::vec2 sizeDelta{100.0f, 100.0f};

  // Anchors at one point of the parent (0..1 each axis), this size, the pivot at its centre.
  void place(glm::vec2 anchor, glm::vec2 position, glm::vec2 size);
  // Fills the parent, inset by `margin` on every side.
  void stretch(float margin = 0.0f);

  // The rectangle in its own space, relative to the pivot: x, y of the bottom-left corner, width,
  // height (reference units). Computed from the parents now (cost: one walk up the tree).
  glm::vec4 rect() const;
  // Axis-aligned bounds on the canvas, reference units from the canvas's bottom-left: x, y, w, h.
  glm::vec4 canvasRect() const;
  // Whether a window pixel (y up) lies inside the rectangle as laid out by the UI system this frame
  // (laid out now if nothing has needed the layout since the frame's input step or render).
  bool containsScreenPoint(glm::vec2 pixel) const;
  // The four corners in window pixels (y up) as laid out this frame: bottom-left, top-left, top-right,
  // bottom-right.
  std::array<glm::vec2, 4> screenCorners() const;

  // {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta", "rect": [x, y, w, h] on the canvas}
  void describe(nlohmann::json& out) const override;

 private:
  friend class UiSystem;
  void ensureLaidOut() const;
  glm::mat3 toScreen_{1.0f};  // own space to window pixels, from the last layout
  glm::vec4 laidOutRect_{0.0f};
  bool laidOut_ = false;
};

}  // namespace platform::ui
