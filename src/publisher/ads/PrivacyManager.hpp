#pragma once
// The simple privacy screen: shows `privacypanal` until the player accepted once ("PrivacyAccepted" =
// 1). Accept stores that, sends the privacy analytics event, shows `loading` and loads the main menu
// 0.5 s later (the timed call "GoToMain"). OpenPrivacy opens the publisher's privacy page, the
// configuration's "privacy_policy_url". Main thread only.
#include "platform/scene/Component.hpp"
#include "platform/scene/Handle.hpp"

namespace ads {

class PrivacyManager : public platform::Behaviour {
 public:
  platform::Ref<platform::GameObject> loading;
  platform::Ref<platform::GameObject> privacypanal;

  void start() override;
  void Accept();
  void OpenPrivacy();
  void GoToMain();

  const platform::OperationTable& operations() const override;
};

}  // namespace ads
