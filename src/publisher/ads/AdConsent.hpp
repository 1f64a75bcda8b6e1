#pragma once
// The player's ad consent, wherever it is given or withdrawn: stored under "ConsentAd" (1 given, 0 not)
// and handed to the ad SDK, which the scene's facade initialises again with the new flag (the SDK's
// "init" record carries it). "ConsentAnswered" is 1 once the consent screen's OK was pressed, ticked or
// not, so that a player who said no is not asked again at every start; a withdrawal clears it, and the
// next start asks again. Main thread only.
#include "platform/scene/Component.hpp"
#include "platform/scene/Handle.hpp"

namespace platform {
class World;
namespace ui {
class Label;
}
}  // namespace platform

namespace ads {

// The stored "ConsentAd" is 1.
bool storedAdConsent(platform::World& world);
// The consent screen's OK: consent when the box was ticked, none otherwise; the question is answered.
void answerAdConsent(platform::World& world, bool ticked);
// Consent given (again): "ConsentAd" 1.
void giveAdConsent(platform::World& world);
// Consent withdrawn: "ConsentAd" 0, and the consent screen asks again at the next start.
void withdrawAdConsent(platform::World& world);

// The menu's consent control: its label shows the current choice, and Toggle withdraws a given consent
// (as the consent screen's On_withdraw) or gives it again (as On_consentokMainbutton).
class AdConsentControl : public platform::Behaviour {
 public:
  platform::Ref<platform::ui::Label> label;  // set in the scene

  void onEnable() override;
  void Toggle();

 private:
  void showChoice();
};

}  // namespace ads
