/*
 * Forwards ad requests from the game to the mediation SDK and keeps one shared component per world
 * as their entry point. Most requests run as a lambda inside guarded(), which looks up the SDK
 * through mediation(), makes the call and logs any error, so callers need no error handling.
 * start() initialises the SDK and registers this component as its listener; the callbacks at the
 * end then only write log lines. The cached instance and the link opener are static state that
 * outlives a single request.
 */
#include "publisher/ads/VelmorantAds.hpp"

#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/Log.hpp"
#include "platform/os/Os.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"

namespace ads {
namespace {

using platform::Error;
using platform::Result;
using platform::sdk::AdMediationSdk;
namespace log = platform::log;

// The system's browser or store. A link it cannot hand on (a store link on a desktop) is logged by the
// opener itself and is no failure of the request.
Result<void> openWithSystem(const std::string& link) {
  platform::os::openLink(link);
  return {};
}

// The opener sits in a function-local static, so it exists from first use and is shared by all
// worlds in the process.
VelmorantAds::LinkOpener& linkOpener() {
  static VelmorantAds::LinkOpener opener = openWithSystem;
  return opener;
}

// Runs one request; whatever fails inside becomes one error line and goes no further.
template <class Request>
void guarded(Request&& request) {
  // The request runs at once, before guarded() returns, which is why the lambdas below may capture
  // locals and parameters by reference.
  try {
    const Result<void> result = request();
    if (!result) log::error(result.error());
  } catch (const std::exception& e) {
    log::error(e.what());
  } catch (...) {
    log::error("Ad request failed");
  }
}

}  // namespace

// ---------------------------------------------------------------- the shared instance

platform::Ref<VelmorantAds> VelmorantAds::selfRef() {
  // shared_from_this() yields a pointer to a base type, hence the cast. It needs an object already
  // owned by a shared_ptr, so this must not be called from a constructor.
  return platform::Ref<VelmorantAds>(std::static_pointer_cast<VelmorantAds>(shared_from_this()));
}

VelmorantAds* VelmorantAds::Instance(platform::World& world) {
  VelmorantAds* current = _instance.get();
  // The cache counts only for the world it came from. After a change of world the search below
  // replaces it, or empties it when the new world has no such component.
  if (current && &current->world() == &world) return current;
  current = world.findComponent<VelmorantAds>();
  _instance = current ? current->selfRef() : platform::Ref<VelmorantAds>{};
  return current;
}

void VelmorantAds::awake() {
  VelmorantAds* current = _instance.get();
  // Three cases: with no instance, or one from another world, this component takes over; with a
  // different one in the same world, this one gives way; if Instance() has already cached this
  // very component, nothing is left to do.
  if (!current || &current->world() != &world()) {
    _instance = selfRef();
  } else if (current != this) {
    // Removes the whole game object of the duplicate, not just this component, so anything else
    // attached to it goes too.
    world().destroy(gameObject());
  }
}

void VelmorantAds::start() {
  log::info("Ad SDK initialised");
  initializeAds();
}

void VelmorantAds::initializeAds() {
  bool initialised = false;
  guarded([&]() -> Result<void> {
    auto sdk = mediation();
    if (!sdk) return Error{sdk.error()};
    // The listener shares ownership with the component's existing shared_ptr; building a new one
    // from `this` would create a second owner and a double delete.
    const std::shared_ptr<AdEvents> listener = std::static_pointer_cast<VelmorantAds>(shared_from_this());
    auto result = (*sdk)->initialize(userConsent, listener);
    // Stays false when the SDK is absent or initialize() throws, since this line is then not
    // reached.
    initialised = result.ok();
    return result;
  });
  // Done outside the lambda because HideBanner() brings its own guard, so a failure here is logged
  // separately from one in initialisation.
  if (initialised) HideBanner();
}

// Turns an absent SDK into an error value, so that a request can return it and guarded() logs it
// like any other failure.
Result<AdMediationSdk*> VelmorantAds::mediation() const {
  if (auto* sdk = world().system<AdMediationSdk>()) return sdk;
  return Error{std::string(AdMediationSdk::kNotInitialized)};
}

void VelmorantAds::setLinkOpener(LinkOpener opener) {
  // An empty opener restores the system one. The stored function is therefore never empty, and
  // openLink() can call it without a check.
  linkOpener() = opener ? std::move(opener) : openWithSystem;
}

Result<void> VelmorantAds::openLink(const Result<std::string>& link) const {
  // A link that could not be obtained passes its error on, and the opener is not called.
  if (!link) return Error{link.error()};
  return linkOpener()(*link);
}

// ---------------------------------------------------------------- requests

void VelmorantAds::ShowSmartBanner(int /*Scene_Index*/) {
  guarded([&]() -> Result<void> {
    auto sdk = mediation();
    if (!sdk) return Error{sdk.error()};
    if (auto r = (*sdk)->hideBanner(); !r) return r;
    log::info("ShowSmartBanner");
    return {};
  });
}

void VelmorantAds::HideBanner() {
  guarded([&]() -> Result<void> {
    // Logged before the SDK lookup, so the request leaves a trace even when it then fails.
    log::info("HideBanner");
    auto sdk = mediation();
    if (!sdk) return Error{sdk.error()};
    return (*sdk)->hideBanner();
  });
}

void VelmorantAds::ShowInterstitial(int Scene_Index) {
  guarded([&]() -> Result<void> {
    log::info("ShowInterstitial");
    auto sdk = mediation();
    if (!sdk) return Error{sdk.error()};
    return (*sdk)->showInterstitial(Scene_Index);
  });
}

void VelmorantAds::ShowNativeAd(platform::GameObject& /*nativePanel*/, int /*Scene_Index*/) {
  guarded([&]() -> Result<void> {
    log::info("ShowNativeAd");
    return {};
  });
}

void VelmorantAds::HideNativeAd(int Scene_Index) {
  guarded([&]() -> Result<void> {
    log::info("HideNativeAd");
    auto sdk = mediation();
    if (!sdk) return Error{sdk.error()};
    return (*sdk)->hideNativeAd(Scene_Index);
  });
}

void VelmorantAds::RateUs() {
  guarded([&]() -> Result<void> {
    auto sdk = mediation();
    if (!sdk) return Error{sdk.error()};
    // The log line below is reached only if the opener reports success. openWithSystem always
    // does, even for a link the system cannot open; an opener set through setLinkOpener() may
    // refuse.
    if (auto r = openLink((*sdk)->rateUsLink()); !r) return r;
    log::info("RateUs");
    return {};
  });
}

void VelmorantAds::MoreApps() {
  guarded([&]() -> Result<void> {
    log::info("MoreApps");
    auto sdk = mediation();
    if (!sdk) return Error{sdk.error()};
    return openLink((*sdk)->moreAppsLink());
  });
}

void VelmorantAds::ShowAdIcon(platform::GameObject& adIcon, int Scene_Index) {
  guarded([&]() -> Result<void> {
    log::info("ShowAdIcon");
    auto sdk = mediation();
    if (!sdk) return Error{sdk.error()};
    return (*sdk)->showIconAd(adIcon, Scene_Index);
  });
}

void VelmorantAds::HideAdIcon(platform::GameObject& adIcon, int Scene_Index) {
  guarded([&]() -> Result<void> {
    log::info("HideAdIcon");
    auto sdk = mediation();
    if (!sdk) return Error{sdk.error()};
    // Takes the same object and index as the showIconAd() call in ShowAdIcon(), so callers should
    // pass a matching pair.
    return (*sdk)->destroyIconAd(adIcon, Scene_Index);
  });
}

void VelmorantAds::MoreAppsShowAdIcon(platform::GameObject& adIcon, int Scene_Index) {
  guarded([&]() -> Result<void> {
    log::info("MoreAppsShowAdIcon");
    auto sdk = mediation();
    if (!sdk) return Error{sdk.error()};
    return (*sdk)->showIconAd(adIcon, Scene_Index);
  });
}

void VelmorantAds::MoreAppsHideAdIcon(platform::GameObject& adIcon, int Scene_Index) {
  guarded([&]() -> Result<void> {
    log::info("MoreAppsHideAdIcon");
    auto sdk = mediation();
    if (!sdk) return Error{sdk.error()};
    return (*sdk)->destroyIconAd(adIcon, Scene_Index);
  });
}

void VelmorantAds::ShowRewardedVideo(int Scene_Index) {
  guarded([&]() -> Result<void> {
    log::info("ShowRewardedVideo");
    auto sdk = mediation();
    if (!sdk) return Error{sdk.error()};
    return (*sdk)->showRewardedVideo(Scene_Index);
  });
}

void VelmorantAds::LoadRewardedVideo(int Scene_Index) {
  guarded([&]() -> Result<void> {
    auto sdk = mediation();
    if (!sdk) return Error{sdk.error()};
    return (*sdk)->loadRewardedVideo(Scene_Index);
  });
}

bool VelmorantAds::IsRewardedVideoAvailable(int Scene_Index) {
  // A query rather than a request: it skips guarded() and mediation(), so a missing SDK simply
  // gives false, with no error line.
  auto* sdk = world().system<AdMediationSdk>();
  return sdk && sdk->isRewardedVideoAvailable(Scene_Index);
}

bool VelmorantAds::IsHideAds() {
  auto* sdk = world().system<AdMediationSdk>();
  // As above, a missing SDK reads as false, so false alone does not prove that an SDK is present.
  return sdk && sdk->isHideAds();
}

// ---------------------------------------------------------------- callbacks

void VelmorantAds::onSdkInitialized() {
  // Reached through the listener handed over in initializeAds(). None of these callbacks changes
  // the component's state.
  log::info("Native Callabcks onSdkInitialized");
}
void VelmorantAds::onInterstitialAdShown() {
  log::info("Native Callabcks onInterstitialAdShown");
}
void VelmorantAds::onInterstitialAdClicked() {
  log::info("Native Callabcks onInterstitialAdClicked");
}
void VelmorantAds::onVideoAdShown() {
  log::info("Native Callabcks onVideoAdShown");
}
void VelmorantAds::onVideoAdClicked() {
  log::info("Native Callabcks onVideoAdClicked");
}
void VelmorantAds::onRewardedVideoAdShown() {
  log::info("Native Callabcks onRewardedVideoAdShown");
}
void VelmorantAds::onRewardedVideoAdClick() {
  log::info("Native Callabcks onRewardedVideoAdClick");
}
void VelmorantAds::onRewardedVideoAdCompleted() {}
void VelmorantAds::onPopupAdShown() {
  log::info("Native Callabcks onPopupAdShown");
}
void VelmorantAds::onNativeAdLoaded() {
  log::error("Native Callabcks onNativeAdLoaded");
}
void VelmorantAds::onNativeAdFailedToLoad() {
  log::error("Native Callabcks onNativeAdFailedToLoad");
}

void VelmorantAds::describe(nlohmann::json& out) const {
  out["userConsent"] = userConsent;
  // Compares with the cache directly; going through Instance() could start a search and change the
  // very state being described.
  out["sharedInstance"] = _instance.get() == this;
}

}  // namespace ads
