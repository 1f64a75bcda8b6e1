#include "scenes/GamePanels.hpp"

#include <algorithm>

#include "level/Engine.hpp"
#include "level/IntroSkip.hpp"
#include "level/LevelResult.hpp"
#include "level/ShowMe.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Widgets.hpp"
#include "scenes/GameSprites.hpp"
#include "scenes/SceneBuilding.hpp"

namespace scenes {

namespace {

using namespace platform;
using building::rect;
using building::textLabel;

constexpr glm::vec4 kGreyButton{0.82f, 0.85f, 0.9f, 1.0f};
constexpr glm::vec4 kInk{0.08f, 0.08f, 0.1f, 1.0f};
constexpr glm::vec4 kAmberButton{0.98f, 0.66f, 0.16f, 1.0f};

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

GameObject& panelButton(World& world, GameObject& parent, const std::string& name, glm::vec2 anchor,
                        glm::vec2 position, glm::vec2 size, const std::string& text, const glm::vec4& color,
                        std::function<void()> onClick, float fontSize) {
  GameObject& o = rect(world, parent, name, anchor, position, size);
  auto& image = o.addComponent<ui::Image>();
  image.color = color;
  image.cornerRadius = 12.0f;
  o.addComponent<ui::Button>().addListener(std::move(onClick));
  const bool dark = color.r + color.g + color.b < 1.2f;
  textLabel(world, o, name + "Label", {0.5f, 0.5f}, {0.0f, 0.0f}, size, text, fontSize,
            dark ? glm::vec4(1.0f) : kInk)
      .shadowColor = {};
  return o;
}

namespace {

void replace(GameObject* o, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  if (!o) return;
  if (auto* r = o->getComponent<ui::RectTransform>()) r->place(anchor, position, size);
}

GameObject* childNamed(GameObject& parent, std::string_view name) {
  Transform* t = parent.transform().findDescendant(name);
  return t ? &t->gameObject() : nullptr;
}

}  // namespace

void buildResultPanel(World& world, GameObject& canvas, GameObject& completed, GameObject& car,
                      const Ref<level::Engine>& engine) {
  if (auto* dim = completed.getComponent<ui::Image>()) dim->color.a = 0.0f;
  Transform& panel = completed.transform();
  if (panel.childCount() < 3) return;
  GameObject& card = panel.child(0)->gameObject();
  replace(&card, {0.5f, 1.0f}, {0.0f, -140.0f}, {680.0f, 236.0f});
  replace(childNamed(card, "TextCompleted"), {0.5f, 1.0f}, {0.0f, -42.0f}, {660.0f, 60.0f});
  GameObject* details = childNamed(card, "CompletedSubtitle");
  replace(details, {0.5f, 0.0f}, {0.0f, 32.0f}, {680.0f, 34.0f});
  // Side by side, with room at the edges of a phone held upright (720 units across).
  replace(&panel.child(1)->gameObject(), {0.5f, 0.0f}, {-170.0f, 80.0f}, {310.0f, 70.0f});
  replace(&panel.child(2)->gameObject(), {0.5f, 0.0f}, {170.0f, 80.0f}, {310.0f, 70.0f});

  auto& result = canvas.addComponent<level::LevelResult>();
  result.engine = engine;
  result.car = car.ref();
  result.fullStar = sprites::starFull();
  result.emptyStar = sprites::starEmpty();
  if (details)
    if (auto* l = details->getComponent<ui::Label>()) {
      l->fontSize = 22.0f;
      result.details = refOf(*l);
    }
  for (int i = 0; i < 3; ++i) {
    GameObject& star = rect(world, card, "ResultStar" + std::to_string(i + 1), {0.5f, 1.0f},
                            {static_cast<float>(i - 1) * 84.0f, -118.0f}, {76.0f, 76.0f});
    auto& image = star.addComponent<ui::Image>();
    image.setSprite(sprites::starEmpty());
    image.raycastTarget = false;
    result.stars[static_cast<std::size_t>(i)] = refOf(image);
  }
}

void buildRetryHelpers(World& world, GameObject& canvas, GameObject& crashed,
                       const Ref<level::Engine>& engine) {
  panelButton(world, crashed, "MainMenu", {0.5f, 0.5f}, {135.0f, -40.0f}, {250.0f, 70.0f}, "MAIN MENU",
              kGreyButton,
              [engine] {
                if (level::Engine* e = engine.get()) e->MainMenu();
              })
      .setActive(false);
  // The menu button follows the retry button, wherever other placements put it among the children.
  crashed.addComponent<ShowWithSibling>().follower = crashed.transform().childCount() - 1;

  // SHOW ME above the row of buttons; shown by the script once the level was lost twice.
  auto& showMe = canvas.addComponent<level::ShowMe>();
  const Ref<level::ShowMe> showMeRef = refOf(showMe);
  GameObject& showMeButton = panelButton(world, crashed, "ButtonShowMe", {0.5f, 0.5f}, {0.0f, 34.0f},
                                         {300.0f, 60.0f}, "SHOW ME", kAmberButton, [showMeRef] {
                                           if (level::ShowMe* s = showMeRef.get()) s->ShowMeButton();
                                         });
  showMeButton.setActive(false);
  auto& banner =
      textLabel(world, canvas, "ShowMeBanner", {0.5f, 1.0f}, {0.0f, -132.0f}, {760.0f, 40.0f},
                "SHOW ME: WATCH THE DRIVER PARK, THEN IT'S YOUR TURN", 26.0f, {1.0f, 0.85f, 0.4f, 1.0f});
  building::backText(banner.gameObject(), {720.0f, 42.0f});
  banner.gameObject().setActive(false);
  showMe.engine = engine;
  showMe.button = showMeButton.ref();
  if (Transform* retry = crashed.transform().findDescendant("ButtonRestartLevel"))
    showMe.retry = retry->gameObject().ref();
  showMe.banner = banner.gameObject().ref();

  auto& hint = textLabel(world, canvas, "SkipIntroHint", {0.5f, 0.0f}, {0.0f, 300.0f}, {600.0f, 40.0f},
                         "TAP OR PRESS A KEY TO SKIP", 26.0f, {1.0f, 1.0f, 1.0f, 1.0f});
  hint.gameObject().setActive(false);
  auto& skip = canvas.addComponent<level::IntroSkip>();
  skip.engine = engine;
  skip.hint = hint.gameObject().ref();
}

}  // namespace scenes
