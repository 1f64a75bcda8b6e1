#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Config.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"
#include "platform/sdk/AdMediationSdk.hpp"
#include "platform/sdk/JournalFixture.hpp"

using namespace platform;
using namespace platform::sdk;

namespace {

// Keeps callbacks in arrival order, so a test can compare both which ones came and their sequence.
struct Listener : AdEvents {
  std::vector<std::string> heard;
  void onSdkInitialized() override { heard.push_back("initialized"); }
  void onInterstitialAdShown() override { heard.push_back("interstitialShown"); }
};

// data is declared before world, so the temporary folder exists before the system is built and
// outlives it on teardown.
struct AdMediation : ::testing::Test {
  sdktest::TempDataDir data;
  World world;
  // Not owned: the world holds the system once install() has run, and until then this is null.
  AdMediationSdk* ads = nullptr;
  std::shared_ptr<Listener> listener = std::make_shared<Listener>();

  // The raw pointer has to be taken before the move, which leaves the local unique_ptr empty.
  void install(AdMediationSettings settings = {}) {
    auto system = std::make_unique<AdMediationSdk>(world, settings);
    ads = system.get();
    world.addSystem(std::move(system));
  }
  std::vector<nlohmann::json> lines() const { return data.lines(AdMediationSdk::kJournalFile); }
};

}  // namespace

TEST_F(AdMediation, RequestsBeforeInitialisationAreRefusedAndNotRecorded) {
  install();
  GameObject& host = world.createObject("icon");
  const std::vector<Result<void>> refused = {ads->hideBanner(),           ads->showInterstitial(2),
                                             ads->hideNativeAd(3),        ads->showIconAd(host, 4),
                                             ads->destroyIconAd(host, 4), ads->showRewardedVideo(5),
                                             ads->loadRewardedVideo(5)};
  for (const auto& r : refused) {
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Ads Not Initialized");
  }
  // The two link calls return a string on success, so they cannot join the Result<void> list
  // above.
  EXPECT_FALSE(ads->rateUsLink().ok());
  EXPECT_FALSE(ads->moreAppsLink().ok());
  EXPECT_TRUE(lines().empty());
}

TEST_F(AdMediation, EveryRequestIsOneLineWithTheGameTime) {
  install();
  world.service<Config>().loadFromJson(
      {{"package_name", "com.example.park"}, {"developer_name", "Quiet Lane"}});
  GameObject& host = world.createObject("LoadAdIcon");
  ASSERT_TRUE(ads->initialize(true, listener).ok());
  world.frame(0.5f);
  world.frame(0.25f);
  ASSERT_TRUE(ads->hideBanner().ok());
  ASSERT_TRUE(ads->showInterstitial(6).ok());
  ASSERT_TRUE(ads->hideNativeAd(3).ok());
  EXPECT_EQ(*ads->rateUsLink(), "market://details?id=com.example.park");
  EXPECT_EQ(*ads->moreAppsLink(), "market://search?q=pub:Quiet%20Lane");
  ASSERT_TRUE(ads->showIconAd(host, 7).ok());
  ASSERT_TRUE(ads->destroyIconAd(host, 7).ok());
  ASSERT_TRUE(ads->showRewardedVideo(8).ok());
  ASSERT_TRUE(ads->loadRewardedVideo(8).ok());

  const std::vector<nlohmann::json> expected = {
      {{"t", 0.0}, {"kind", "init"}, {"consent", true}},
      {{"t", 0.75}, {"kind", "hide_banner"}},
      {{"t", 0.75}, {"kind", "interstitial"}, {"placement", 6}},
      {{"t", 0.75}, {"kind", "hide_native"}, {"placement", 3}},
      {{"t", 0.75}, {"kind", "rate_us"}},
      {{"t", 0.75}, {"kind", "more_apps"}},
      {{"t", 0.75}, {"kind", "icon_show"}, {"placement", 7}, {"object", "LoadAdIcon"}},
      {{"t", 0.75}, {"kind", "icon_destroy"}, {"placement", 7}, {"object", "LoadAdIcon"}},
      {{"t", 0.75}, {"kind", "rewarded_show"}, {"placement", 8}},
      {{"t", 0.75}, {"kind", "rewarded_load"}, {"placement", 8}},
  };
  EXPECT_EQ(lines(), expected);
  EXPECT_FALSE(ads->isRewardedVideoAvailable(8)) << "offline there is never a video to show";
}

TEST_F(AdMediation, CallbacksArriveInALaterInputStepAndOnlyWhileTheListenerLives) {
  install();
  ASSERT_TRUE(ads->initialize(false, listener).ok());
  EXPECT_TRUE(listener->heard.empty()) << "no callback from inside the request";
  world.frame(0.1f);
  EXPECT_EQ(listener->heard, std::vector<std::string>{"initialized"});
  world.frame(0.1f);
  EXPECT_EQ(listener->heard.size(), 1u) << "each callback is delivered once";

  ASSERT_TRUE(ads->initialize(false, listener).ok());
  listener.reset();
  world.frame(0.1f);  // the listener is gone: nothing to deliver to, and no crash
}

TEST_F(AdMediation, WithoutPreviewAnInterstitialIsNotFilled) {
  install();
  ASSERT_TRUE(ads->initialize(false, listener).ok());
  ASSERT_TRUE(ads->showInterstitial(6).ok());
  world.frame(0.1f);
  EXPECT_FALSE(ads->cardShowing());
  EXPECT_EQ(listener->heard, std::vector<std::string>{"initialized"});
}

TEST_F(AdMediation, PreviewShowsACardUntilThePlayerClosesIt) {
  install({.preview = true});
  std::vector<int> drawn;
  // The presenter runs once per frame while a card is up, so drawn counts frames rather than
  // requests.
  ads->setCardPresenter([&](const InterstitialCard& card) { drawn.push_back(card.placement); });
  ASSERT_TRUE(ads->initialize(false, listener).ok());
  world.frame(1.0f);
  ASSERT_TRUE(ads->showInterstitial(5).ok());
  ASSERT_TRUE(ads->cardShowing());
  EXPECT_EQ(ads->card()->placement, 5);
  EXPECT_DOUBLE_EQ(ads->card()->shownAt, 1.0);

  // The request succeeds and is journaled, yet placement 5 keeps the screen and no second
  // "interstitialShown" is heard.
  ASSERT_TRUE(ads->showInterstitial(6).ok());
  EXPECT_EQ(ads->card()->placement, 5) << "a card already up stays";
  world.frame(0.1f);
  world.frame(0.1f);
  EXPECT_EQ(drawn, (std::vector<int>{5, 5}));
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"initialized", "interstitialShown"}));

  EXPECT_TRUE(ads->closeCard());
  EXPECT_FALSE(ads->cardShowing());
  // closeCard() reports whether there was a card to close, hence false the second time.
  EXPECT_FALSE(ads->closeCard());
  world.frame(0.1f);
  EXPECT_EQ(drawn.size(), 2u) << "nothing drawn once closed";

  ASSERT_TRUE(ads->showInterstitial(4).ok());
  EXPECT_EQ(ads->card()->placement, 4);
  // One init line plus placements 5, 6 and 4 make four; closing the card adds none.
  EXPECT_EQ(lines().size(), 4u) << "every request is recorded, shown or not";
}

// hideAds wins over preview: the request is still accepted, but no card opens.
TEST_F(AdMediation, HiddenAdsShowNoCardEvenInPreview) {
  install({.preview = true, .hideAds = true});
  ASSERT_TRUE(ads->initialize(false, listener).ok());
  ASSERT_TRUE(ads->showInterstitial(6).ok());
  EXPECT_FALSE(ads->cardShowing());
  EXPECT_TRUE(ads->isHideAds());
}

TEST_F(AdMediation, InterstitialsAreCappedByTheConfiguredPacingAndACappedOneIsLikeAnUnfilledAd) {
  world.service<Config>().loadFromJson({{"ads_interstitial_session_delay_seconds", 120},
                                        {"ads_interstitial_interval_seconds", 90},
                                        {"ads_interstitial_hold_until_win", {"2"}},
                                        {"ads_interstitial_win_placement", 6}});
  install({.preview = true});
  ASSERT_TRUE(ads->initialize(true, listener).ok());
  auto at = [&](double seconds) {
    while (world.time().unscaledTime < seconds - 1e-6) world.frame(0.5f);
  };
  struct Step {
    double t;
    int placement;
    const char* capped;  // nullptr: let through
  };
  const Step steps[] = {
      {10.0, 2, "session_start"},      // Play, early in the session
      {130.0, 2, "before_first_win"},  // Play, no win yet
      {140.0, 6, nullptr},             // a win: shown, and the player has won now
      {170.0, 6, "interval"},          // a second win 30 s later
      {229.0, 5, "interval"},
      {231.0, 2, nullptr},  // 91 s after the last one shown; the hold is lifted
  };
  for (const Step& s : steps) {
    at(s.t);
    if (ads->cardShowing()) ads->closeCard();
    ASSERT_TRUE(ads->showInterstitial(s.placement).ok());
    const nlohmann::json line = lines().back();
    EXPECT_EQ(line["placement"], s.placement) << "at " << s.t;
    if (s.capped) {
      EXPECT_EQ(line.value("capped", ""), s.capped) << "at " << s.t;
      EXPECT_FALSE(ads->cardShowing()) << "nothing shows for a capped request, at " << s.t;
    } else {
      EXPECT_FALSE(line.contains("capped")) << "at " << s.t;
      EXPECT_TRUE(ads->cardShowing()) << "at " << s.t;
    }
    world.frame(0.5f);  // callbacks
  }
  EXPECT_EQ(world.service<platform::Prefs>().getInt("adsPlayerHasWon", 0), 1);
  const auto shown = std::count(listener->heard.begin(), listener->heard.end(), "interstitialShown");
  EXPECT_EQ(shown, 2) << "callbacks only for the two let through";
}
