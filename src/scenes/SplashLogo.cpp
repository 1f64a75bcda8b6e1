#include "scenes/SplashLogo.hpp"

#include "game/AGameUtils.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Widgets.hpp"
#include "scenes/GameSprites.hpp"
#include "scenes/SceneBuilding.hpp"

namespace scenes {

void addSplashLogo(platform::World& world, platform::GameObject& splash) {
  using namespace platform;
  GameObject& logo =
      building::rect(world, splash, "SplashLogo", {0.5f, 0.5f}, {0.0f, 90.0f}, {200.0f, 200.0f});
  auto& image = logo.addComponent<ui::Image>();
  image.setSprite(sprites::gameLogo());
  image.raycastTarget = false;
  const std::string& name = game::AGameUtils::shared().PRODUCT_NAME;
  auto& title =
      building::textLabel(world, splash, "SplashTitle", {0.5f, 0.5f}, {0.0f, -60.0f}, {900.0f, 80.0f},
                          name.empty() ? "PARKING" : name, 60.0f, {1.0f, 1.0f, 1.0f, 1.0f});
  title.shadowColor = {0.0f, 0.0f, 0.0f, 0.6f};
}

}  // namespace scenes
