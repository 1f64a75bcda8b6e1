/*
 * Shows the levels page by page and starts the one chosen. Open() picks the page from the stored
 * progress, the paging methods move page_ within its limits, and each of them calls fill() to
 * redraw all tiles. Choose() turns a tile into a level index, checks it against lastPlayable() and
 * hands over to Menu::StartGame(). Progress is read from the store each time, so nothing here
 * needs refreshing when it changes.
 */
#include "menu/LevelSelect.hpp"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "game/LevelStars.hpp"
#include "game/StaticVariables.hpp"
#include "game/StoredKeys.hpp"
#include "menu/Menu.hpp"
#include "platform/core/Log.hpp"
#include "platform/ui/Widgets.hpp"
#include "uikit/Theme.hpp"

namespace menu {

namespace {

namespace theme = uikit::theme;

void setShown(const platform::Ref<platform::GameObject>& o, bool shown) {
  if (platform::GameObject* p = o.get()) p->setActive(shown);
}

}  // namespace

int LevelSelect::lastPlayable() const {
  // Stored progress may be 200 once the last level is won; the clamp turns that into index 199.
  return std::clamp(game::read(world(), game::kCurrentLevel), 0, kLevels - 1);
}

void LevelSelect::Open() {
  // Integer division: level index 57 is on page 2, which shows numbers 41 to 60.
  page_ = lastPlayable() / kPerPage;
  setShown(panelMain, false);
  setShown(panelLevels, true);
  fill();
}

void LevelSelect::Close() {
  setShown(panelLevels, false);
  setShown(panelMain, true);
}

void LevelSelect::NextPage() {
  // 200 levels at 20 a page make the last page index 9; going further stays there.
  page_ = std::min(page_ + 1, kLevels / kPerPage - 1);
  fill();
}

void LevelSelect::PreviousPage() {
  page_ = std::max(page_ - 1, 0);
  fill();
}

void LevelSelect::Choose(int tile) {
  // Page 2, tile 17 is level index 57, shown to the player as 58.
  const int level = page_ * kPerPage + tile;
  if (tile < 0 || tile >= kPerPage || level > lastPlayable()) return;
  game::StaticVariables::currentLevel = level;
  platform::log::info("Level chosen: " + std::to_string(level + 1));
  setShown(panelLevels, false);
  if (Menu* m = menu.get()) m->StartGame();
}

void LevelSelect::fill() {
  const int last = lastPlayable();
  // Unlike last, this may reach 200, which matches no tile: once the game is finished, no level is
  // highlighted as next.
  const int next = std::clamp(game::read(world(), game::kCurrentLevel), 0, kLevels);
  for (int i = 0; i < kPerPage; ++i) {
    const int level = page_ * kPerPage + i;
    const Tile& t = tiles[static_cast<std::size_t>(i)];
    const bool open = level <= last;
    if (platform::ui::Image* b = t.background.get())
      b->color = !open ? theme::kDisabled : level == next ? theme::kTileNext : theme::kTileOpen;
    if (platform::ui::Label* n = t.number.get()) {
      n->text = std::to_string(level + 1);
      n->color = open ? theme::kText : theme::kTextDisabled;
    }
    const int stars = open ? game::readStars(world(), level) : 0;
    shownStars_[static_cast<std::size_t>(i)] = stars;
    for (int s = 0; s < 3; ++s)
      if (platform::ui::Image* img = t.stars[static_cast<std::size_t>(s)].get()) {
        img->setSprite(s < stars ? fullStar : emptyStar);
        // Locked tiles hide their star images instead of showing empty ones.
        img->setEnabled(open);
      }
  }
  if (platform::ui::Label* p = pageLabel.get())
    p->text = std::to_string(page_ * kPerPage + 1) + "-" + std::to_string(page_ * kPerPage + kPerPage);
}

void LevelSelect::describe(nlohmann::json& out) const {
  out["page"] = page_;
  out["lastPlayable"] = lastPlayable();
  out["stars"] = shownStars_;
}

}  // namespace menu
