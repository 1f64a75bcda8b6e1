/*
 * Builds the start-up screen and wires the consent pages to the controller that runs them. The
 * scripts that must outlast the scene are looked up by object name first and made only when
 * absent, so loading this scene again does not double them. The controller is made before the
 * pages, because their buttons call it, and it receives the pages at the end. Both pages and the
 * splash are built hidden; from then on the controller holds the references with which to show
 * them.
 */
#include "scenes/StartupScene.hpp"
#include "scenes/SplashLogo.hpp"

#include <functional>
#include <string>

#include "platform/core/Config.hpp"
#include "platform/render/Camera.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Widgets.hpp"
#include "publisher/ads/AdConsent.hpp"
#include "publisher/ads/AdsConsentFirstController.hpp"
#include "publisher/ads/AnalyticsInit.hpp"
#include "publisher/ads/GameId.hpp"
#include "publisher/ads/Privacy_PolicyUIText.hpp"
#include "publisher/ads/StartupAnalytics.hpp"
#include "publisher/ads/VelmorantAds.hpp"
#include "publisher/crosspromo/LoadAdIcon.hpp"
#include "publisher/startup/Quorvanelocal.hpp"
#include "uikit/Kit.hpp"

namespace scenes {
namespace {

using namespace platform;
using namespace uikit;
namespace theme = uikit::theme;

// Where the consent pages' pieces go (reference units, see uikit::Place); both pages share them.
namespace layout {
constexpr Place kTitle{{0.5f, 1.0f}, {0.0f, -70.0f}, {1000.0f, 70.0f}};
constexpr Place kText{{0.5f, 0.5f}, {0.0f, 60.0f}, {1000.0f, 300.0f}};
// The tick box has the same place on both pages, so going from one page to the other looks like
// the mark changing inside one box.
constexpr Place kTick{{0.5f, 0.0f}, {-220.0f, 90.0f}, {400.0f, theme::kBigButtonHeight}};
constexpr Place kOk{{0.5f, 0.0f}, {240.0f, 90.0f}, {300.0f, theme::kBigButtonHeight}};
// The splash's loading line, under the logo.
constexpr Place kLoadingLine{{0.5f, 0.0f}, {0.0f, 60.0f}, {1000.0f, 50.0f}};
}  // namespace layout

// Binds a button to one of the controller's methods. The closure holds a Ref and looks the
// controller up at each press, so a press after the controller has gone does nothing instead of
// calling through a dangling pointer.
std::function<void()> consentCall(const Ref<ads::AdsConsentFirstController>& c,
                                  void (ads::AdsConsentFirstController::*call)()) {
  return [c, call] {
    if (ads::AdsConsentFirstController* target = c.get()) (target->*call)();
  };
}

// The publisher scripts that live for the whole process: made by the first start-up only.
publisher::Quorvanelocal& startupLoader(World& world) {
  // The object's name is the key to the one loader: renaming it in one place only would start a
  // second loader on the next visit. An object of that name without the component does not count,
  // and a new one is made.
  if (GameObject* existing = world.find("Quorvanelocal"))
    if (auto* loader = existing->getComponent<publisher::Quorvanelocal>()) return *loader;
  GameObject& o = world.createObject("Quorvanelocal");
  world.keepAcrossLoads(o);
  return o.addComponent<publisher::Quorvanelocal>();
}

// The start-up analytics: once per process, kept across loads so that a later start-up scene finds them.
void startupAnalytics(World& world) {
  // Finding the object is enough to stop here; its components are not checked, so both must be
  // added where the object is made.
  if (world.find("StartupAnalytics")) return;
  GameObject& o = world.createObject("StartupAnalytics");
  world.keepAcrossLoads(o);
  o.addComponent<ads::AnalyticsInit>();
  o.addComponent<ads::StartupAnalytics>();
}

void iconPrefetcher(World& world) {
  // The same guard by name: while an earlier prefetcher is still in the world, no second one is
  // made.
  if (world.find("LoadAdIcon")) return;
  world.createObject("LoadAdIcon").addComponent<crosspromo::LoadAdIcon>();
}

void buildStartupScene(World& world) {
  GameObject& cameraObject = world.createObject("Main Camera");
  auto& camera = cameraObject.addComponent<Camera>();
  camera.clear = Camera::Clear::SolidColor;
  // This colour is what the player sees while both consent pages and the splash are still hidden.
  camera.backgroundColor = theme::kLoading;

  world.createObject("GameId").addComponent<ads::GameId>().gameid =
      world.service<Config>().textOr("publisher_game_id", "");
  // The ad facade starts with the choice stored earlier, before the controller of this scene has
  // been made.
  world.createObject("VelmorantAds").addComponent<ads::VelmorantAds>().userConsent =
      ads::storedAdConsent(world);
  startupAnalytics(world);
  iconPrefetcher(world);
  publisher::Quorvanelocal& loader = startupLoader(world);

  GameObject& controllerObject = world.createObject("ConsentController");
  auto& consent = controllerObject.addComponent<ads::AdsConsentFirstController>();
  auto& privacyText = controllerObject.addComponent<ads::Privacy_PolicyUIText>();
  // The buttons below share this Ref, so the controller has to exist before the first page is
  // built.
  const Ref<ads::AdsConsentFirstController> c = refOf(consent);

  GameObject& canvas = world.createObject("StartupCanvas");
  canvas.addComponent<ui::Canvas>();

  // The first page: the publisher's picture, or this page's own look when there is none.
  using namespace layout;
  GameObject& untick = fullScreen(world, canvas, "consentad_untickpanel", theme::kPage);
  plainLabel(world, untick, "ConsentTitle", kTitle, "BEFORE YOU PLAY", theme::kFontHero, theme::kInk);
  auto& text =
      plainLabel(world, untick, "PrivacyText", kText,
                 "This game shows ads between levels. You can choose whether they may be personalised.",
                 theme::kFontBody, theme::kInkSoft);
  // The text script gets the label by reference, so the sentence given above is only what stands
  // there until the script writes its own.
  privacyText.privacyUI.push_back(refOf(text));
  button(world, untick, "ButtonTick", kTick, "[  ]  PERSONALISED ADS", theme::kButtonLight,
         consentCall(c, &ads::AdsConsentFirstController::On_tickbutton));
  button(world, untick, "ButtonConsentOk", kOk, "OK", theme::kPrimary,
         consentCall(c, &ads::AdsConsentFirstController::On_consentokbutton));
  untick.setActive(false);

  // The second page, over the first once the box is ticked.
  GameObject& tick = fullScreen(world, canvas, "consenttad_tickpanel", theme::kPage);
  plainLabel(world, tick, "ConsentTickedTitle", kTitle, "BEFORE YOU PLAY", theme::kFontHero, theme::kInk);
  plainLabel(world, tick, "ConsentTickedText", kText, "Ads may be chosen for you. You can change this later.",
             theme::kFontBody, theme::kInkSoft);
  button(world, tick, "ButtonUntick", kTick, "[x]  PERSONALISED ADS", theme::kButtonLight,
         consentCall(c, &ads::AdsConsentFirstController::On_Untickbutton));
  button(world, tick, "ButtonConsentOkTicked", kOk, "OK", theme::kPrimary,
         consentCall(c, &ads::AdsConsentFirstController::On_consentokbutton));
  tick.setActive(false);

  GameObject& splash = fullScreen(world, canvas, "UserSplash", theme::kPage);
  auto& line = label(world, splash, "LoadingLine", kLoadingLine, "", theme::kFontButton);
  // The loader may come from an earlier start, whose label went with its scene, so it is given the
  // new label each time the scene is built.
  loader.loadingLabel = refOf(line);
  addSplashLogo(world, splash);
  splash.setActive(false);

  // The names must match the roles: the page with the empty box goes to the untick field and the
  // one with the marked box to the tick field. Swapped, the box would show the opposite of the
  // choice.
  consent.consentad_untickpanel = untick.ref();
  consent.consenttad_tickpanel = tick.ref();
  consent.UserSplash = splash.ref();
  consent.bannerPlacement = kStartupScene;
}

}  // namespace

void registerStartupScene(World& world) {
  world.registerScene(kStartupScene, kStartupSceneName, buildStartupScene);
}

}  // namespace scenes
