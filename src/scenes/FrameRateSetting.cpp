/*
 * Keeps the frame-rate readout tied to one stored on/off value. The options button flips that
 * value and takes its caption from the store, while addFrameRateReadout reads it once as a scene
 * is built, so a press does not change a readout that already exists.
 */
#include "scenes/FrameRateSetting.hpp"

#include "game/StoredKeys.hpp"
#include "overlay/ShowFps.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Widgets.hpp"
#include "uikit/Kit.hpp"

namespace scenes {
namespace {

using namespace platform;

// Where the toggle goes: the lower left of CAR & CONTROLS, beside its DONE button.
constexpr uikit::Place kToggle{{0.0f, 0.0f}, {80.0f, 40.0f}, {110.0f, uikit::theme::kButtonHeight}};

class FrameRateToggle : public Behaviour {
 public:
  Ref<ui::Label> caption;
  // Reads the store on each enable, so a change made while the button was disabled shows.
  void onEnable() override { show(); }
  void Toggle() {
    // Any value other than 1 counts as off, so a press then stores 1.
    game::write(world(), game::kShowFps, game::read(world(), game::kShowFps) == 1 ? 0 : 1);
    show();
  }

 private:
  void show() {
    if (ui::Label* l = caption.get())
      l->text = game::read(world(), game::kShowFps) == 1 ? "FPS ON" : "FPS OFF";
  }
};

}  // namespace

void addFrameRateToggle(World& world, GameObject& panelOptions) {
  GameObject& o = uikit::button(world, panelOptions, "ButtonShowFps", kToggle, "", uikit::theme::kButtonDark,
                                {}, uikit::theme::kFontCaption);
  auto& toggle = o.addComponent<FrameRateToggle>();
  toggle.caption = refOf(uikit::captionOf(o));
  const Ref<FrameRateToggle> ref = refOf(toggle);
  o.getComponent<ui::Button>()->addListener([ref] {
    if (FrameRateToggle* t = ref.get()) t->Toggle();
  });
}

void addFrameRateReadout(World& world) {
  GameObject& o = world.createObject("FrameRate");
  o.addComponent<overlay::ShowFps>();
  o.setActive(game::read(world, game::kShowFps) == 1);
}

}  // namespace scenes
