#include "platform/ui/Gui.hpp"

#include <functional>
#include <string>

#include "platform/core/Log.hpp"
#include "platform/input/Input.hpp"
#include "platform/ui/Draw.hpp"
#include "platform/ui/UiSystem.hpp"

namespace platform::ui::gui {
namespace {

Skin current;
bool customSkin = false;  // `current` may differ from a default Skin (setSkin ran since the last reset)

UiSystem* pass(const char* what) {
  UiSystem* ui = UiSystem::guiPass();
  static bool reported = false;
  if (!ui && !reported) {
    reported = true;
    log::error(std::string("gui::") + what + " called outside an onGUI pass");
  }
  return ui;
}

// The rect in window pixels, y up: x, y of the bottom-left corner, width, height.
glm::vec4 pixelRect(const UiSystem& ui, const Rect& r) {
  const float s = ui.scale();
  const float height = static_cast<float>(ui.screenSize().y);
  return {r.x * s, height - (r.y + r.height) * s, r.width * s, r.height * s};
}

bool inside(const glm::vec4& r, glm::vec2 p) {
  return p.x >= r.x && p.x <= r.x + r.z && p.y >= r.y && p.y <= r.y + r.w;
}

std::uint64_t hashOf(const Rect& r, std::string_view text) {
  std::uint64_t h = std::hash<std::string_view>{}(text);
  for (const float f : {r.x, r.y, r.width, r.height}) h = h * 1099511628211ull ^ std::hash<float>{}(f);
  return h;
}

}  // namespace

void setSkin(const Skin& skin) {
  current = skin;
  customSkin = true;
}
void resetSkin() {
  // Most frames no script set a skin of its own: the default stays as it is.
  if (!customSkin) return;
  current = Skin{};
  customSkin = false;
}
const Skin& skin() {
  return current;
}

bool button(const Rect& rect, std::string_view text) {
  UiSystem* ui = pass("button");
  if (!ui) return false;
  const glm::vec4 px = pixelRect(*ui, rect);
  ui->addGuiRect(px);
  const std::uint64_t id = ui->controlId(hashOf(rect, text));

  bool clicked = false;
  for (const UiSystem::FrameEvent& fe : ui->frameEvents()) {
    const PointerEvent& e = fe.event;
    if (e.button != 0) continue;
    if (e.kind == PointerEvent::Kind::Press) {
      // A press the retained UI took is not ours; one that went to the game lands here on the first
      // frame the button is shown, before it takes presses.
      if (fe.owner != UiSystem::Owner::Retained && inside(px, e.position))
        ui->setActiveControl(e.pointerId, id);
    } else if (e.kind == PointerEvent::Kind::Release && ui->activeControl(e.pointerId) == id) {
      clicked = clicked || inside(px, e.position);
      ui->setActiveControl(e.pointerId, 0);
    }
  }

  if (draw::frameOpen()) {
    const Skin& sk = current;
    const float s = ui->scale();
    const float height = static_cast<float>(ui->screenSize().y);
    const glm::vec2 lo(px.x, height - (px.y + px.w)), hi(px.x + px.z, height - px.y);
    bool active = false;
    for (const Touch& t : Input::of(*ui->guiWorld()).rawTouches())
      active = active || ui->activeControl(t.fingerId) == id;
    active = active || ui->activeControl(PointerEvent::kMousePointer) == id;
    const bool hover = inside(px, Input::of(*ui->guiWorld()).mousePosition());
    draw::rect(lo, hi, active ? sk.activeColor : hover ? sk.hoverColor : sk.buttonColor, sk.rounding * s);
    draw::text(lo, hi, text, sk.fontSize * s, sk.textColor, TextAlignment::MiddleCenter, false);
  }
  return clicked;
}

void label(const Rect& rect, std::string_view text, TextAlignment alignment) {
  UiSystem* ui = pass("label");
  if (!ui || !draw::frameOpen()) return;
  const glm::vec4 px = pixelRect(*ui, rect);
  const float height = static_cast<float>(ui->screenSize().y);
  const glm::vec2 lo(px.x, height - (px.y + px.w)), hi(px.x + px.z, height - px.y);
  draw::text(lo, hi, text, current.fontSize * ui->scale(), current.textColor, alignment, true);
}

}  // namespace platform::ui::gui
