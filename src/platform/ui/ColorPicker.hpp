#pragma once
// The colour-picker widget: a colour field with a hue bar in an ImGui window, drawn in the onGUI pass of
// the object it sits on, with a short fade in and out.
//
// States: Closed -> open() -> Opening (fadeSeconds of real time) -> Open -> Closing (fadeSeconds) ->
// Closed. Only while Open does it take input:
//   - dragging across the colour field or the hue bar changes the working colour and calls the apply
//     callback with it, every frame the colour changes;
//   - a pointer release closes it and applies the working colour: the release of a press that began
//     outside its window, or of the "Done" button;
//   - any other way of closing (cancel(), the object being deactivated or the widget disabled) puts
//     back the colour it applied last (or had when opened) and calls nothing.
// A press on its window, while it is not Closed, is consumed: the game's pointer reads do not see it.
// The window's rect is in the immediate GUI's units (Gui.hpp: reference resolution, from the top-left).
#include <functional>
#include <map>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/scene/Component.hpp"
#include "platform/ui/Gui.hpp"

namespace platform::ui {

class ColorPicker : public Behaviour {
 public:
  enum class State { Closed, Opening, Open, Closing };

  static constexpr gui::Rect kDefaultRect{450.0f, 150.0f, 380.0f, 420.0f};
  // The "Done" button's height: in reference units, and never under a fingertip's 44 pixels.
  static constexpr float kDoneButtonHeight = 56.0f;
  static constexpr float kMinDoneButtonPixels = 44.0f;
  gui::Rect rect = kDefaultRect;
  float fadeSeconds = 0.2f;
  // Set by the game's apply step; the widget itself only shows and reports it.
  glm::vec4 selectedColor{1.0f};

  State state() const { return state_; }
  bool isClosed() const { return state_ == State::Closed; }
  // 0 closed .. 1 open, along the fades.
  float opacity() const { return opacity_; }

  void open();
  void cancel();
  void toggle();

  // The working colour, RGBA 0..1.
  const glm::vec4& color() const { return color_; }
  void setColor(const glm::vec4& color);
  const glm::vec4& lastApplied() const { return lastApplied_; }
  void setApplyCallback(std::function<void(const glm::vec4&)> apply) { apply_ = std::move(apply); }

  void onGUI() override;
  void onDisable() override;

  // {"state": "closed" | "opening" | "open" | "closing", "color", "selectedColor",
  //  "doneButtonPixels": [width, height] of the "Done" button as last drawn (0 before)}
  void describe(nlohmann::json& out) const override;

 private:
  void apply();
  void closeApplying();
  void advanceFade(float seconds);
  void drawWindow(class UiSystem& ui);

  State state_ = State::Closed;
  float opacity_ = 0.0f;
  glm::vec4 color_{1.0f, 0.0f, 0.0f, 1.0f};
  glm::vec4 lastApplied_{1.0f, 0.0f, 0.0f, 1.0f};
  std::function<void(const glm::vec4&)> apply_;
  glm::vec2 doneButtonPixels_{0.0f};
  std::map<int, bool> outsidePresses_;  // pointers whose press began outside the window while open
};

const char* colorPickerStateName(ColorPicker::State state);

}  // namespace platform::ui
