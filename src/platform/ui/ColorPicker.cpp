/*
 * Runs a fading colour-picker window as a four-state machine that is stepped once per GUI pass.
 * onGUI advances the fade, claims the window's rect, closes on presses that began outside, and
 * then draws through drawWindow. The working colour and the last applied colour are kept apart:
 * apply copies the first to the second and calls the callback, while cancel and onDisable copy the
 * second back without calling it. open, cancel and closeApplying just set a fading state, and
 * advanceFade completes it.
 */
#include "platform/ui/ColorPicker.hpp"

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/render/RenderSystem.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Draw.hpp"
#include "platform/ui/UiSystem.hpp"

namespace platform::ui {

const char* colorPickerStateName(ColorPicker::State state) {
  switch (state) {
    case ColorPicker::State::Closed:
      return "closed";
    case ColorPicker::State::Opening:
      return "opening";
    case ColorPicker::State::Open:
      return "open";
    case ColorPicker::State::Closing:
      return "closing";
  }
  // Reached only by a value that is not one of the four enumerators; describe writes these names
  // out.
  return "?";
}

void ColorPicker::open() {
  if (state_ == State::Open || state_ == State::Opening) return;
  // Reopening during the fade-out keeps the earlier restore colour, and the fade turns round from
  // the opacity it had reached.
  if (state_ == State::Closed) lastApplied_ = color_;
  state_ = State::Opening;
  // A press remembered from an earlier opening must not let its late release close this one.
  outsidePresses_.clear();
  // With no fade time the step is 1, so the state is already Open when this returns instead of on
  // the next GUI pass.
  if (fadeSeconds <= 0.0f) advanceFade(0.0f);
}

void ColorPicker::cancel() {
  if (state_ == State::Closed || state_ == State::Closing) return;
  color_ = lastApplied_;
  state_ = State::Closing;
  if (fadeSeconds <= 0.0f) advanceFade(0.0f);
}

void ColorPicker::toggle() {
  if (state_ == State::Open || state_ == State::Opening)
    cancel();
  else
    open();
}

// Clamps every channel to 0..1 and calls no callback. While the picker is showing, the restore
// colour stays as it was, so a later cancel drops the colour set here; while closed, both move
// together.
void ColorPicker::setColor(const glm::vec4& color) {
  color_ = glm::clamp(color, glm::vec4(0.0f), glm::vec4(1.0f));
  if (state_ == State::Closed) lastApplied_ = color_;
}

void ColorPicker::apply() {
  // Stored before the callback runs, so a cancel made from inside the callback restores this same
  // colour.
  lastApplied_ = color_;
  if (apply_) World::guarded(*this, "apply", [&] { apply_(color_); });
}

void ColorPicker::closeApplying() {
  apply();
  state_ = State::Closing;
  if (fadeSeconds <= 0.0f) advanceFade(0.0f);
}

void ColorPicker::advanceFade(float seconds) {
  // The step is the share of the fade that has passed: with fadeSeconds 0.2 and a frame of 0.05 s
  // it is 0.25, so a full fade takes four frames. A zero or negative fadeSeconds gives 1, which
  // avoids the division and finishes at once.
  const float step = fadeSeconds > 0.0f ? seconds / fadeSeconds : 1.0f;
  if (state_ == State::Opening) {
    opacity_ = std::min(1.0f, opacity_ + step);
    if (opacity_ >= 1.0f) state_ = State::Open;
  } else if (state_ == State::Closing) {
    opacity_ = std::max(0.0f, opacity_ - step);
    if (opacity_ <= 0.0f) state_ = State::Closed;
  }
}

// Jumps to Closed without a fade, and clears opacity so the next open starts from 0.
void ColorPicker::onDisable() {
  if (state_ == State::Closed) return;
  color_ = lastApplied_;
  state_ = State::Closed;
  opacity_ = 0.0f;
  outsidePresses_.clear();
}

void ColorPicker::onGUI() {
  // The fade runs on real time, so a paused game still opens and closes the picker.
  const State before = state_;
  advanceFade(time().unscaledDeltaTime);
  if (state_ == State::Closed) return;
  UiSystem* ui = UiSystem::guiPass();
  if (!ui) return;

  const float s = ui->scale();
  const float height = static_cast<float>(ui->screenSize().y);
  // Pointer positions have y up while rect has y down, so the bottom edge is flipped: at scale 1
  // on a window 800 high, y 150 with height 420 gives 800 - 570 = 230. z and w hold width and
  // height.
  const glm::vec4 window{rect.x * s, height - (rect.y + rect.height) * s, rect.width * s, rect.height * s};
  ui->addGuiRect(window);

  // A tap beside the open picker closes it on its release, applying the colour.
  if (before == State::Open && state_ == State::Open) {
    const auto inside = [&](glm::vec2 p) {
      return p.x >= window.x && p.x <= window.x + window.z && p.y >= window.y && p.y <= window.y + window.w;
    };
    for (const UiSystem::FrameEvent& fe : ui->frameEvents()) {
      const PointerEvent& e = fe.event;
      if (e.button != 0) continue;
      if (e.kind == PointerEvent::Kind::Press) {
        // Inside presses are stored too, as false, so they overwrite an older entry for the same
        // pointer. A press made during the fade-in is not stored, and its release then closes
        // nothing.
        outsidePresses_[e.pointerId] = !inside(e.position);
      } else if (e.kind == PointerEvent::Kind::Release) {
        const auto it = outsidePresses_.find(e.pointerId);
        const bool closes = it != outsidePresses_.end() && it->second;
        if (it != outsidePresses_.end()) outsidePresses_.erase(it);
        // The state is read again because closeApplying changes it within this loop: two outside
        // releases in one frame apply the colour once.
        if (closes && state_ == State::Open) closeApplying();
      }
    }
  }

  // The picker is an ImGui window: headless it still needs ImGui's frame to take its presses.
  if (auto* renderer = world().system<RenderSystem>()) renderer->ensureGuiFrame();
  if (draw::frameOpen()) drawWindow(*ui);
}

void ColorPicker::drawWindow(UiSystem& ui) {
  const float s = ui.scale();
  ImGui::SetNextWindowPos(ImVec2(rect.x * s, rect.y * s), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(rect.width * s, rect.height * s), ImGuiCond_Always);
  // ImGui hides a window whose alpha is 0, so the floor keeps it submitted on the first frame of a
  // fade.
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, std::max(opacity_, 0.01f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 10.0f * s);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12.0f * s, 12.0f * s));
  // ImGui identifies windows by name, so the object's address keeps two pickers from sharing one
  // window.
  const std::string name = "##colour picker " + std::to_string(reinterpret_cast<std::uintptr_t>(this));
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                                     ImGuiWindowFlags_NoScrollWithMouse;
  if (ImGui::Begin(name.c_str(), nullptr, flags)) {
    ImGui::SetWindowFontScale(s);
    ImGui::BeginDisabled(state_ != State::Open);
    // A finger has to hit the button: ImGui's own frame height is a mouse's size (about 20 px).
    const float buttonHeight =
        std::max({ImGui::GetFrameHeight(), kDoneButtonHeight * s, kMinDoneButtonPixels});
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    // The field is square, beside a hue bar one frame high wide: as large as the room above the button.
    const float bar = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x;
    // With 356 x 396 available, a bar of 24, a button of 56 and spacing of 4, the side is min(332,
    // 336) = 332. The floor of 40 keeps the size positive in a tiny rect.
    const float side = std::max(40.0f, std::min(avail.x - bar, avail.y - buttonHeight - spacing));
    ImGui::SetNextItemWidth(side + bar);
    float c[4] = {color_.r, color_.g, color_.b, color_.a};
    constexpr ImGuiColorEditFlags pickerFlags =
        ImGuiColorEditFlags_NoSidePreview | ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoAlpha |
        ImGuiColorEditFlags_NoLabel | ImGuiColorEditFlags_PickerHueBar | ImGuiColorEditFlags_NoSmallPreview;
    if (ImGui::ColorPicker4("##paint", c, pickerFlags) && state_ == State::Open) {
      // The picker edits no alpha, so any alpha given to setColor becomes 1 at the first drag.
      color_ = {c[0], c[1], c[2], 1.0f};
      apply();
    }
    // The button sits at the bottom of the window whatever room the square field leaves.
    const float bottom = ImGui::GetWindowHeight() - ImGui::GetStyle().WindowPadding.y - buttonHeight;
    // Moves the cursor down only; when the field already reaches past this point, the button
    // follows it instead of overlapping it.
    if (ImGui::GetCursorPosY() < bottom) ImGui::SetCursorPosY(bottom);
    const bool done = ImGui::Button("Done", ImVec2(-1.0f, buttonHeight));
    doneButtonPixels_ = {ImGui::GetItemRectSize().x, ImGui::GetItemRectSize().y};
    // The apply callback run above may have closed the picker already, hence the second look at
    // the state.
    if (done && state_ == State::Open) closeApplying();
    ImGui::EndDisabled();
  }
  // ImGui wants End after every Begin, even one that returned false, and the pop count must match
  // the three pushes above.
  ImGui::End();
  ImGui::PopStyleVar(3);
}

void ColorPicker::describe(nlohmann::json& out) const {
  out["state"] = colorPickerStateName(state_);
  out["color"] = {color_.r, color_.g, color_.b, color_.a};
  out["selectedColor"] = {selectedColor.r, selectedColor.g, selectedColor.b, selectedColor.a};
  out["doneButtonPixels"] = {doneButtonPixels_.x, doneButtonPixels_.y};
}

}  // namespace platform::ui
