#include "app/Systems.hpp"

#include "app/AdPreviewCard.hpp"
#include "autopilot/GameSession.hpp"
#include "level/ShowMe.hpp"
#include "platform/anim/AnimationSystem.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/input/Gamepad.hpp"
#include "platform/input/Input.hpp"
#include "platform/net/WebRequest.hpp"
#include "platform/os/Os.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/Quality.hpp"
#include "platform/render/RenderKinds.hpp"
#include "platform/render/RenderSystem.hpp"
#include "platform/sdk/AdMediationSdk.hpp"
#include "platform/ui/UiKinds.hpp"
#include "platform/ui/UiSystem.hpp"
#include "platform/vehicle/VehicleKinds.hpp"

namespace app {

Services installSystems(platform::World& world, const Options& options,
                        std::optional<platform::AutomationScript> script) {
  platform::registerPhysicsKinds(world);
  platform::registerRenderKinds(world);
  platform::registerAudioKinds(world);
  platform::ui::registerUiKinds(world);
  platform::vehicle::registerVehicleKinds(world);

  platform::os::setHeadless(options.headless);

  // The render system opens the window (or stays headless when it cannot, which the program refuses);
  // input polls SDL only when there is a window to poll.
  platform::RenderOptions renderOptions;
  renderOptions.headless = options.headless;
  renderOptions.logStartFailure = false;  // the program reports it and exits
  renderOptions.window.vsync = false;     // the game paces itself to its target frame rate
  renderOptions.window.title = kProductName;
  renderOptions.window.width = options.windowWidth;
  renderOptions.window.height = options.windowHeight;
  // The player's quality tier, or the render system's own choice from the first frames' cost.
  renderOptions.quality =
      platform::tierFromStored(world.service<platform::Prefs>().getInt(platform::kQualityKey, -1));
  renderOptions.chooseQuality = !renderOptions.quality;
  auto render = std::make_unique<platform::RenderSystem>(renderOptions);
  platform::RenderSystem* rs = render.get();
  auto input = std::make_unique<platform::Input>(platform::Input::Options{.pollSdl = rs->windowed()});
  input->setFullscreenToggle([rs] { rs->window().toggleFullscreen(); });
  if (script) input->setScript(std::move(*script));

  world.addSystem(std::move(input));
  auto gamepads = std::make_unique<platform::Gamepads>();
  if (rs->windowed()) gamepads->enableSdl();
  world.addSystem(std::move(gamepads));
  // Finished requests arrive while input is polled; headless, each in the frame after it was made.
  world.addSystem(std::make_unique<platform::net::WebRequests>(!rs->windowed()));
  world.addSystem(std::make_unique<platform::PhysicsWorld>());
  world.addSystem(std::make_unique<platform::AnimationSystem>());
  world.addSystem(std::move(render));
  world.addSystem(std::make_unique<platform::ui::UiSystem>());  // draws after the 3D view
  world.addSystem(
      std::make_unique<platform::AudioSystem>(platform::AudioOptions{.headless = !rs->windowed()}));
  world.addSystem(std::make_unique<platform::sdk::AdMediationSdk>(
      world, platform::sdk::AdMediationSettings{.preview = options.adsPreview}));
  if (options.adsPreview) installAdPreviewCard(world);
  // SHOW ME's demonstrations are driven by the automatic driver, which shows its path in a window.
  level::setDemonstrationDriver(
      world, [windowed = rs->windowed()](platform::World& w) { autopilot::attachToGame(w, windowed); });
  return Services{rs};
}

}  // namespace app
