/*
 * Puts the game's sign and name on a splash page that the caller has already made, as two children
 * of that page.
 */
#include "scenes/SplashLogo.hpp"

#include "game/AGameUtils.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Widgets.hpp"
#include "scenes/GameSprites.hpp"
#include "uikit/Kit.hpp"

namespace scenes {

namespace {
// Where the logo and the game's name go on the splash (reference units, see uikit::Place).
constexpr uikit::Place kLogo{{0.5f, 0.5f}, {0.0f, 90.0f}, {200.0f, 200.0f}};
constexpr uikit::Place kTitle{{0.5f, 0.5f}, {0.0f, -60.0f}, {900.0f, 80.0f}};
}  // namespace

void addSplashLogo(platform::World& world, platform::GameObject& splash) {
  using namespace platform;
  GameObject& logo = uikit::rect(world, splash, "SplashLogo", kLogo);
  auto& image = logo.addComponent<ui::Image>();
  image.setSprite(sprites::gameLogo());
  // The logo is only a picture: it must not take touches meant for what lies behind it.
  image.raycastTarget = false;
  // The name comes from the shared app settings; when it is empty the title reads "PARKING", so
  // the splash is not left without a name.
  const std::string& name = game::AGameUtils::shared().PRODUCT_NAME;
  uikit::label(world, splash, "SplashTitle", kTitle, name.empty() ? "PARKING" : name,
               uikit::theme::kFontDisplay);
}

}  // namespace scenes
