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
#include "scenes/SceneBuilding.hpp"

namespace scenes {
namespace {

using namespace platform;
using namespace building;

constexpr glm::vec4 kPage{1.0f, 1.0f, 1.0f, 1.0f};  // white: a publisher picture shows untinted
constexpr glm::vec4 kInk{0.08f, 0.08f, 0.1f, 1.0f};
constexpr glm::vec4 kSoftInk{0.25f, 0.28f, 0.34f, 1.0f};
constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kGreen{0.35f, 0.86f, 0.42f, 1.0f};
constexpr glm::vec4 kQuiet{0.82f, 0.85f, 0.9f, 1.0f};
constexpr glm::vec4 kNight{0.05f, 0.07f, 0.11f, 1.0f};

ui::Label& label(World& world, GameObject& parent, const std::string& name, glm::vec2 anchor,
                 glm::vec2 position, glm::vec2 size, const std::string& text, float fontSize,
                 const glm::vec4& color) {
  auto& l = rect(world, parent, name, anchor, position, size).addComponent<ui::Label>();
  l.text = text;
  l.fontSize = fontSize;
  l.color = color;
  return l;
}

GameObject& button(World& world, GameObject& parent, const std::string& name, glm::vec2 position,
                   glm::vec2 size, const std::string& text, const glm::vec4& color,
                   std::function<void()> onClick) {
  GameObject& o = rect(world, parent, name, {0.5f, 0.0f}, position, size);
  auto& image = o.addComponent<ui::Image>();
  image.color = color;
  image.cornerRadius = 14.0f;
  o.addComponent<ui::Button>().addListener(std::move(onClick));
  label(world, o, name + "Label", {0.5f, 0.5f}, {0.0f, 0.0f}, size, text, 24.0f, kInk);
  return o;
}

std::function<void()> consentCall(const Ref<ads::AdsConsentFirstController>& c,
                                  void (ads::AdsConsentFirstController::*call)()) {
  return [c, call] {
    if (ads::AdsConsentFirstController* target = c.get()) (target->*call)();
  };
}

// The publisher scripts that live for the whole process: made by the first start-up only.
publisher::Quorvanelocal& startupLoader(World& world) {
  if (GameObject* existing = world.find("Quorvanelocal"))
    if (auto* loader = existing->getComponent<publisher::Quorvanelocal>()) return *loader;
  GameObject& o = world.createObject("Quorvanelocal");
  world.keepAcrossLoads(o);
  return o.addComponent<publisher::Quorvanelocal>();
}

// The start-up analytics: once per process, kept across loads so that a later start-up scene finds them.
void startupAnalytics(World& world) {
  if (world.find("StartupAnalytics")) return;
  GameObject& o = world.createObject("StartupAnalytics");
  world.keepAcrossLoads(o);
  o.addComponent<ads::AnalyticsInit>();
  o.addComponent<ads::StartupAnalytics>();
}

void iconPrefetcher(World& world) {
  if (world.find("LoadAdIcon")) return;
  world.createObject("LoadAdIcon").addComponent<crosspromo::LoadAdIcon>();
}

void buildStartupScene(World& world) {
  GameObject& cameraObject = world.createObject("Main Camera");
  auto& camera = cameraObject.addComponent<Camera>();
  camera.clear = Camera::Clear::SolidColor;
  camera.backgroundColor = kNight;

  world.createObject("GameId").addComponent<ads::GameId>().gameid =
      world.service<Config>().textOr("publisher_game_id", "");
  world.createObject("VelmorantAds").addComponent<ads::VelmorantAds>().userConsent =
      ads::storedAdConsent(world);
  startupAnalytics(world);
  iconPrefetcher(world);
  publisher::Quorvanelocal& loader = startupLoader(world);

  GameObject& controllerObject = world.createObject("ConsentController");
  auto& consent = controllerObject.addComponent<ads::AdsConsentFirstController>();
  auto& privacyText = controllerObject.addComponent<ads::Privacy_PolicyUIText>();
  const Ref<ads::AdsConsentFirstController> c = refOf(consent);

  GameObject& canvas = world.createObject("StartupCanvas");
  canvas.addComponent<ui::Canvas>();

  // The first page: the publisher's picture, or this page's own look when there is none.
  GameObject& untick = fullScreen(world, canvas, "consentad_untickpanel", kPage);
  label(world, untick, "ConsentTitle", {0.5f, 1.0f}, {0.0f, -70.0f}, {1000.0f, 70.0f}, "BEFORE YOU PLAY",
        44.0f, kInk);
  auto& text = label(world, untick, "PrivacyText", {0.5f, 0.5f}, {0.0f, 60.0f}, {1000.0f, 300.0f},
                     "This game shows ads between levels. You can choose whether they may be personalised.",
                     22.0f, kSoftInk);
  privacyText.privacyUI.push_back(refOf(text));
  button(world, untick, "ButtonTick", {-220.0f, 90.0f}, {400.0f, 70.0f}, "[  ]  PERSONALISED ADS", kQuiet,
         consentCall(c, &ads::AdsConsentFirstController::On_tickbutton));
  button(world, untick, "ButtonConsentOk", {240.0f, 90.0f}, {300.0f, 70.0f}, "OK", kGreen,
         consentCall(c, &ads::AdsConsentFirstController::On_consentokbutton));
  untick.setActive(false);

  // The second page, over the first once the box is ticked.
  GameObject& tick = fullScreen(world, canvas, "consenttad_tickpanel", kPage);
  label(world, tick, "ConsentTickedTitle", {0.5f, 1.0f}, {0.0f, -70.0f}, {1000.0f, 70.0f}, "BEFORE YOU PLAY",
        44.0f, kInk);
  label(world, tick, "ConsentTickedText", {0.5f, 0.5f}, {0.0f, 60.0f}, {1000.0f, 300.0f},
        "Ads may be chosen for you. You can change this later.", 22.0f, kSoftInk);
  button(world, tick, "ButtonUntick", {-220.0f, 90.0f}, {400.0f, 70.0f}, "[x]  PERSONALISED ADS", kQuiet,
         consentCall(c, &ads::AdsConsentFirstController::On_Untickbutton));
  button(world, tick, "ButtonConsentOkTicked", {240.0f, 90.0f}, {300.0f, 70.0f}, "OK", kGreen,
         consentCall(c, &ads::AdsConsentFirstController::On_consentokbutton));
  tick.setActive(false);

  GameObject& splash = fullScreen(world, canvas, "UserSplash", kPage);
  auto& line =
      label(world, splash, "LoadingLine", {0.5f, 0.0f}, {0.0f, 60.0f}, {1000.0f, 50.0f}, "", 26.0f, kWhite);
  line.shadowColor = {0.0f, 0.0f, 0.0f, 0.6f};
  loader.loadingLabel = refOf(line);
  addSplashLogo(world, splash);
  splash.setActive(false);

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
