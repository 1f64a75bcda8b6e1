#pragma once
// The game's logo on the start-up splash: the sign "SplashLogo" and the name "SplashTitle" (the product
// name of the app settings) above the loading line, over the publisher's splash picture, which fills the
// page behind them (a publisher's own UserSplash picture replaces that background). Main thread, while
// the start-up scene is built.
namespace platform {
class GameObject;
class World;
}  // namespace platform

namespace scenes {

void addSplashLogo(platform::World& world, platform::GameObject& splash);

}  // namespace scenes
