/*
 * Turns the canvases into one flat list of elements with pixel transforms, and uses that list for
 * hit tests, slider drags and drawing. The list is cached in layout_ and dropped at each input
 * step, in render() and after listeners have run, so nothing may keep a pointer into it across
 * those points. A press is tested against the immediate-GUI rects of the last pass, then against
 * the list, and what it holds is stored in presses_ for the moves and releases that follow.
 * render() opens the immediate pass; present() closes it and swaps in the rects gathered
 * meanwhile.
 */
#include "platform/ui/UiSystem.hpp"

#include <algorithm>
#include <cmath>

#include "platform/render/RenderSystem.hpp"
#include "platform/render/Texture.hpp"
#include "platform/ui/Draw.hpp"
#include "platform/ui/Gui.hpp"
#include "platform/ui/Layout.hpp"
#include "platform/ui/Widgets.hpp"

namespace platform::ui {
namespace {

// Shared by all systems: render() sets it, and it is cleared only by the system it still names, so
// one system cannot close another's pass.
UiSystem* openPass = nullptr;

// At most one of the two is set; both null means that no enabled widget takes the press.
struct Handler {
  Button* button = nullptr;
  Slider* slider = nullptr;
};

// The nearest enabled Button or Slider at or above the object that was hit, within its canvas.
Handler handlerFor(GameObject& object) {
  for (Transform* t = &object.transform(); t; t = t->parent()) {
    GameObject& o = t->gameObject();
    // Disabled widgets are passed over, so an enabled one further up can answer. `interactable` is
    // not looked at, so a greyed-out button still stops the walk and shields what lies above it.
    if (auto* b = o.getComponent<Button>(); b && b->enabled()) return {b, nullptr};
    if (auto* s = o.getComponent<Slider>(); s && s->enabled()) return {nullptr, s};
    if (layout::isRootCanvas(o)) break;
  }
  return {};
}

// Buttons and Sliders count without any Image, and also while not interactable, so a press on them
// is still consumed.
bool isTarget(const GameObject& o) {
  if (auto* image = o.getComponent<Image>(); image && image->enabled() && image->raycastTarget) return true;
  if (auto* label = o.getComponent<Label>(); label && label->enabled() && label->raycastTarget) return true;
  if (auto* button = o.getComponent<Button>(); button && button->enabled()) return true;
  if (auto* slider = o.getComponent<Slider>(); slider && slider->enabled()) return true;
  return false;
}

// The edges count as inside, so two touching rects both contain their shared border.
bool insideRect(const glm::vec4& r, glm::vec2 p) {
  return p.x >= r.x && p.x <= r.x + r.z && p.y >= r.y && p.y <= r.y + r.w;
}

}  // namespace

UiSystem::UiSystem() = default;

UiSystem::~UiSystem() {
  if (openPass == this) openPass = nullptr;
}

UiSystem* UiSystem::guiPass() {
  return openPass;
}

float UiSystem::scale() const {
  return referenceScale(screen_);
}

// The pixel is brought into the element's own space, so a rotated rect is tested by its true
// outline and not by a bounding box.
bool UiSystem::Element::contains(glm::vec2 pixel) const {
  return insideRect(rect, layout::apply(glm::inverse(toScreen), pixel));
}

// ---------------------------------------------------------------- layout and hits

const std::vector<UiSystem::Element>& UiSystem::layout(World& world) {
  if (layout_) return *layout_;
  // Stored along with the layout, so that scale() and draw() work with the size this list was
  // built for.
  screen_ = Input::of(world).screenSize();
  const float s = scale();
  const glm::mat3 toPixels = layout::scaling({s, s});
  const glm::vec2 canvasSize = layout::canvasSize(screen_);

  std::vector<std::pair<int, GameObject*>> canvases;
  for (const Canvas* canvas : canvases_) {
    GameObject& o = canvas->gameObject();
    if (canvas->isDestroyed() || !o.activeInHierarchy() || !canvas->enabled()) continue;
    // A nested canvas gets no entry of its own: the walk reaches it as a child of its root.
    if (layout::isRootCanvas(o)) canvases.emplace_back(canvas->sortingOrder, &o);
  }
  // Stable, so equal orders keep the order of attachment: A, B and C with orders 1, 0 and 1 give
  // B, A, C, and C is drawn last and hit first.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });

  std::vector<Element> out;
  struct Walker {
    std::vector<Element>& out;
    glm::mat3 toPixels;
    // Appends a parent before its children and siblings in their order. The list is therefore in
    // drawing order, and read backwards it runs from front to back.
    void visit(GameObject& o, const layout::Frame& frame) {
      Element e{&o, toPixels * frame.toCanvas, frame.rect};
      if (auto* rt = o.getComponent<RectTransform>()) {
        rt->toScreen_ = e.toScreen;
        rt->laidOutRect_ = frame.rect;
        rt->laidOut_ = true;
      }
      out.push_back(e);
      for (Transform* child : o.transform().children()) {
        GameObject& c = child->gameObject();
        // activeSelf() is enough because the root was checked with activeInHierarchy() and the
        // walk descends only through active objects. Skipping a child skips its whole subtree.
        if (c.isDestroyed() || !c.activeSelf()) continue;
        visit(c, layout::childFrame(frame, c.getComponent<RectTransform>(), c.transform()));
      }
    }
  } walker{out, toPixels};
  for (const auto& entry : canvases) walker.visit(*entry.second, layout::canvasFrame(canvasSize));
  layout_ = std::move(out);
  return *layout_;
}

// The result points into `elements` and is valid only until layout_ is next reset.
const UiSystem::Element* UiSystem::hit(const std::vector<Element>& elements, glm::vec2 pixel) const {
  for (auto it = elements.rbegin(); it != elements.rend(); ++it)
    if (isTarget(*it->object) && it->contains(pixel)) return &*it;
  return nullptr;
}

// Tests the rects of the last finished pass, because those of the current frame are gathered only
// after render().
bool UiSystem::overGui(glm::vec2 pixel) const {
  return std::ranges::any_of(lastGuiRects_, [&](const glm::vec4& r) { return insideRect(r, pixel); });
}

bool UiSystem::isOverUi(World& world, glm::vec2 position) {
  return overGui(position) || hit(layout(world), position);
}

// Goes by the handler and not the object hit, so a pointer over a label inside a button hovers the
// button, and one over a slider hovers nothing.
void UiSystem::updateHover(const std::vector<Element>& elements, glm::vec2 pixel) {
  Button* now = nullptr;
  if (const Element* e = hit(elements, pixel)) now = handlerFor(*e->object).button;
  Button* before = hovered_.get();
  if (now == before) return;
  if (before) before->hovered_ = false;
  if (now) now->hovered_ = true;
  hovered_ = now ? refOf(*now) : Ref<Button>();
}

void UiSystem::dragSlider(World& world, Slider& slider, glm::vec2 pixel, Press& press) {
  const auto& elements = layout(world);
  const auto it =
      std::ranges::find_if(elements, [&](const Element& e) { return e.object == &slider.gameObject(); });
  // A slider that is no longer laid out, for instance on a hidden canvas, keeps its value.
  if (it == elements.end()) return;
  const glm::vec2 p = layout::apply(glm::inverse(it->toScreen), pixel);
  const glm::vec4 r = it->rect;
  if (slider.direction == Slider::Direction::Rotary) {
    const glm::vec2 d = p - glm::vec2(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
    // In a 100 x 80 rect this ignores the 8 units around the centre. press.angle stays as it was,
    // so the next move outside the hub is measured from the last angle taken there.
    if (glm::length(d) < 0.1f * std::min(r.z, r.w)) return;  // no direction to speak of at the hub
    const float angle = glm::degrees(std::atan2(d.y, d.x));
    if (press.hasAngle && slider.rotaryDegrees > 0.0f) {
      float swept = angle - press.angle;
      // atan2 jumps at 180 degrees: going from 170 to -170 gives -340, which becomes the real
      // sweep of 20.
      if (swept > 180.0f) swept -= 360.0f;
      if (swept < -180.0f) swept += 360.0f;
      // Counter-clockwise is a positive angle; clockwise turns the value up.
      const float range = slider.maxValue() - slider.minValue();
      // With 270 rotaryDegrees and a range of 0 to 1, a sweep of -27 degrees adds 0.1.
      slider.setValue(slider.value() - swept / slider.rotaryDegrees * range);
      layout_.reset();
    }
    // Without an earlier angle the move only records one, which is why the press itself does not
    // turn the value.
    press.angle = angle;
    press.hasAngle = true;
    return;
  }
  float t = 0.0f;
  switch (slider.direction) {
    case Slider::Direction::LeftToRight:
      // For a rect starting at x = -50 and 200 wide, p.x = 0 gives 50 / 200 = 0.25. An empty rect
      // gives 0 instead of dividing by zero, and positions past the ends are clamped by
      // setNormalizedValue().
      t = r.z > 0 ? (p.x - r.x) / r.z : 0.0f;
      break;
    case Slider::Direction::RightToLeft:
      t = r.z > 0 ? 1.0f - (p.x - r.x) / r.z : 0.0f;
      break;
    case Slider::Direction::BottomToTop:
      t = r.w > 0 ? (p.y - r.y) / r.w : 0.0f;
      break;
    case Slider::Direction::TopToBottom:
      t = r.w > 0 ? 1.0f - (p.y - r.y) / r.w : 0.0f;
      break;
    case Slider::Direction::Rotary:
      break;
  }
  slider.setNormalizedValue(t);
  layout_.reset();  // listeners may have changed the tree
}

// ---------------------------------------------------------------- pointer events

void UiSystem::beginInputFrame(World&, glm::ivec2 screenSize) {
  layout_.reset();
  // Cleared here and not at the end of the frame, because the GUI pass and present() still read
  // the events.
  frameEvents_.clear();
  screen_ = screenSize;
  if (!pendingReleases_.empty()) finishAutomationClicks();
}

void UiSystem::finishAutomationClicks() {
  // Automation clicks pressed last frame are released now, as a real click would be.
  const auto pending = std::move(pendingReleases_);
  // The list is emptied before any listener runs, so a listener that calls clickNamed() queues its
  // click for the next input step and does not disturb this loop.
  pendingReleases_.clear();
  for (const auto& [ref, epoch] : pending) {
    Button* b = ref.get();
    // Hiding the button has already zeroed its count and raised its epoch; lowering the count for
    // such an old press would take away a newer one.
    if (!b || b->pressEpoch_ != epoch) continue;
    b->pressCount_ = std::max(0, b->pressCount_ - 1);
    if (b->isInteractable()) {
      b->invokeClick();
      layout_.reset();
    }
  }
}

bool UiSystem::pointerEvent(World& world, const PointerEvent& event) {
  // Each button of a pointer has its own entry, so two mouse buttons can hold different things at
  // once.
  const std::pair<int, int> key{event.pointerId, event.button};
  const glm::vec2 pos = event.position;
  switch (event.kind) {
    case PointerEvent::Kind::Press: {
      Press press;
      if (overGui(pos)) {
        press.owner = Owner::Gui;
      } else if (const Element* e = hit(layout(world), pos)) {
        // Set before a handler is looked for: a press on a plain Image, or with another mouse
        // button, is the UI's even though no widget holds it.
        press.owner = Owner::Retained;
        // Only the primary button (or a finger) works the widgets; any press on them is the UI's.
        if (event.button == 0) {
          const Handler h = handlerFor(*e->object);
          if (h.button && h.button->isInteractable()) {
            // A count and not a flag, so with two fingers on one button it stays pressed until
            // both are lifted.
            ++h.button->pressCount_;
            press.button = refOf(*h.button);
            press.epoch = h.button->pressEpoch_;
          } else if (h.slider && h.slider->isInteractable()) {
            ++h.slider->dragCount_;
            press.slider = refOf(*h.slider);
            press.epoch = h.slider->dragEpoch_;
          }
        }
      }
      // The drag below needs the stored entry and not the local copy, because a rotary slider
      // writes its angle there for the next move.
      Press& kept = presses_[key] = press;
      frameEvents_.push_back({event, press.owner});
      if (Slider* s = kept.slider.get()) dragSlider(world, *s, pos, kept);
      return press.owner != Owner::None;
    }
    case PointerEvent::Kind::Move: {
      const auto it = presses_.find(key);
      // The event goes to whoever took the press, even when the pointer has since left that
      // target.
      frameEvents_.push_back({event, it != presses_.end() ? it->second.owner : Owner::None});
      if (it != presses_.end())
        if (Slider* s = it->second.slider.get(); s && s->dragEpoch_ == it->second.epoch)
          dragSlider(world, *s, pos, it->second);
      // Only the mouse hovers. The layout is fetched again because the drag above may have dropped
      // it.
      if (event.pointerId == PointerEvent::kMousePointer) updateHover(layout(world), pos);
      return false;
    }
    case PointerEvent::Kind::Release: {
      const auto it = presses_.find(key);
      frameEvents_.push_back({event, it != presses_.end() ? it->second.owner : Owner::None});
      // No press is known, for example because sceneUnloaded() cleared it while the pointer was
      // down.
      if (it == presses_.end()) return false;
      // Copied and erased first, so the code below does not depend on the map entry while
      // listeners run.
      Press press = it->second;
      presses_.erase(it);
      if (Slider* s = press.slider.get(); s && s->dragEpoch_ == press.epoch) {
        // The value follows the pointer to the point of release, and listeners still see
        // isDragged() as true during this last change.
        dragSlider(world, *s, pos, press);
        s->dragCount_ = std::max(0, s->dragCount_ - 1);
      }
      if (Button* b = press.button.get(); b && b->pressEpoch_ == press.epoch) {
        b->pressCount_ = std::max(0, b->pressCount_ - 1);
        // A click needs the release over the same button, still interactable (not hidden meanwhile).
        const Element* e = hit(layout(world), pos);
        // Compares handlers and not the objects hit, so pressing a button's label and releasing on
        // its background is still a click.
        if (e && handlerFor(*e->object).button == b && b->isInteractable()) {
          b->invokeClick();
          layout_.reset();
        }
      }
      return false;
    }
  }
  return false;
}

// Presses the first interactable match in the world's order without a hit test, so a covered
// button is clicked too. Disabled matches are remembered only to tell NotInteractable from
// NotFound.
PointerRouter::ClickResult UiSystem::clickNamed(World& world, std::string_view objectName) {
  bool foundDisabled = false;
  for (GameObject* o : world.objects()) {
    if (o->name() != objectName || !o->activeInHierarchy()) continue;
    Button* b = o->getComponent<Button>();
    if (!b) continue;
    if (!b->isInteractable()) {
      foundDisabled = true;
      continue;
    }
    // Only the press happens now; the listeners run in finishAutomationClicks() at the next input
    // step, and isPressed() is true until then.
    ++b->pressCount_;
    pendingReleases_.emplace_back(refOf(*b), b->pressEpoch_);
    return ClickResult::Clicked;
  }
  return foundDisabled ? ClickResult::NotInteractable : ClickResult::NotFound;
}

// ---------------------------------------------------------------- immediate GUI bookkeeping

std::uint64_t UiSystem::activeControl(int pointerId) const {
  const auto it = activeControls_.find(pointerId);
  return it == activeControls_.end() ? 0 : it->second;
}

void UiSystem::setActiveControl(int pointerId, std::uint64_t control) {
  // Zero erases the entry, so the map holds only pointers that have a control.
  if (control == 0)
    activeControls_.erase(pointerId);
  else
    activeControls_[pointerId] = control;
}

std::uint64_t UiSystem::controlId(std::uint64_t hash) {
  // The n-th control with the same text and rect in a frame gets its own id.
  const int n = controlUses_[hash]++;
  // The first use returns the hash itself and each repeat adds the constant once more; unsigned
  // overflow simply wraps. render() clears the counts, so the same drawing order gives the same
  // ids.
  const std::uint64_t id = hash + 0x9e3779b97f4a7c15ull * static_cast<std::uint64_t>(n);
  // Zero means "no control" in activeControl(), so it is never given out.
  return id == 0 ? 1 : id;
}

// ---------------------------------------------------------------- frame

void UiSystem::render(World& world) {
  layout_.reset();  // scripts moved and toggled things since the input step
  openPass = this;
  guiWorld_ = &world;
  guiRects_.clear();
  controlUses_.clear();
  gui::resetSkin();
  // Headless nobody sees the canvases: the layout waits until a press or a query needs it.
  const RenderSystem* renderer = world.system<RenderSystem>();
  const bool seen = !renderer || renderer->windowed();
  if (seen && draw::frameOpen()) draw(world, layout(world));
}

// Called for its side effect: layout() writes each element's placement into its RectTransform.
void UiSystem::ensureLayout(World& world) {
  (void)layout(world);
}

// The address is kept, so the canvas must be taken out with removeCanvas() before it is destroyed.
void UiSystem::addCanvas(const Canvas& canvas) {
  canvases_.push_back(&canvas);
  layout_.reset();
}

void UiSystem::removeCanvas(const Canvas& canvas) {
  std::erase(canvases_, &canvas);
  layout_.reset();
}

void UiSystem::present(World&) {
  // A pointer released this frame holds no control, also when its control was not drawn again.
  if (!frameEvents_.empty()) {
    // Later events overwrite earlier ones, so a pointer that is released and pressed again within
    // the frame keeps its control.
    std::map<int, bool> released;
    for (const FrameEvent& fe : frameEvents_)
      released[fe.event.pointerId] = fe.event.kind == PointerEvent::Kind::Release;
    for (const auto& [pointer, wasReleased] : released)
      if (wasReleased) activeControls_.erase(pointer);
  }
  // The two lists trade places, so neither gives up its storage.
  lastGuiRects_.swap(guiRects_);
  guiRects_.clear();
  if (openPass == this) openPass = nullptr;
  guiWorld_ = nullptr;
}

// Drops the state that refers to the old scene's widgets and controls. canvases_ is left alone, as
// canvases enter and leave it through addCanvas() and removeCanvas().
void UiSystem::sceneUnloaded(World&) {
  presses_.clear();
  pendingReleases_.clear();
  hovered_.reset();
  activeControls_.clear();
  lastGuiRects_.clear();
  layout_.reset();
}

// ---------------------------------------------------------------- drawing

void UiSystem::draw(World& world, const std::vector<Element>& elements) {
  RenderSystem* renderer = world.system<RenderSystem>();
  const float height = static_cast<float>(screen_.y);
  // Layout has y going up and ImGui has it going down: in a window 720 high, y = 700 becomes 20.
  const auto toIm = [height](glm::vec2 p) { return glm::vec2(p.x, height - p.y); };

  for (const Element& e : elements) {
    GameObject& o = *e.object;
    const glm::mat3& m = e.toScreen;
    const glm::vec4 r = e.rect;
    // True only without rotation, shear or mirroring, when two opposite corners describe the whole
    // shape.
    const bool axisAligned =
        std::abs(m[0][1]) < 1e-5f && std::abs(m[1][0]) < 1e-5f && m[0][0] > 0 && m[1][1] > 0;
    // The order is top left, top right, bottom right, bottom left in the element's own space; the
    // uv array and the c[0], c[2] pairs rely on it.
    const auto corners = [&](const glm::vec4& rr, glm::vec2(&out)[4]) {
      out[0] = toIm(layout::apply(m, {rr.x, rr.y + rr.w}));
      out[1] = toIm(layout::apply(m, {rr.x + rr.z, rr.y + rr.w}));
      out[2] = toIm(layout::apply(m, {rr.x + rr.z, rr.y}));
      out[3] = toIm(layout::apply(m, {rr.x, rr.y}));
    };

    if (const Image* image = o.getComponent<Image>(); image && image->enabled()) {
      glm::vec4 tint = image->color;
      if (const Button* b = o.getComponent<Button>(); b && b->enabled()) tint *= b->currentTint();
      std::uint64_t texture = 0;
      const auto& sprite = image->sprite();
      if (sprite && sprite->texture() && renderer) texture = renderer->guiTexture(sprite->texture());
      if (texture != 0) {
        glm::vec4 area = r;
        const Texture& tex = *sprite->texture();
        const glm::vec4 sr = sprite->rect();
        if (image->preserveAspect && sr.z > 0 && sr.w > 0 && r.z > 0 && r.w > 0) {
          // A 200 x 100 sprite in a 100 x 100 rect gets a fit of 0.5, so it becomes 100 x 50 with
          // 25 units free above and below.
          const float fit = std::min(r.z / sr.z, r.w / sr.w);
          const glm::vec2 size(sr.z * fit, sr.w * fit);
          area = {r.x + (r.z - size.x) * 0.5f, r.y + (r.w - size.y) * 0.5f, size.x, size.y};
        }
        glm::vec2 c[4];
        corners(area, c);
        // Sprite rects count pixels from the picture's bottom; texture rows run from its top.
        const float w = static_cast<float>(std::max(1, tex.width())),
                    h = static_cast<float>(std::max(1, tex.height()));
        // In a texture 256 high, a sprite at y = 0 with height 64 gets v0 = 0.75 and v1 = 1.
        const float u0 = sr.x / w, u1 = (sr.x + sr.z) / w, v0 = 1.0f - (sr.y + sr.w) / h,
                    v1 = 1.0f - sr.y / h;
        const glm::vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        draw::image(texture, c, uv, tint);
      } else if (tint.a > 0.0f) {
        // An Image with zero alpha is not drawn but can still block presses, as isTarget() ignores
        // colour.
        glm::vec2 c[4];
        corners(r, c);
        if (axisAligned && image->cornerRadius > 0.0f)
          draw::rect(c[0], c[2], tint, image->cornerRadius * m[0][0]);
        else
          draw::quad(c, tint);
      }
    }

    if (const Slider* slider = o.getComponent<Slider>(); slider && slider->enabled() && slider->drawn) {
      const bool horizontal = slider->direction == Slider::Direction::LeftToRight ||
                              slider->direction == Slider::Direction::RightToLeft;
      const bool reversed = slider->direction == Slider::Direction::RightToLeft ||
                            slider->direction == Slider::Direction::TopToBottom;
      // Measured from the left or bottom edge: a right-to-left slider at 0.25 has its handle at
      // 0.75 and is filled from there to 1.
      const float t = reversed ? 1.0f - slider->normalizedValue() : slider->normalizedValue();
      const float across = horizontal ? r.w : r.z;
      const float thickness = across * 0.35f;
      // A band along the slider's axis from a0 to a1 (0..1), centred across it.
      const auto band = [&](float a0, float a1) {
        if (horizontal)
          return glm::vec4(r.x + a0 * r.z, r.y + (r.w - thickness) * 0.5f, (a1 - a0) * r.z, thickness);
        return glm::vec4(r.x + (r.z - thickness) * 0.5f, r.y + a0 * r.w, thickness, (a1 - a0) * r.w);
      };
      const auto drawBand = [&](const glm::vec4& b, const glm::vec4& color) {
        glm::vec2 c[4];
        corners(b, c);
        if (axisAligned)
          draw::rect(c[0], c[2], color, thickness * 0.5f * m[1][1]);
        else
          draw::quad(c, color);
      };
      drawBand(band(0.0f, 1.0f), slider->trackColor);
      drawBand(reversed ? band(t, 1.0f) : band(0.0f, t), slider->fillColor);
      const glm::vec2 handleLocal = horizontal ? glm::vec2(r.x + t * r.z, r.y + r.w * 0.5f)
                                               : glm::vec2(r.x + r.z * 0.5f, r.y + t * r.w);
      // The scale across the slider's axis, so the handle keeps its proportion to the track when
      // the two axes are scaled differently.
      const float pixelsPerUnit = glm::length(glm::vec2(m[horizontal ? 1 : 0]));
      draw::circle(toIm(layout::apply(m, handleLocal)), across * 0.5f * pixelsPerUnit, slider->handleColor);
    }

    if (const Label* label = o.getComponent<Label>(); label && label->enabled() && !label->text.empty()) {
      glm::vec2 c[4];
      corners(r, c);
      // Text is not turned, so it is laid out in the upright box around the four corners.
      glm::vec2 lo = c[0], hi = c[0];
      for (const glm::vec2& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
      }
      const float pixels = label->fontSize * glm::length(glm::vec2(m[1]));
      draw::text(lo, hi, label->text, pixels, label->color, label->alignment, label->wrap,
                 label->shadowColor);
    }
  }
}

}  // namespace platform::ui
