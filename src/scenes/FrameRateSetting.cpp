#include "scenes/FrameRateSetting.hpp"

#include "game/StoredKeys.hpp"
#include "overlay/ShowFps.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Widgets.hpp"
#include "scenes/SceneBuilding.hpp"

namespace scenes {
namespace {

using namespace platform;

class FrameRateToggle : public Behaviour {
 public:
  Ref<ui::Label> caption;
  void onEnable() override { show(); }
  void Toggle() {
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
  GameObject& o =
      building::rect(world, panelOptions, "ButtonShowFps", {0.0f, 0.0f}, {80.0f, 40.0f}, {110.0f, 56.0f});
  auto& image = o.addComponent<ui::Image>();
  image.color = {0.22f, 0.26f, 0.34f, 1.0f};
  image.cornerRadius = 14.0f;
  auto& caption = building::plainLabel(world, o, "ButtonShowFpsLabel", {0.5f, 0.5f}, {0.0f, 0.0f},
                                       {110.0f, 56.0f}, "", 18.0f, {0.78f, 0.84f, 0.93f, 1.0f});
  auto& toggle = o.addComponent<FrameRateToggle>();
  toggle.caption = refOf(caption);
  const Ref<FrameRateToggle> ref = refOf(toggle);
  o.addComponent<ui::Button>().addListener([ref] {
    if (FrameRateToggle* t = ref.get()) t->Toggle();
  });
}

void addFrameRateReadout(World& world) {
  GameObject& o = world.createObject("FrameRate");
  o.addComponent<overlay::ShowFps>();
  o.setActive(game::read(world, game::kShowFps) == 1);
}

}  // namespace scenes
