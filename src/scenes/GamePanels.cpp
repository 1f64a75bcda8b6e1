#include "scenes/GamePanels.hpp"

#include <algorithm>

#include "game/Engine.hpp"
#include "game/IntroSkip.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Widgets.hpp"
#include "scenes/SceneBuilding.hpp"

namespace scenes {

namespace {

using namespace platform;
using building::rect;
using building::textLabel;

constexpr glm::vec4 kGreyButton{0.82f, 0.85f, 0.9f, 1.0f};
constexpr glm::vec4 kInk{0.08f, 0.08f, 0.1f, 1.0f};

// Keeps one child of a panel shown exactly when another is: buttons that the outcome chain does not
// know of appear with the ones it reveals.
class ShowWithSibling : public Behaviour {
 public:
  int leader = 1;
  int follower = 2;  // set to the button's index when the panel is built

  void update() override {
    Transform& panel = transform();
    if (panel.childCount() <= std::max(leader, follower)) return;
    const bool shown = panel.child(leader)->gameObject().activeSelf();
    GameObject& f = panel.child(follower)->gameObject();
    if (f.activeSelf() != shown) f.setActive(shown);
  }
};

}  // namespace

GameObject& panelButton(World& world, GameObject& parent, const std::string& name, glm::vec2 position,
                        glm::vec2 size, const std::string& text, const glm::vec4& color,
                        std::function<void()> onClick) {
  GameObject& o = rect(world, parent, name, {0.5f, 0.5f}, position, size);
  auto& image = o.addComponent<ui::Image>();
  image.color = color;
  image.cornerRadius = 12.0f;
  o.addComponent<ui::Button>().addListener(std::move(onClick));
  textLabel(world, o, name + "Label", {0.5f, 0.5f}, {0.0f, 0.0f}, size, text, 26.0f, kInk).shadowColor = {};
  return o;
}

void buildRetryHelpers(World& world, GameObject& canvas, GameObject& crashed,
                       const Ref<game::Engine>& engine) {
  panelButton(world, crashed, "MainMenu", {135.0f, -40.0f}, {250.0f, 70.0f}, "MAIN MENU", kGreyButton,
              [engine] {
                if (game::Engine* e = engine.get()) e->MainMenu();
              })
      .setActive(false);
  // The menu button follows the retry button, wherever other placements put it among the children.
  crashed.addComponent<ShowWithSibling>().follower = crashed.transform().childCount() - 1;

  auto& hint = textLabel(world, canvas, "SkipIntroHint", {0.5f, 0.0f}, {0.0f, 300.0f}, {600.0f, 40.0f},
                         "TAP OR PRESS A KEY TO SKIP", 26.0f, {1.0f, 1.0f, 1.0f, 1.0f});
  hint.gameObject().setActive(false);
  auto& skip = canvas.addComponent<game::IntroSkip>();
  skip.engine = engine;
  skip.hint = hint.gameObject().ref();
}

}  // namespace scenes
