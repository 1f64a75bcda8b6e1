#include "scenes/PrivacyScreen.hpp"

#include <string>

#include "platform/scene/Transform.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Widgets.hpp"
#include "publisher/ads/PrivacyManager.hpp"
#include "publisher/ads/PrivacyPolicyAd.hpp"
#include "publisher/ads/PrivacyTextGetter.hpp"
#include "scenes/SceneBuilding.hpp"

namespace scenes {
namespace {

using namespace platform;
using building::fullScreen;
using building::rect;

constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kSoftText{0.78f, 0.84f, 0.93f, 1.0f};
constexpr glm::vec4 kCard{0.07f, 0.10f, 0.16f, 0.96f};
constexpr glm::vec4 kGreen{0.35f, 0.86f, 0.42f, 1.0f};
constexpr glm::vec4 kSteel{0.82f, 0.85f, 0.9f, 1.0f};
constexpr const char* kNoText =
    "The privacy text could not be read. The full policy is on the publisher's page.";

ui::Label& text(World& world, GameObject& parent, const std::string& name, glm::vec2 anchor,
                glm::vec2 position, glm::vec2 size, const std::string& content, float fontSize,
                const glm::vec4& color, ui::TextAlignment alignment = ui::TextAlignment::MiddleCenter) {
  auto& l = building::plainLabel(world, parent, name, anchor, position, size, content, fontSize, color);
  l.alignment = alignment;
  return l;
}

constexpr auto button = building::captionButton;

// Shows the text the getter read, once it is there (on Android it arrives with a web request).
class PrivacyTextLabel : public Behaviour {
 public:
  Ref<ui::Label> label;
  void update() override {
    ui::Label* l = label.get();
    if (!l) return;
    const std::string& read = ads::PrivacyTextGetter::privacy_Content;
    const std::string& wanted = read.empty() ? fallback_ : read;
    if (l->text != wanted) l->text = wanted;
  }

 private:
  const std::string fallback_ = kNoText;
};

}  // namespace

GameObject& buildPrivacyScreen(World& world, GameObject& canvas) {
  GameObject& screen = fullScreen(world, canvas, "PrivacyScreen", {0.02f, 0.03f, 0.06f, 0.7f});
  GameObject& card = rect(world, screen, "PrivacyCard", {0.5f, 0.5f}, {0.0f, 20.0f}, {820.0f, 560.0f});
  auto& cardImage = card.addComponent<ui::Image>();
  cardImage.color = kCard;
  cardImage.cornerRadius = 22.0f;
  text(world, card, "PrivacyTitle", {0.5f, 1.0f}, {0.0f, -46.0f}, {760.0f, 56.0f}, "PRIVACY", 38.0f, kWhite);

  GameObject& splash = rect(world, card, "PrivacySplash", {0.0f, 1.0f}, {130.0f, -200.0f}, {200.0f, 200.0f});
  auto& splashImage = splash.addComponent<ui::Image>();
  splashImage.preserveAspect = true;
  splashImage.setEnabled(false);  // until the picture has loaded
  auto& body = text(world, card, "PrivacyBody", {0.0f, 1.0f}, {505.0f, -200.0f}, {520.0f, 230.0f}, kNoText,
                    20.0f, kSoftText, ui::TextAlignment::UpperLeft);
  card.addComponent<PrivacyTextLabel>().label = refOf(body);

  auto& manager = screen.addComponent<ads::PrivacyManager>();
  const Ref<ads::PrivacyManager> managerRef = refOf(manager);
  button(world, card, "ButtonOpenPolicy", {0.5f, 0.0f}, {-150.0f, 160.0f}, {280.0f, 56.0f}, "FULL POLICY",
         kSteel, [managerRef] {
           if (ads::PrivacyManager* m = managerRef.get()) m->OpenPrivacy();
         });
  const Ref<GameObject> screenRef = screen.ref();
  button(world, card, "ButtonPrivacyBack", {0.5f, 0.0f}, {150.0f, 160.0f}, {280.0f, 56.0f}, "BACK", kSteel,
         [screenRef] {
           if (GameObject* s = screenRef.get()) s->setActive(false);
         });

  // The acceptance bar, until the policy was accepted once.
  GameObject& bar = rect(world, card, "privacypanal", {0.5f, 0.0f}, {0.0f, 60.0f}, {760.0f, 84.0f});
  auto& barImage = bar.addComponent<ui::Image>();
  barImage.color = {0.12f, 0.16f, 0.24f, 1.0f};
  barImage.cornerRadius = 16.0f;
  text(world, bar, "PrivacyAcceptText", {0.0f, 0.5f}, {250.0f, 0.0f}, {460.0f, 70.0f},
       "Please accept the privacy policy.", 22.0f, kWhite, ui::TextAlignment::MiddleLeft);
  button(world, bar, "ButtonAccept", {1.0f, 0.5f}, {-130.0f, 0.0f}, {220.0f, 60.0f}, "ACCEPT", kGreen,
         [managerRef] {
           if (ads::PrivacyManager* m = managerRef.get()) m->Accept();
         });
  bar.setActive(false);

  GameObject& loading = fullScreen(world, screen, "PrivacyLoading", {0.05f, 0.07f, 0.11f, 1.0f});
  text(world, loading, "PrivacyLoadingText", {0.5f, 0.5f}, {0.0f, 0.0f}, {600.0f, 60.0f}, "LOADING...", 40.0f,
       kWhite);
  loading.setActive(false);

  manager.privacypanal = bar.ref();
  manager.loading = loading.ref();
  screen.addComponent<ads::PrivacyTextGetter>().G_loadingsplash = splash.ref();
  screen.addComponent<ads::PrivacyPolicyAd>().sceneIndex = kPrivacyPlacement;
  screen.setActive(false);
  return screen;
}

void openPrivacyScreen(GameObject& screen) {
  screen.setActive(true);
  if (auto* getter = screen.getComponent<ads::PrivacyTextGetter>()) getter->onloadprivacycontent();
}

}  // namespace scenes
