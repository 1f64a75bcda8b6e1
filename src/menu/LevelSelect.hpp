#pragma once
// The LEVELS screen of the main menu: the 200 levels in pages of kPerPage tiles, each with its number
// and its best stars (game/LevelStars.hpp). Levels up to the stored progress ("currentLevel"; all of
// them once the game is finished) can be played again: choosing one sets StaticVariables::currentLevel
// and starts the game as Play does (Menu::StartGame, with its loading screen and interstitial). Other
// tiles are locked. The stored progress is never lowered by a replay (level::Engine keeps the larger).
// Main thread; references are weak and set by the scene.
#include <array>
#include <memory>

#include "platform/scene/Component.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Handle.hpp"

namespace platform {
class Sprite;
namespace ui {
class Image;
class Label;
}  // namespace ui
}  // namespace platform

namespace menu {

class Menu;

class LevelSelect : public platform::Behaviour {
 public:
  static constexpr int kPerPage = 20;
  static constexpr int kLevels = 200;

  struct Tile {
    platform::Ref<platform::ui::Image> background;
    platform::Ref<platform::ui::Label> number;
    std::array<platform::Ref<platform::ui::Image>, 3> stars;
  };

  platform::Ref<Menu> menu;
  platform::Ref<platform::GameObject> panelLevels;
  platform::Ref<platform::GameObject> panelMain;
  platform::Ref<platform::ui::Label> pageLabel;
  std::array<Tile, kPerPage> tiles;
  std::shared_ptr<const platform::Sprite> fullStar, emptyStar;

  // LEVELS button: shows the page holding the next level to play.
  void Open();
  // BACK button.
  void Close();
  void NextPage();
  void PreviousPage();
  // A tile: plays its level when unlocked; a locked tile does nothing.
  void Choose(int tile);

  // The highest level index that may be played now.
  int lastPlayable() const;
  int page() const { return page_; }
  // {"page", "lastPlayable", "stars": the stars shown on each tile of the page}
  void describe(nlohmann::json& out) const override;

 private:
  void fill();
  int page_ = 0;
  std::array<int, kPerPage> shownStars_{};
};

}  // namespace menu
