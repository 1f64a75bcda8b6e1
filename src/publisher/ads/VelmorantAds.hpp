#pragma once
// The ad facade: every ad the game shows is asked for through the one VelmorantAds of the loaded scene,
// which forwards the request to the ad-mediation SDK (platform/sdk/AdMediationSdk.hpp, a system of the
// world), writes one log line per request and guards each request: any failure (no SDK in the world,
// the SDK not yet initialised, a refused link) becomes one error line with the failure's text, e.g.
// "Ads Not Initialized"; the caller never sees it and nothing is retried.
//
// Singleton: the first facade created becomes the shared instance; a later one destroys its own scene
// object when it is created. The facade is not kept across scene loads: Instance() finds the facade of
// the new scene. Placement numbers (Scene_Index) fixed by the game: 2 before a game scene, 4 pause,
// 5 level lost, 6 level won. Main thread only.
#include <functional>
#include <string>

#include "platform/core/Result.hpp"
#include "platform/scene/Component.hpp"
#include "platform/sdk/AdMediationSdk.hpp"

namespace platform {
class GameObject;
class World;
}  // namespace platform

namespace ads {

class VelmorantAds : public platform::Behaviour, public platform::sdk::AdEvents {
 public:
  // The consent flag handed to the SDK at initialisation; set in the scene.
  bool userConsent = false;

  // The shared facade: the stored one while it lives in `world`, else the first active facade of the
  // loaded scenes (stored for next time); nullptr when the scene has none. Callers that must not fail
  // test it first.
  static VelmorantAds* Instance(platform::World& world);

  void awake() override;
  void start() override;
  void initializeAds();

  // Requests. Each writes its log line (before or after asking the SDK) and is guarded.
  void ShowSmartBanner(int Scene_Index);  // hides the banner: the game never shows one
  void HideBanner();
  void ShowInterstitial(int Scene_Index);
  void ShowNativeAd(platform::GameObject& nativePanel, int Scene_Index);  // asks the SDK nothing
  void HideNativeAd(int Scene_Index);
  void RateUs();
  void MoreApps();
  void ShowAdIcon(platform::GameObject& adIcon, int Scene_Index);
  void HideAdIcon(platform::GameObject& adIcon, int Scene_Index);
  void MoreAppsShowAdIcon(platform::GameObject& adIcon, int Scene_Index);
  void MoreAppsHideAdIcon(platform::GameObject& adIcon, int Scene_Index);
  void ShowRewardedVideo(int Scene_Index);
  void LoadRewardedVideo(int Scene_Index);
  // Queries, unguarded; false without an SDK.
  bool IsRewardedVideoAvailable(int Scene_Index);
  bool IsHideAds();

  // SDK callbacks: each writes one log line "Native Callabcks <name>".
  void onSdkInitialized() override;
  void onInterstitialAdShown() override;
  void onInterstitialAdClicked() override;
  void onVideoAdShown() override;
  void onVideoAdClicked() override;
  void onRewardedVideoAdShown() override;
  void onRewardedVideoAdClick() override;
  void onRewardedVideoAdCompleted() override;  // no reward exists in the game
  void onPopupAdShown() override;
  void onNativeAdLoaded() override;
  void onNativeAdFailedToLoad() override;

  // Opens the store links of RateUs and MoreApps. Default (and after setLinkOpener({})): the system's
  // browser or store through platform::os::openLink. An error result fails the request.
  using LinkOpener = std::function<platform::Result<void>(const std::string& link)>;
  static void setLinkOpener(LinkOpener opener);

  void describe(nlohmann::json& out) const override;

 private:
  platform::Result<platform::sdk::AdMediationSdk*> mediation() const;
  platform::Result<void> openLink(const platform::Result<std::string>& link) const;
  platform::Ref<VelmorantAds> selfRef();

  static inline platform::Ref<VelmorantAds> _instance;
};

}  // namespace ads
