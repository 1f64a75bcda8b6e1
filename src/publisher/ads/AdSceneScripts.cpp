// The small ad scene scripts: each asks the shared facade for ads as its object shows and hides, and
// asks nothing when the scene has no facade.
#include "platform/core/Log.hpp"
#include "platform/scene/World.hpp"
#include "publisher/ads/BackToMainMenuAd.hpp"
#include "publisher/ads/LoadingAd.hpp"
#include "publisher/ads/PanelAds.hpp"
#include "publisher/ads/PrivacyPolicyAd.hpp"
#include "publisher/ads/SelectionSceneAds.hpp"
#include "publisher/ads/ShowSmartBanner.hpp"
#include "publisher/ads/VelmorantAds.hpp"
#include "publisher/ads/VelmorantNativeAd.hpp"

namespace ads {

void PanelAds::onEnable() {
  // The facade is looked up at each event and not kept, so no pointer to it is held between
  // showing and hiding.
  if (auto* facade = VelmorantAds::Instance(world())) {
    facade->ShowSmartBanner(SmartBannerIndex);
    facade->ShowInterstitial(PanelAdsIndex);
  }
}

// Leaving the panel requests the same banner placement again; it does not hide the banner.
void PanelAds::onDisable() {
  if (auto* facade = VelmorantAds::Instance(world())) facade->ShowSmartBanner(SmartBannerIndex);
}

void SelectionSceneAds::onEnable() {
  if (auto* facade = VelmorantAds::Instance(world())) {
    // The interstitial is requested before the banner here, the reverse of PanelAds.
    facade->ShowInterstitial(sceneIndex);
    facade->ShowSmartBanner(sceneIndex);
  }
}

void ShowSmartBanner::onEnable() {
  if (auto* facade = VelmorantAds::Instance(world())) facade->ShowSmartBanner(sceneIndex);
}

void LoadingAd::onEnable() {
  if (auto* facade = VelmorantAds::Instance(world())) facade->ShowSmartBanner(sceneIndex);
}

void LoadingAd::onDisable() {
  if (auto* facade = VelmorantAds::Instance(world())) facade->HideBanner();
}

void LoadingAd::onDestroy() {
  if (auto* facade = VelmorantAds::Instance(world())) facade->HideBanner();
}

void PrivacyPolicyAd::onEnable() {
  // An index of 0 counts as not set in the scene. It is only reported: the banner is still hidden,
  // and onDisable passes the 0 on.
  if (sceneIndex == 0) platform::log::error("Add Scene Index in PrivacyPolicyAd");
  if (auto* facade = VelmorantAds::Instance(world())) facade->HideBanner();
}

void PrivacyPolicyAd::onDisable() {
  // Hiding took no placement, so the banner is asked for again with this script's own index.
  if (auto* facade = VelmorantAds::Instance(world())) facade->ShowSmartBanner(sceneIndex);
}

void BackToMainMenuAd::onEnable() {
  if (auto* facade = VelmorantAds::Instance(world())) {
    if (isBack) facade->ShowInterstitial(sceneIndex);
    facade->ShowSmartBanner(sceneIndex);
  }
  // Set outside the facade test, so a first showing without a facade counts too. The flag is
  // static: a new instance after a scene load still finds it true and asks for the interstitial.
  isBack = true;
}

void VelmorantNativeAd::onEnable() {
  if (auto* facade = VelmorantAds::Instance(world())) facade->ShowNativeAd(gameObject(), sceneIndex);
}

void VelmorantNativeAd::onDisable() {
  // Hiding goes by index alone, so sceneIndex must still be the value that onEnable passed.
  if (auto* facade = VelmorantAds::Instance(world())) facade->HideNativeAd(sceneIndex);
}

}  // namespace ads
