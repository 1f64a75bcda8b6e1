#include "scenes/MenuLevels.hpp"

#include <string>

#include "menu/LevelSelect.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Widgets.hpp"
#include "scenes/GamePanels.hpp"
#include "scenes/GameSprites.hpp"
#include "scenes/SceneBuilding.hpp"

namespace scenes {

namespace {

using namespace platform;
using building::rect;
using building::textLabel;

constexpr glm::vec4 kCard{0.07f, 0.10f, 0.16f, 0.96f};
constexpr glm::vec4 kSteel{0.82f, 0.85f, 0.9f, 1.0f};
constexpr glm::vec4 kGreen{0.35f, 0.86f, 0.42f, 1.0f};
constexpr int kColumns = 5;

std::function<void()> selectCall(const Ref<menu::LevelSelect>& select,
                                 std::function<void(menu::LevelSelect&)> f) {
  return [select, f = std::move(f)] {
    if (menu::LevelSelect* s = select.get()) f(*s);
  };
}

}  // namespace

void buildLevelsScreen(World& world, GameObject& canvas, GameObject& panelMain, const Ref<menu::Menu>& menu) {
  auto& select = canvas.addComponent<menu::LevelSelect>();
  const Ref<menu::LevelSelect> ref = refOf(select);
  select.menu = menu;
  select.panelMain = panelMain.ref();
  select.fullStar = sprites::starFull();
  select.emptyStar = sprites::starEmpty();

  panelButton(world, panelMain, "ButtonLevels", {1.0f, 1.0f}, {-530.0f, -56.0f}, {170.0f, 64.0f}, "LEVELS",
              kGreen, selectCall(ref, [](menu::LevelSelect& s) { s.Open(); }), 24.0f);

  GameObject& panel = rect(world, canvas, "panelLevels", {0.5f, 0.5f}, {0.0f, -10.0f}, {700.0f, 620.0f});
  auto& back = panel.addComponent<ui::Image>();
  back.color = kCard;
  back.cornerRadius = 22.0f;
  select.panelLevels = panel.ref();
  textLabel(world, panel, "LevelsTitle", {0.5f, 1.0f}, {0.0f, -40.0f}, {600.0f, 56.0f}, "LEVELS", 40.0f,
            {1.0f, 1.0f, 1.0f, 1.0f});

  for (int i = 0; i < menu::LevelSelect::kPerPage; ++i) {
    const float x = (static_cast<float>(i % kColumns) - 2.0f) * 132.0f;
    const float y = -126.0f - static_cast<float>(i / kColumns) * 106.0f;
    GameObject& tile =
        panelButton(world, panel, "LevelTile" + std::to_string(i), {0.5f, 1.0f}, {x, y}, {120.0f, 94.0f}, "",
                    {0.16f, 0.22f, 0.32f, 1.0f}, selectCall(ref, [i](menu::LevelSelect& s) { s.Choose(i); }));
    menu::LevelSelect::Tile& t = select.tiles[static_cast<std::size_t>(i)];
    t.background = tile.getRef<ui::Image>();
    // The button's own label holds the number, raised above the stars.
    if (Transform* l = tile.transform().findDescendant("LevelTile" + std::to_string(i) + "Label")) {
      l->gameObject().getComponent<ui::RectTransform>()->place({0.5f, 1.0f}, {0.0f, -30.0f}, {120.0f, 44.0f});
      auto* label = l->gameObject().getComponent<ui::Label>();
      label->fontSize = 32.0f;
      t.number = refOf(*label);
    }
    for (int s = 0; s < 3; ++s) {
      GameObject& star = rect(world, tile, "LevelTileStar" + std::to_string(s), {0.5f, 0.0f},
                              {static_cast<float>(s - 1) * 30.0f, 22.0f}, {28.0f, 28.0f});
      auto& image = star.addComponent<ui::Image>();
      image.raycastTarget = false;
      t.stars[static_cast<std::size_t>(s)] = refOf(image);
    }
  }

  panelButton(world, panel, "ButtonLevelsPrevious", {0.5f, 0.0f}, {-250.0f, 48.0f}, {150.0f, 60.0f}, "< PREV",
              kSteel, selectCall(ref, [](menu::LevelSelect& s) { s.PreviousPage(); }), 22.0f);
  auto& page = textLabel(world, panel, "LevelsPage", {0.5f, 0.0f}, {-80.0f, 48.0f}, {170.0f, 60.0f}, "",
                         24.0f, {1.0f, 1.0f, 1.0f, 1.0f});
  select.pageLabel = refOf(page);
  panelButton(world, panel, "ButtonLevelsNext", {0.5f, 0.0f}, {90.0f, 48.0f}, {150.0f, 60.0f}, "NEXT >",
              kSteel, selectCall(ref, [](menu::LevelSelect& s) { s.NextPage(); }), 22.0f);
  panelButton(world, panel, "ButtonLevelsBack", {0.5f, 0.0f}, {255.0f, 48.0f}, {140.0f, 60.0f}, "BACK",
              kGreen, selectCall(ref, [](menu::LevelSelect& s) { s.Close(); }), 22.0f);
  panel.setActive(false);
}

}  // namespace scenes
