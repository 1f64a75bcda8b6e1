/*
 * Builds the level selection panel and connects it to a LevelSelect script. The script is created
 * first, because the buttons' handlers keep a Ref to it; the builder then fills in its panel,
 * tiles, stars and page label as it makes them. Texts are left empty here and the panel ends up
 * hidden, so what it shows is up to the script once it is opened.
 */
#include "scenes/MenuLevels.hpp"

#include <string>

#include "menu/LevelSelect.hpp"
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

// Where the LEVELS screen's pieces go (reference units, see uikit::Place).
namespace layout {
// The button that opens it, on the menu's top bar.
constexpr Place kOpen{{1.0f, 1.0f}, {-530.0f, -56.0f}, {170.0f, 64.0f}};
constexpr Place kPanel{{0.5f, 0.5f}, {0.0f, -10.0f}, {700.0f, 620.0f}};
constexpr Place kTitle{{0.5f, 1.0f}, {0.0f, -40.0f}, {600.0f, 56.0f}};
// The tiles: rows of kColumns from the panel's top, the number above three stars.
constexpr int kColumns = 5;
constexpr glm::vec2 kTilePitch{132.0f, 106.0f};
constexpr float kFirstRowY = -126.0f;
constexpr glm::vec2 kTileSize{120.0f, 94.0f};
constexpr Place kTileNumber{{0.5f, 1.0f}, {0.0f, -30.0f}, {120.0f, 44.0f}};
constexpr float kTileNumberFont = 32.0f;  // between the title and a button's caption: the tile's one word
constexpr float kStarPitch = 30.0f;
constexpr float kStarY = 22.0f;
constexpr glm::vec2 kStarSize{28.0f, 28.0f};
// The row along the foot: previous, the page, next, back.
constexpr Place kPrevious{{0.5f, 0.0f}, {-250.0f, 48.0f}, {150.0f, 60.0f}};
// Centres and widths make the foot row run from -325 to 325 in the 700 wide panel: previous ends
// at -175, the page spans -165 to 5, next 15 to 165 and back 185 to 325. Widening one piece means
// moving its neighbours.
constexpr Place kPage{{0.5f, 0.0f}, {-80.0f, 48.0f}, {170.0f, 60.0f}};
constexpr Place kNext{{0.5f, 0.0f}, {90.0f, 48.0f}, {150.0f, 60.0f}};
constexpr Place kBack{{0.5f, 0.0f}, {255.0f, 48.0f}, {140.0f, 60.0f}};
}  // namespace layout

// Wraps a call on the script as a click handler; the Ref is resolved at the press, so a press
// after the script is gone is ignored.
std::function<void()> selectCall(const Ref<menu::LevelSelect>& select,
                                 std::function<void(menu::LevelSelect&)> f) {
  return [select, f = std::move(f)] {
    if (menu::LevelSelect* s = select.get()) f(*s);
  };
}

}  // namespace

void buildLevelsScreen(World& world, GameObject& canvas, GameObject& panelMain, const Ref<menu::Menu>& menu) {
  // The script goes on the canvas and not on the panel it opens, which is inactive when the LEVELS
  // button is pressed.
  auto& select = canvas.addComponent<menu::LevelSelect>();
  const Ref<menu::LevelSelect> ref = refOf(select);
  select.menu = menu;
  select.panelMain = panelMain.ref();
  select.fullStar = sprites::starFull();
  select.emptyStar = sprites::starEmpty();

  using namespace layout;
  button(world, panelMain, "ButtonLevels", kOpen, "LEVELS", theme::kPrimary,
         selectCall(ref, [](menu::LevelSelect& s) { s.Open(); }), theme::kFontBody);

  GameObject& panel = card(world, canvas, "panelLevels", layout::kPanel).gameObject();
  select.panelLevels = panel.ref();
  label(world, panel, "LevelsTitle", kTitle, "LEVELS", theme::kFontTitle);

  for (int i = 0; i < menu::LevelSelect::kPerPage; ++i) {
    // Column minus 2 centres five columns on the panel, so the 2 has to change with kColumns. Tile
    // 7 is column 2, row 1, and lands at x = 0, y = -126 - 106 = -232.
    const glm::vec2 at{(static_cast<float>(i % kColumns) - 2.0f) * kTilePitch.x,
                       kFirstRowY - static_cast<float>(i / kColumns) * kTilePitch.y};
    GameObject& tile =
        button(world, panel, "LevelTile" + std::to_string(i), {{0.5f, 1.0f}, at, kTileSize}, "",
               theme::kTileOpen, selectCall(ref, [i](menu::LevelSelect& s) { s.Choose(i); }));
    menu::LevelSelect::Tile& t = select.tiles[static_cast<std::size_t>(i)];
    t.background = tile.getRef<ui::Image>();
    // The button's own label holds the number, raised above the stars.
    ui::Label& number = captionOf(tile);
    number.gameObject().getComponent<ui::RectTransform>()->place(kTileNumber.anchor, kTileNumber.position,
                                                                 kTileNumber.size);
    number.fontSize = kTileNumberFont;
    t.number = refOf(number);
    for (int s = 0; s < 3; ++s) {
      // The three stars stand at x = -30, 0 and 30 from the tile's middle. They take no taps, so
      // that a tap on a star still reaches the tile's button.
      GameObject& star = rect(world, tile, "LevelTileStar" + std::to_string(s),
                              {{0.5f, 0.0f}, {static_cast<float>(s - 1) * kStarPitch, kStarY}, kStarSize});
      auto& image = star.addComponent<ui::Image>();
      image.raycastTarget = false;
      t.stars[static_cast<std::size_t>(s)] = refOf(image);
    }
  }

  button(world, panel, "ButtonLevelsPrevious", kPrevious, "< PREV", theme::kButtonLight,
         selectCall(ref, [](menu::LevelSelect& s) { s.PreviousPage(); }), theme::kFontBody);
  select.pageLabel = refOf(label(world, panel, "LevelsPage", kPage, "", theme::kFontBody));
  button(world, panel, "ButtonLevelsNext", kNext, "NEXT >", theme::kButtonLight,
         selectCall(ref, [](menu::LevelSelect& s) { s.NextPage(); }), theme::kFontBody);
  button(world, panel, "ButtonLevelsBack", kBack, "BACK", theme::kPrimary,
         selectCall(ref, [](menu::LevelSelect& s) { s.Close(); }), theme::kFontBody);
  panel.setActive(false);
}

}  // namespace scenes
