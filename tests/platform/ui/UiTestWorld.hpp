#pragma once
// A headless world with the input and UI systems, and helpers that build canvas trees in window pixels
// (the window is 1280 x 720, so one reference unit is one pixel).
#include <memory>
#include <string>

#include "platform/input/Input.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/UiSystem.hpp"
#include "platform/ui/Widgets.hpp"

namespace uitest {

inline constexpr float kFrame = 1.0f / 60.0f;

struct UiWorld {
  platform::World world;
  platform::Input* input = nullptr;
  platform::ui::UiSystem* ui = nullptr;

  // `between` systems go after input and before the UI (a stand-in for the renderer's ImGui frame).
  explicit UiWorld(std::unique_ptr<platform::WorldSystem> between = nullptr) {
    auto in = std::make_unique<platform::Input>();
    input = in.get();
    world.addSystem(std::move(in));
    if (between) world.addSystem(std::move(between));
    auto system = std::make_unique<platform::ui::UiSystem>();
    ui = system.get();
    world.addSystem(std::move(system));
  }

  void frame(int count = 1) {
    for (int i = 0; i < count; ++i) world.frame(kFrame);
  }

  platform::GameObject& canvas(const std::string& name = "Canvas", int sortingOrder = 0) {
    auto& o = world.createObject(name);
    o.addComponent<platform::ui::Canvas>().sortingOrder = sortingOrder;
    return o;
  }

  // An object whose rect is centred on `center` with `size`, placed from its parent's bottom-left.
  platform::GameObject& rect(platform::GameObject& parent, const std::string& name, glm::vec2 center,
                             glm::vec2 size) {
    auto& o = world.createObject(name, &parent.transform());
    auto& r = o.addComponent<platform::ui::RectTransform>();
    r.place({0.0f, 0.0f}, center, size);
    return o;
  }

  // A button with an image, counting its clicks.
  platform::ui::Button& button(platform::GameObject& parent, const std::string& name, glm::vec2 center,
                               glm::vec2 size, int* clicks) {
    auto& o = rect(parent, name, center, size);
    o.addComponent<platform::ui::Image>();
    auto& b = o.addComponent<platform::ui::Button>();
    if (clicks) b.addListener([clicks] { ++*clicks; });
    return b;
  }

  void press(glm::vec2 at) { input->queuePointerButton(0, true, at); }
  void release(glm::vec2 at) { input->queuePointerButton(0, false, at); }
  void move(glm::vec2 to) { input->queuePointerMove(to); }
  // Press in one frame, release in the next.
  void click(glm::vec2 at) {
    press(at);
    frame();
    release(at);
    frame();
  }
};

}  // namespace uitest
