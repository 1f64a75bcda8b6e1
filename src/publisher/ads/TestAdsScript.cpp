/*
 * Gives each test button a small method that forwards one placement index to the ad facade. The
 * facade is looked up again on each press, so a scene without one makes the button do nothing.
 * Only start() goes past the facade to the SDK, and only Reload() leaves the scene, through a
 * delayed routine.
 */
#include "publisher/ads/TestAdsScript.hpp"

#include "platform/core/Log.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"
#include "platform/sdk/AdMediationSdk.hpp"
#include "publisher/ads/VelmorantAds.hpp"

namespace ads {

void TestAdsScript::start() {
  Banner();
  // Asked of the SDK itself, not through the facade, so without a guard: a failure is only logged.
  auto* sdk = world().system<platform::sdk::AdMediationSdk>();
  // With no SDK in the world an error result is built by hand, so both cases end in the single log
  // line below.
  const auto loaded = sdk ? sdk->loadRewardedVideo(SceneIndex)
                          : platform::Result<void>(
                                platform::Error{std::string(platform::sdk::AdMediationSdk::kNotInitialized)});
  if (!loaded) platform::log::error(loaded.error());
}

void TestAdsScript::Banner() {
  if (auto* facade = VelmorantAds::Instance(world())) facade->ShowSmartBanner(SceneIndex);
}

void TestAdsScript::BigBanner() {
  if (auto* facade = VelmorantAds::Instance(world())) facade->ShowSmartBanner(BigSceneIndex);
}

void TestAdsScript::HideBanner() {
  if (auto* facade = VelmorantAds::Instance(world())) facade->HideBanner();
}

void TestAdsScript::ShowInterstitial() {
  if (auto* facade = VelmorantAds::Instance(world())) facade->ShowInterstitial(SceneIndex);
}

void TestAdsScript::RewardedVideo() {
  if (auto* facade = VelmorantAds::Instance(world())) facade->ShowRewardedVideo(SceneIndex);
}

void TestAdsScript::Reload() {
  // The overlay is optional; the routine starts and the menu loads even if none is set.
  if (auto* overlay = LoadingAd.get()) overlay->setActive(true);
  startRoutine(loadMenuLater());
}

platform::Routine TestAdsScript::loadMenuLater() {
  // Suspends this routine only; the game keeps running during the wait, with the overlay visible.
  co_await platform::wait(5.0f);
  world().loadScene(1);
}

const platform::OperationTable& TestAdsScript::operations() const {
  // Built once, on the first call, and then shared by all instances. This works because the table
  // holds member pointers and no particular object. A new button method needs its own entry here
  // to be callable by name.
  static const platform::OperationTable table =
      platform::OperationTable()
          .call("Banner", &TestAdsScript::Banner)
          .call("BigBanner", &TestAdsScript::BigBanner)
          .call("HideBanner", &TestAdsScript::HideBanner)
          .call("ShowInterstitial", &TestAdsScript::ShowInterstitial)
          .call("RewardedVideo", &TestAdsScript::RewardedVideo)
          .call("Reload", &TestAdsScript::Reload);
  return table;
}

}  // namespace ads
