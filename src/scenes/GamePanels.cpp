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
#include "uikit/Kit.hpp"

namespace scenes {

namespace {

using namespace platform;
using namespace uikit;
namespace theme = uikit::theme;

// Where the panels' additions go (reference units, see uikit::Place).
namespace layout {
// The completed panel's card at the top, the title, the details and the stars in it; its buttons side
// by side along the bottom, with room at the edges of a phone held upright (720 units across).
constexpr Place kResultCard{{0.5f, 1.0f}, {0.0f, -140.0f}, {680.0f, 236.0f}};
constexpr Place kResultTitle{{0.5f, 1.0f}, {0.0f, -42.0f}, {660.0f, 60.0f}};
constexpr Place kResultDetails{{0.5f, 0.0f}, {0.0f, 32.0f}, {680.0f, 34.0f}};
constexpr Place kResultNext{{0.5f, 0.0f}, {-170.0f, 80.0f}, {310.0f, theme::kBigButtonHeight}};
constexpr Place kResultMenu{{0.5f, 0.0f}, {170.0f, 80.0f}, {310.0f, theme::kBigButtonHeight}};
constexpr float kStarPitch = 84.0f, kStarY = -118.0f;
constexpr glm::vec2 kStarSize{76.0f, 76.0f};
// The crash panel's menu button beside RETRY, SHOW ME above them.
constexpr Place kCrashMenu{{0.5f, 0.5f}, {135.0f, -40.0f}, {250.0f, theme::kBigButtonHeight}};
constexpr Place kShowMe{{0.5f, 0.5f}, {0.0f, 34.0f}, {300.0f, 60.0f}};
constexpr Place kShowMeBanner{{0.5f, 1.0f}, {0.0f, -132.0f}, {760.0f, 40.0f}};
constexpr glm::vec2 kShowMeBacking{720.0f, 42.0f};
constexpr Place kSkipHint{{0.5f, 0.0f}, {0.0f, 300.0f}, {600.0f, 40.0f}};
}  // namespace layout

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

namespace {

void replace(GameObject* o, const Place& place) {
  if (!o) return;
  if (auto* r = o->getComponent<ui::RectTransform>()) r->place(place.anchor, place.position, place.size);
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
  replace(&card, layout::kResultCard);
  replace(childNamed(card, "TextCompleted"), layout::kResultTitle);
  GameObject* details = childNamed(card, "CompletedSubtitle");
  replace(details, layout::kResultDetails);
  replace(&panel.child(1)->gameObject(), layout::kResultNext);
  replace(&panel.child(2)->gameObject(), layout::kResultMenu);

  auto& result = canvas.addComponent<level::LevelResult>();
  result.engine = engine;
  result.car = car.ref();
  result.fullStar = sprites::starFull();
  result.emptyStar = sprites::starEmpty();
  if (details)
    if (auto* l = details->getComponent<ui::Label>()) {
      l->fontSize = theme::kFontBody;
      result.details = refOf(*l);
    }
  for (int i = 0; i < 3; ++i) {
    GameObject& star = rect(
        world, card, "ResultStar" + std::to_string(i + 1),
        {{0.5f, 1.0f}, {static_cast<float>(i - 1) * layout::kStarPitch, layout::kStarY}, layout::kStarSize});
    auto& image = star.addComponent<ui::Image>();
    image.setSprite(sprites::starEmpty());
    image.raycastTarget = false;
    result.stars[static_cast<std::size_t>(i)] = refOf(image);
  }
}

void buildRetryHelpers(World& world, GameObject& canvas, GameObject& crashed,
                       const Ref<level::Engine>& engine) {
  using namespace layout;
  button(world, crashed, "MainMenu", kCrashMenu, "MAIN MENU", theme::kButtonLight, [engine] {
    if (level::Engine* e = engine.get()) e->MainMenu();
  }).setActive(false);
  // The menu button follows the retry button, wherever other placements put it among the children.
  crashed.addComponent<ShowWithSibling>().follower = crashed.transform().childCount() - 1;

  // SHOW ME above the row of buttons; shown by the script once the level was lost twice.
  auto& showMe = canvas.addComponent<level::ShowMe>();
  const Ref<level::ShowMe> showMeRef = refOf(showMe);
  GameObject& showMeButton =
      button(world, crashed, "ButtonShowMe", kShowMe, "SHOW ME", theme::kAccent, [showMeRef] {
        if (level::ShowMe* s = showMeRef.get()) s->ShowMeButton();
      });
  showMeButton.setActive(false);
  auto& banner =
      label(world, canvas, "ShowMeBanner", kShowMeBanner,
            "SHOW ME: WATCH THE DRIVER PARK, THEN IT'S YOUR TURN", theme::kFontButton, theme::kTextAccent);
  backText(banner.gameObject(), kShowMeBacking);
  banner.gameObject().setActive(false);
  showMe.engine = engine;
  showMe.button = showMeButton.ref();
  if (Transform* retry = crashed.transform().findDescendant("ButtonRestartLevel"))
    showMe.retry = retry->gameObject().ref();
  showMe.banner = banner.gameObject().ref();

  auto& hint =
      label(world, canvas, "SkipIntroHint", kSkipHint, "TAP OR PRESS A KEY TO SKIP", theme::kFontButton);
  hint.gameObject().setActive(false);
  auto& skip = canvas.addComponent<level::IntroSkip>();
  skip.engine = engine;
  skip.hint = hint.gameObject().ref();
}

}  // namespace scenes
