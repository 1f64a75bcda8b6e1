/*
 * Works out where UI rectangles lie. Anchors, pivot, rotation and scale become a Frame, which is a
 * rectangle in the element's own space plus a matrix to the canvas, built from the root canvas
 * downwards. rect and canvasRect compute this afresh from the current fields, while screenCorners
 * and containsScreenPoint read the stored result of the UI system's layout after asking it to be
 * up to date. Canvases join and leave that system as they are attached and detached.
 */
#include "platform/ui/Canvas.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/input/Input.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/ui/Layout.hpp"
#include "platform/ui/UiSystem.hpp"

namespace platform::ui {

float referenceScale(glm::ivec2 screenPixels) {
  // From the shorter side, so that a phone held upright gets the same text and controls as one held
  // sideways (and a wide screen no smaller ones than its height allows).
  const float s = static_cast<float>(std::min(screenPixels.x, screenPixels.y)) / kReferenceResolution.y;
  // A window with no area gives 1, because canvasSize divides by this value.
  return s > 0.0f ? s : 1.0f;
}

bool UiElement::isActiveAndEnabled() const {
  return enabled_ && !isDestroyed() && gameObject().activeInHierarchy();
}

void Canvas::onAttached() {
  if (auto* system = world().system<UiSystem>()) system->addCanvas(*this);
}

void Canvas::onDetached() {
  if (auto* system = world().system<UiSystem>()) system->removeCanvas(*this);
}

void Canvas::describe(nlohmann::json& out) const {
  out["enabled"] = enabled();
  out["sortingOrder"] = sortingOrder;
}

// ---------------------------------------------------------------- layout

namespace layout {

// A 2400 x 1080 window has scale 1080 / 720 = 1.5, so its canvas is 1600 x 720 units.
glm::vec2 canvasSize(glm::ivec2 screenPixels) {
  return glm::vec2(screenPixels) / referenceScale(screenPixels);
}

Frame canvasFrame(glm::vec2 size) {
  return Frame{glm::mat3(1.0f), {0.0f, 0.0f, size.x, size.y}};
}

// Example: in a 1280 x 720 parent, both anchors at (1,1), a centred pivot, anchoredPosition
// (-60,-40) and sizeDelta (100,50) put the pivot point at (1220,680). The rect is then
// (-50,-25,100,50), with its bottom-left corner at (1170,655) in the parent.
Frame childFrame(const Frame& parent, const RectTransform* rect, const Transform& transform) {
  if (!rect) return parent;
  const glm::vec2 pmin(parent.rect.x, parent.rect.y);
  const glm::vec2 psize(parent.rect.z, parent.rect.w);
  const glm::vec2 cornerMin = pmin + rect->anchorMin * psize;
  const glm::vec2 cornerMax = pmin + rect->anchorMax * psize;
  const glm::vec2 size = (cornerMax - cornerMin) + rect->sizeDelta;
  const glm::vec2 pivotPoint = cornerMin + (cornerMax - cornerMin) * rect->pivot + rect->anchoredPosition;

  glm::mat3 translate(1.0f);
  translate[2] = glm::vec3(pivotPoint, 1.0f);
  // The rect turns by the angle of the object's x axis in the x-y plane.
  const glm::vec3 xAxis = transform.localRotation() * glm::vec3(1.0f, 0.0f, 0.0f);
  const float angle = std::atan2(xAxis.y, xAxis.x);
  glm::mat3 rotate(1.0f);
  rotate[0] = glm::vec3(std::cos(angle), std::sin(angle), 0.0f);
  rotate[1] = glm::vec3(-std::sin(angle), std::cos(angle), 0.0f);
  const glm::vec3 scale = transform.localScale();

  Frame frame;
  // Applied to a point from right to left: scale, turn, move to the pivot point, then the parent's
  // own mapping. Scale and rotation act about the pivot because the rect below has the pivot as
  // its origin.
  frame.toCanvas = parent.toCanvas * translate * rotate * scaling({scale.x, scale.y});
  frame.rect = {-rect->pivot.x * size.x, -rect->pivot.y * size.y, size.x, size.y};
  return frame;
}

// True only for the outermost canvas of a tree. A nested one gives false, so frameOf places it
// like any other child instead of giving it the whole window.
bool isRootCanvas(const GameObject& object) {
  if (!object.getComponent<Canvas>()) return false;
  for (const Transform* p = object.transform().parent(); p; p = p->parent())
    if (p->gameObject().getComponent<Canvas>()) return false;
  return true;
}

Frame frameOf(const GameObject& object, glm::vec2 size) {
  if (isRootCanvas(object)) return canvasFrame(size);
  const Transform* parent = object.transform().parent();
  // The recursion stops at a root canvas or at an object without a parent. In a tree with no
  // canvas the top object is placed in the fixed reference resolution, whatever the window size.
  const Frame parentFrame = parent ? frameOf(parent->gameObject(), size) : canvasFrame(kReferenceResolution);
  return childFrame(parentFrame, object.getComponent<RectTransform>(), object.transform());
}

}  // namespace layout

// ---------------------------------------------------------------- RectTransform

void RectTransform::place(glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  anchorMin = anchorMax = anchor;
  pivot = {0.5f, 0.5f};
  anchoredPosition = position;
  sizeDelta = size;
}

void RectTransform::stretch(float margin) {
  anchorMin = {0.0f, 0.0f};
  anchorMax = {1.0f, 1.0f};
  pivot = {0.5f, 0.5f};
  anchoredPosition = {0.0f, 0.0f};
  // The anchors already span the parent, so sizeDelta only takes the margin off twice per axis:
  // margin 10 in a 300 x 200 parent leaves 280 x 180, centred.
  sizeDelta = {-2.0f * margin, -2.0f * margin};
}

glm::vec4 RectTransform::rect() const {
  const glm::vec2 canvas = layout::canvasSize(Input::of(world()).screenSize());
  return layout::frameOf(gameObject(), canvas).rect;
}

glm::vec4 RectTransform::canvasRect() const {
  const glm::vec2 canvas = layout::canvasSize(Input::of(world()).screenSize());
  const layout::Frame f = layout::frameOf(gameObject(), canvas);
  // The bounds start inside out, so the first corner sets both. All four corners are needed
  // because of rotation: a 100 x 100 square turned by 45 degrees has bounds about 141.4 units
  // wide.
  glm::vec2 lo(INFINITY), hi(-INFINITY);
  for (const glm::vec2 corner :
       {glm::vec2(f.rect.x, f.rect.y), glm::vec2(f.rect.x, f.rect.y + f.rect.w),
        glm::vec2(f.rect.x + f.rect.z, f.rect.y + f.rect.w), glm::vec2(f.rect.x + f.rect.z, f.rect.y)}) {
    const glm::vec2 p = layout::apply(f.toCanvas, corner);
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void RectTransform::ensureLaidOut() const {
  if (auto* system = world().system<UiSystem>()) system->ensureLayout(world());
}

std::array<glm::vec2, 4> RectTransform::screenCorners() const {
  ensureLaidOut();
  // Read after ensureLaidOut, which may bring the stored rectangle and matrix up to date.
  const glm::vec4 r = laidOutRect_;
  return {layout::apply(toScreen_, {r.x, r.y}), layout::apply(toScreen_, {r.x, r.y + r.w}),
          layout::apply(toScreen_, {r.x + r.z, r.y + r.w}), layout::apply(toScreen_, {r.x + r.z, r.y})};
}

bool RectTransform::containsScreenPoint(glm::vec2 pixel) const {
  ensureLaidOut();
  // Without this test, an element still holding its initial zero rectangle and identity matrix
  // would claim pixel (0,0), since the edges count as inside.
  if (!laidOut_) return false;
  // Taking the pixel back into the element's own space keeps the test a plain rectangle comparison
  // even when the element is turned.
  const glm::vec2 p = layout::apply(glm::inverse(toScreen_), pixel);
  const glm::vec4 r = laidOutRect_;
  return p.x >= r.x && p.x <= r.x + r.z && p.y >= r.y && p.y <= r.y + r.w;
}

void RectTransform::describe(nlohmann::json& out) const {
  out["anchorMin"] = {anchorMin.x, anchorMin.y};
  out["anchorMax"] = {anchorMax.x, anchorMax.y};
  out["pivot"] = {pivot.x, pivot.y};
  out["anchoredPosition"] = {anchoredPosition.x, anchoredPosition.y};
  out["sizeDelta"] = {sizeDelta.x, sizeDelta.y};
  // These are bounds computed now from the current fields, not the stored layout, so describing an
  // element does not trigger one.
  const glm::vec4 r = canvasRect();
  out["rect"] = {r.x, r.y, r.z, r.w};
}

}  // namespace platform::ui
