/*
 * Builds the privacy screen as a card over a dimmed background and leaves it hidden.
 * openPrivacyScreen shows it and asks the text getter to read; the getter's result lands in a
 * static string, which PrivacyTextLabel polls each frame and copies into the card. The policy and
 * accept buttons only forward to the PrivacyManager on the screen object, which is also given the
 * acceptance bar and the loading cover.
 */
#include "scenes/PrivacyScreen.hpp"

#include <string>

#include "platform/scene/Transform.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Widgets.hpp"
#include "publisher/ads/PrivacyManager.hpp"
#include "publisher/ads/PrivacyPolicyAd.hpp"
#include "publisher/ads/PrivacyTextGetter.hpp"
#include "uikit/Kit.hpp"

namespace scenes {
namespace {

using namespace platform;
using namespace uikit;
namespace theme = uikit::theme;

// Stands in the card whenever the getter's string is empty, so also while a first read is still
// running.
constexpr const char* kNoText =
    "The privacy text could not be read. The full policy is on the publisher's page.";

// Where the screen's pieces go (reference units, see uikit::Place).
namespace layout {
constexpr Place kCard{{0.5f, 0.5f}, {0.0f, 20.0f}, {820.0f, 560.0f}};
constexpr Place kTitle{{0.5f, 1.0f}, {0.0f, -46.0f}, {760.0f, 56.0f}};
constexpr Place kSplash{{0.0f, 1.0f}, {130.0f, -200.0f}, {200.0f, 200.0f}};
// Measured from the card's left edge, the picture spans 30 to 230 and the text 245 to 765, so
// widening either one soon makes them overlap.
constexpr Place kBody{{0.0f, 1.0f}, {505.0f, -200.0f}, {520.0f, 230.0f}};
constexpr Place kOpenPolicy{{0.5f, 0.0f}, {-150.0f, 160.0f}, {280.0f, theme::kButtonHeight}};
constexpr Place kBack{{0.5f, 0.0f}, {150.0f, 160.0f}, {280.0f, theme::kButtonHeight}};
// The acceptance bar along the card's foot, its text on the left and its button on the right.
constexpr Place kBar{{0.5f, 0.0f}, {0.0f, 60.0f}, {760.0f, 84.0f}};
// In the 760 wide bar the text ends at 480 and the button starts at 520.
constexpr Place kAcceptText{{0.0f, 0.5f}, {250.0f, 0.0f}, {460.0f, 70.0f}};
constexpr Place kAccept{{1.0f, 0.5f}, {-130.0f, 0.0f}, {220.0f, 60.0f}};
constexpr Place kLoadingText = centred({600.0f, 60.0f});
}  // namespace layout

// Shows the text the getter read, once it is there (on Android it arrives with a web request).
class PrivacyTextLabel : public Behaviour {
 public:
  Ref<ui::Label> label;
  // Polling needs no signal from the getter, so it doesn't matter when the text arrives or whether
  // it changes later.
  void update() override {
    ui::Label* l = label.get();
    if (!l) return;
    const std::string& read = ads::PrivacyTextGetter::privacy_Content;
    const std::string& wanted = read.empty() ? fallback_ : read;
    // Assigns only on a change, so the label isn't rewritten every frame.
    if (l->text != wanted) l->text = wanted;
  }

 private:
  // Kept as a std::string so that update can bind a reference to either text; choosing between a
  // string and a char pointer would build a temporary each frame.
  const std::string fallback_ = kNoText;
};

}  // namespace

GameObject& buildPrivacyScreen(World& world, GameObject& canvas) {
  using namespace layout;
  GameObject& screen = fullScreen(world, canvas, "PrivacyScreen", theme::kOverlayDim);
  GameObject& card = uikit::card(world, screen, "PrivacyCard", kCard).gameObject();
  plainLabel(world, card, "PrivacyTitle", kTitle, "PRIVACY", theme::kFontTitle);

  GameObject& splash = rect(world, card, "PrivacySplash", kSplash);
  auto& splashImage = splash.addComponent<ui::Image>();
  splashImage.preserveAspect = true;
  splashImage.setEnabled(false);  // until the picture has loaded
  auto& body = plainLabel(world, card, "PrivacyBody", kBody, kNoText, theme::kFontCaption, theme::kTextSoft,
                          ui::TextAlignment::UpperLeft);
  card.addComponent<PrivacyTextLabel>().label = refOf(body);

  auto& manager = screen.addComponent<ads::PrivacyManager>();
  // Taken before the manager's panels exist; that is fine because the callbacks look at it only
  // when clicked.
  const Ref<ads::PrivacyManager> managerRef = refOf(manager);
  button(
      world, card, "ButtonOpenPolicy", kOpenPolicy, "FULL POLICY", theme::kButtonLight,
      [managerRef] {
        if (ads::PrivacyManager* m = managerRef.get()) m->OpenPrivacy();
      },
      theme::kFontBody);
  const Ref<GameObject> screenRef = screen.ref();
  button(
      world, card, "ButtonPrivacyBack", kBack, "BACK", theme::kButtonLight,
      [screenRef] {
        if (GameObject* s = screenRef.get()) s->setActive(false);
      },
      theme::kFontBody);

  // The acceptance bar, until the policy was accepted once.
  GameObject& bar =
      uikit::card(world, card, "privacypanal", kBar, theme::kPanelBand, theme::kRadiusCard).gameObject();
  plainLabel(world, bar, "PrivacyAcceptText", kAcceptText, "Please accept the privacy policy.",
             theme::kFontBody, theme::kText, ui::TextAlignment::MiddleLeft);
  button(
      world, bar, "ButtonAccept", kAccept, "ACCEPT", theme::kPrimary,
      [managerRef] {
        if (ads::PrivacyManager* m = managerRef.get()) m->Accept();
      },
      theme::kFontBody);
  bar.setActive(false);

  GameObject& loading = fullScreen(world, screen, "PrivacyLoading", theme::kLoading);
  plainLabel(world, loading, "PrivacyLoadingText", kLoadingText, "LOADING...", theme::kFontTitle);
  loading.setActive(false);

  // The manager is made before these two objects, since the buttons need its Ref, so its fields
  // can be filled only here.
  manager.privacypanal = bar.ref();
  manager.loading = loading.ref();
  // Must stay on the screen object itself, because openPrivacyScreen looks the getter up there.
  screen.addComponent<ads::PrivacyTextGetter>().G_loadingsplash = splash.ref();
  screen.addComponent<ads::PrivacyPolicyAd>().sceneIndex = kPrivacyPlacement;
  screen.setActive(false);
  return screen;
}

// Expects the object that buildPrivacyScreen returned; one without a getter is merely activated.
// Each opening asks for the text again, and text from an earlier read stays visible for as long as
// the getter's string holds it.
void openPrivacyScreen(GameObject& screen) {
  screen.setActive(true);
  if (auto* getter = screen.getComponent<ads::PrivacyTextGetter>()) getter->onloadprivacycontent();
}

}  // namespace scenes
