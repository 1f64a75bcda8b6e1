#pragma once
// The ad-mediation SDK, offline. It stands where a commercial mediation SDK would: the game initialises
// it, asks for banners, interstitials, native, icon and rewarded ads by placement number, and hears back
// through callbacks. This one talks to no network. It records every request as one JSON line in
// <data-dir>/ads.jsonl, stamped with the world's game time:
//   {"t":4.7,"kind":"interstitial","placement":6}
// Kinds: "init" (with "consent"), "hide_banner", "interstitial", "hide_native", "rate_us",
// "more_apps", "icon_show" and "icon_destroy" (with "object", the host object's name),
// "rewarded_show", "rewarded_load". Queries (isRewardedVideoAvailable, isHideAds) are not recorded.
//
// By default it never has an ad to fill, so the player sees nothing, as with a real SDK that gets no
// fill. With the preview setting (the program's --ads-preview) each interstitial shows as a plain
// full-screen card that stays until the player closes it; the card is state of this object (card(),
// closeCard()) and the UI layer draws it through the card presenter, so it works headless too.
//
// Interstitial caps, as mediation SDKs pace their ads, from the configuration values (absent = no cap):
//   "ads_interstitial_session_delay_seconds"  none in the first N seconds of the session (process)
//   "ads_interstitial_interval_seconds"       none within N seconds of the last one let through
//   "ads_interstitial_hold_until_win"         placements (a list) held back until the player has won
//                                             once, which the SDK learns from a request of
//   "ads_interstitial_win_placement"          this placement (capped or not); it keeps that in the
//                                             store under its own key "adsPlayerHasWon" (1)
// Session time is unscaled game time. A capped request is recorded with its reason,
//   {"t":30.2,"kind":"interstitial","placement":6,"capped":"interval"}
// (reasons "session_start", "interval", "before_first_win"), shows no card and sends no callback: to
// the game it is an ad that was not filled.
//
// Requests made before initialize() fail with the text "Ads Not Initialized" and record nothing.
// Callbacks are queued and delivered on the main thread in the input step of the frame loop (the next
// frame for requests made during updates); a listener that is gone by then is skipped.
//
// Owned by the World (world.addSystem); the game finds it with world.system<AdMediationSdk>().
// Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.hpp"
#include "platform/scene/World.hpp"

namespace platform::sdk {

// What the SDK reports to the game. Every callback defaults to doing nothing.
class AdEvents {
 public:
  virtual ~AdEvents() = default;
  virtual void onSdkInitialized() {}
  virtual void onInterstitialAdShown() {}
  virtual void onInterstitialAdClicked() {}
  virtual void onVideoAdShown() {}
  virtual void onVideoAdClicked() {}
  virtual void onRewardedVideoAdShown() {}
  virtual void onRewardedVideoAdClick() {}
  virtual void onRewardedVideoAdCompleted() {}
  virtual void onPopupAdShown() {}
  virtual void onNativeAdLoaded() {}
  virtual void onNativeAdFailedToLoad() {}
};

struct AdMediationSettings {
  // Interstitials show as a card the player closes, so placements can be seen and timed.
  bool preview = false;
  // The SDK's own "ads are to be hidden" setting (as after a purchase that removes ads); no card shows.
  bool hideAds = false;
};

// The preview card of one interstitial.
struct InterstitialCard {
  int placement = 0;
  double shownAt = 0.0;  // game time, seconds
};

class AdMediationSdk : public WorldSystem {
 public:
  static constexpr std::string_view kNotInitialized = "Ads Not Initialized";
  static constexpr std::string_view kJournalFile = "ads.jsonl";

  // `world` owns this system and outlives it.
  explicit AdMediationSdk(World& world, AdMediationSettings settings = {});

  // Initialises (again, if already initialised: each call is recorded and answered with
  // onSdkInitialized). `listener` receives every later callback until the next initialise.
  Result<void> initialize(bool userConsent, std::weak_ptr<AdEvents> listener);
  bool isInitialized() const { return initialized_; }

  Result<void> hideBanner();
  Result<void> showInterstitial(int placement);
  Result<void> hideNativeAd(int placement);
  // The store links, built from the configuration values "package_name" and "developer_name":
  // "market://details?id=<package>" and "market://search?q=pub:<developer, percent-encoded>".
  Result<std::string> rateUsLink();
  Result<std::string> moreAppsLink();
  Result<void> showIconAd(const GameObject& host, int placement);
  Result<void> destroyIconAd(const GameObject& host, int placement);
  Result<void> showRewardedVideo(int placement);
  Result<void> loadRewardedVideo(int placement);
  // Offline there is never a rewarded video to show.
  bool isRewardedVideoAvailable(int placement) const;
  bool isHideAds() const { return settings_.hideAds; }

  // ---- preview card
  bool cardShowing() const { return card_.has_value(); }
  std::optional<InterstitialCard> card() const { return card_; }
  // The player closed the card; false when none was showing.
  bool closeCard();
  // Called once per frame in the render step while a card shows; the UI layer draws the card on top.
  using CardPresenter = std::function<void(const InterstitialCard&)>;
  void setCardPresenter(CardPresenter presenter) { presenter_ = std::move(presenter); }

  // ---- frame loop
  void pollInput(World& world) override;  // delivers the queued callbacks
  void render(World& world) override;     // hands a showing card to the presenter

 private:
  using Callback = void (AdEvents::*)();
  Result<void> requireInitialized() const;
  // The cap that holds this interstitial back now, or nullptr; learns of a win first.
  const char* interstitialCap(int placement);
  void record(std::string_view kind, std::optional<int> placement, const GameObject* host = nullptr,
              std::optional<bool> consent = std::nullopt, const char* capped = nullptr);
  void queue(Callback callback) { pending_.push_back(callback); }

  World& world_;
  AdMediationSettings settings_;
  bool initialized_ = false;
  bool toldNoDataDir_ = false;
  std::weak_ptr<AdEvents> listener_;
  std::vector<Callback> pending_;
  std::optional<InterstitialCard> card_;
  std::optional<double> lastInterstitialAt_;  // unscaled seconds
  CardPresenter presenter_;
};

}  // namespace platform::sdk
