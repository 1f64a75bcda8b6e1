#pragma once
// The consent screens of the start-up scene. Until the player has answered (see AdConsent.hpp) the first
// consent page (the publisher's <game id>ConsentS1.jpg) shows; the tick button shows the second page
// (<game id>ConsentS2.jpg) over it and untick hides it again; OK stores "ConsentAd" = 1 on the ticked
// page and 0 on the first one, gives the ad SDK that consent, and starts the wait for the main menu.
// Once answered, later starts go straight to that wait; a withdrawal (On_withdraw) asks again. The wait shows
// the splash (<game id>UserSplash.jpg), hides both pages, asks the ad facade for the smart banner
// (which hides it), and loads the main menu (build index 1) 6 s of scaled time later.
//
// A first page whose picture cannot be loaded is still shown, in its laid-out look: the player must be
// able to give consent, or the game would never get past this scene.
//
// Fields are set in the scene; the picture locations are kept in imagePath1 / imagePath2 as they are
// requested. Main thread only.
#include <string>

#include "platform/scene/Component.hpp"
#include "platform/scene/Handle.hpp"

namespace ads {

class AdsConsentFirstController : public platform::Behaviour {
 public:
  static constexpr float kSplashSeconds = 6.0f;
  static constexpr int kMainMenuScene = 1;

  platform::Ref<platform::GameObject> consentad_untickpanel;  // first page (consent not ticked)
  platform::Ref<platform::GameObject> consenttad_tickpanel;   // second page (consent ticked)
  platform::Ref<platform::GameObject> UserSplash;
  std::string imagePath1;
  std::string imagePath2;
  // Placement handed to the facade's smart-banner request.
  int bannerPlacement = 0;

  void start() override;

  void On_tickbutton();
  void On_Untickbutton();
  void On_consentokbutton();
  void On_withdraw();
  void On_consentokMainbutton();

  const platform::OperationTable& operations() const override;

 private:
  platform::Routine WaitForMainMenu();
  void startWaitForMainMenu();
  // The shipped-asset address of a publisher file (empty when its name was refused).
  std::string location(const char* fileName) const;
  bool waiting_ = false;
};

}  // namespace ads
