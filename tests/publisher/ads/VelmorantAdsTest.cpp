/*
 * Drives the ad facade component inside a test world and checks three outputs: the captured log
 * lines, the request records kept for the SDK, and the links handed to the opener. Loading scene 2
 * only creates the facade. The first frame after that starts it, which initialises the SDK and
 * hides the banner, and the SDK's own callback arrives one frame later. So the order is install
 * the SDK, load the scene, run a frame, then call the facade, and tests that leave out a step
 * check the refusals. One table of requests serves both the ready and the not yet initialised
 * case.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AdsWorld.hpp"
#include "platform/core/Config.hpp"
#include "publisher/ads/PanelAds.hpp"
#include "publisher/ads/VelmorantAds.hpp"

using namespace adstest;
using ads::VelmorantAds;
using platform::GameObject;
using platform::log::Capture;
using platform::log::Level;

namespace {

// facade and icon stay null until scene 2 has been loaded, so a test that uses them loads it
// first. The SDK is left to each test, which lets one of them run without any.
struct Facade : AdsWorld {
  VelmorantAds* facade = nullptr;
  GameObject* icon = nullptr;
  std::vector<std::string> opened;

  void SetUp() override {
    // These two values come back in the store links: the package name after "details?id=", the
    // developer name after "search?q=pub:" with each space written as %20.
    world.service<platform::Config>().loadFromJson(
        {{"package_name", "com.quietlane.parkitright"}, {"developer_name", "Quiet Lane Games"}});
    // The opener is set through a static call and so is not tied to one facade. The lambda holds
    // this fixture's address, so it must be replaced before the fixture goes away. Returning {}
    // reports success.
    VelmorantAds::setLinkOpener([this](const std::string& link) -> platform::Result<void> {
      opened.push_back(link);
      return {};
    });
    // Only registers the scene. The lambda runs when a test loads scene 2, and a second load would
    // point both fields at new objects.
    world.registerScene(2, "game", [this](platform::World& w) {
      facade = &addFacade(w);
      icon = &w.createObject("LoadAdIcon");
    });
  }
  void TearDown() override { VelmorantAds::setLinkOpener({}); }
};

// One facade call with what it must leave behind. When the SDK refuses, the expected log is built
// from logged and logsBeforeAsking, and recorded does not apply.
struct Request {
  const char* name;
  std::function<void(VelmorantAds&, GameObject&)> call;
  std::vector<std::string> logged;  // when the SDK answers
  bool logsBeforeAsking;            // the line is written even when the SDK refuses
  std::vector<nlohmann::json> recorded;
};

// Row order matters: RateUs comes before MoreApps, and the test of the opened links expects them
// in that order. LoadRewardedVideo has an empty log list because it writes no line of its own even
// when it succeeds.
const std::vector<Request>& requests() {
  static const std::vector<Request> table = {
      {"ShowSmartBanner",
       [](VelmorantAds& a, GameObject&) { a.ShowSmartBanner(3); },
       {"ShowSmartBanner"},
       false,
       {{{"kind", "hide_banner"}}}},
      {"HideBanner",
       [](VelmorantAds& a, GameObject&) { a.HideBanner(); },
       {"HideBanner"},
       true,
       {{{"kind", "hide_banner"}}}},
      {"ShowInterstitial",
       [](VelmorantAds& a, GameObject&) { a.ShowInterstitial(6); },
       {"ShowInterstitial"},
       true,
       {{{"kind", "interstitial"}, {"placement", 6}}}},
      {"HideNativeAd",
       [](VelmorantAds& a, GameObject&) { a.HideNativeAd(2); },
       {"HideNativeAd"},
       true,
       {{{"kind", "hide_native"}, {"placement", 2}}}},
      {"RateUs",
       [](VelmorantAds& a, GameObject&) { a.RateUs(); },
       {"RateUs"},
       false,
       {{{"kind", "rate_us"}}}},
      {"MoreApps",
       [](VelmorantAds& a, GameObject&) { a.MoreApps(); },
       {"MoreApps"},
       true,
       {{{"kind", "more_apps"}}}},
      {"ShowAdIcon",
       [](VelmorantAds& a, GameObject& o) { a.ShowAdIcon(o, 9); },
       {"ShowAdIcon"},
       true,
       {{{"kind", "icon_show"}, {"placement", 9}, {"object", "LoadAdIcon"}}}},
      {"HideAdIcon",
       [](VelmorantAds& a, GameObject& o) { a.HideAdIcon(o, 9); },
       {"HideAdIcon"},
       true,
       {{{"kind", "icon_destroy"}, {"placement", 9}, {"object", "LoadAdIcon"}}}},
      {"MoreAppsShowAdIcon",
       [](VelmorantAds& a, GameObject& o) { a.MoreAppsShowAdIcon(o, 11); },
       {"MoreAppsShowAdIcon"},
       true,
       {{{"kind", "icon_show"}, {"placement", 11}, {"object", "LoadAdIcon"}}}},
      {"MoreAppsHideAdIcon",
       [](VelmorantAds& a, GameObject& o) { a.MoreAppsHideAdIcon(o, 11); },
       {"MoreAppsHideAdIcon"},
       true,
       {{{"kind", "icon_destroy"}, {"placement", 11}, {"object", "LoadAdIcon"}}}},
      {"ShowRewardedVideo",
       [](VelmorantAds& a, GameObject&) { a.ShowRewardedVideo(8); },
       {"ShowRewardedVideo"},
       true,
       {{{"kind", "rewarded_show"}, {"placement", 8}}}},
      {"LoadRewardedVideo",
       [](VelmorantAds& a, GameObject&) { a.LoadRewardedVideo(8); },
       {},
       false,
       {{{"kind", "rewarded_load"}, {"placement", 8}}}},
  };
  return table;
}

// The request lines without their time stamps.
std::vector<nlohmann::json> untimed(std::vector<nlohmann::json> lines) {
  // Records are compared whole, so a time stamp left in would make them differ from the table. The
  // vector is taken by value, which leaves the caller's copy untouched.
  for (auto& l : lines) l.erase("t");
  return lines;
}

}  // namespace

TEST_F(Facade, StartInitialisesTheSdkWithTheConsentFlagThenHidesTheBanner) {
  installSdk();
  ASSERT_TRUE(world.loadSceneNow(2));
  // Has to be set between the load and the first frame, because starting the facade is what passes
  // the flag on to the SDK.
  facade->userConsent = true;
  Capture cap;
  frames(1);
  EXPECT_EQ(texts(cap), (std::vector<std::string>{"Ad SDK initialised", "HideBanner"}));
  EXPECT_EQ(untimed(adLines()),
            (std::vector<nlohmann::json>{{{"kind", "init"}, {"consent", true}}, {{"kind", "hide_banner"}}}));
  frames(1);
  EXPECT_EQ(cap.count("Native Callabcks onSdkInitialized"), 1) << "the SDK answers on the next frame";
}

TEST_F(Facade, EachRequestWritesItsLogLineAndOneRequestLine) {
  installSdk();
  ASSERT_TRUE(world.loadSceneNow(2));
  frames(1);
  for (const auto& r : requests()) {
    // The record list keeps growing, so each row looks only at what it added. On the first row,
    // start has already left init and hide_banner, so before is 2 and the first two records are
    // cut off.
    const std::size_t before = adLines().size();
    Capture cap;
    r.call(*facade, *icon);
    EXPECT_EQ(texts(cap), r.logged) << r.name;
    auto lines = untimed(adLines());
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(before));
    EXPECT_EQ(lines, r.recorded) << r.name;
  }
  // Of all the rows only RateUs and MoreApps open a link, so exactly two are expected after the
  // whole table.
  EXPECT_EQ(opened, (std::vector<std::string>{"market://details?id=com.quietlane.parkitright",
                                              "market://search?q=pub:Quiet%20Lane%20Games"}));

  // A new capture, so the count of one entry at the end covers ShowNativeAd and both queries
  // together.
  Capture cap;
  facade->ShowNativeAd(*icon, 4);
  EXPECT_EQ(texts(cap), std::vector<std::string>{"ShowNativeAd"});
  EXPECT_FALSE(facade->IsRewardedVideoAvailable(8));
  EXPECT_FALSE(facade->IsHideAds());
  EXPECT_EQ(cap.entries().size(), 1u) << "queries write nothing";
}

TEST_F(Facade, RequestsBeforeTheSdkIsInitialisedWriteOnlyAdsNotInitialized) {
  installSdk();
  ASSERT_TRUE(world.loadSceneNow(2));  // created, not yet started: the SDK is not initialised
  for (const auto& r : requests()) {
    Capture cap;
    r.call(*facade, *icon);
    // ShowInterstitial, for example, logs its own name and then the refusal, while RateUs logs the
    // refusal alone because its line waits for success.
    std::vector<std::string> expected;
    if (r.logsBeforeAsking) expected = r.logged;
    expected.push_back("Ads Not Initialized");
    EXPECT_EQ(texts(cap), expected) << r.name;
    EXPECT_EQ(cap.countErrors(), 1) << r.name;
  }
  EXPECT_TRUE(adLines().empty());
  EXPECT_TRUE(opened.empty());
  // Now the facade does start. A request refused earlier must not be carried out late, so no card
  // may be on show.
  frames(2);
  EXPECT_FALSE(sdk->cardShowing());
}

TEST_F(Facade, WithoutAnSdkInTheWorldInitialisationFailsOnceAndStops) {
  ASSERT_TRUE(world.loadSceneNow(2));
  Capture cap;
  // Three frames show that start is not repeated. Its first line is written even though no SDK is
  // there, and the missing HideBanner line shows that start stops at the failure.
  frames(3);
  EXPECT_EQ(texts(cap), (std::vector<std::string>{"Ad SDK initialised", "Ads Not Initialized"}));
  EXPECT_EQ(cap.entries()[1].level, Level::Error);
  cap.clear();
  facade->ShowInterstitial(5);
  EXPECT_EQ(texts(cap), (std::vector<std::string>{"ShowInterstitial", "Ads Not Initialized"}));
  EXPECT_TRUE(adLines().empty());
}

TEST_F(Facade, ARefusedLinkIsOneErrorLineAndNoSuccessLine) {
  installSdk();
  // Replaces the recording opener from SetUp. TearDown clears this one as well.
  VelmorantAds::setLinkOpener([](const std::string&) -> platform::Result<void> {
    return platform::Error{"Link not opened: no browser"};
  });
  ASSERT_TRUE(world.loadSceneNow(2));
  frames(1);
  Capture cap;
  facade->RateUs();
  EXPECT_EQ(texts(cap), std::vector<std::string>{"Link not opened: no browser"});
  EXPECT_EQ(cap.countErrors(), 1);
}

TEST_F(Facade, TheFirstFacadeStaysAndTheSharedInstanceIsFoundAgainAfterASceneLoad) {
  installSdk();
  VelmorantAds* first = nullptr;
  VelmorantAds* duplicate = nullptr;
  VelmorantAds* next = nullptr;
  // The lambdas write to locals by reference, which works because the scenes are loaded before
  // this test returns.
  world.registerScene(0, "start-up", [&](platform::World& w) {
    first = &addFacade(w, "AdsFirst");
    duplicate = &addFacade(w, "AdsSecond");
  });
  world.registerScene(1, "menu", [&](platform::World& w) { next = &addFacade(w, "AdsMenu"); });
  world.registerScene(3, "no ads", [](platform::World& w) { w.createObject("Plain"); });

  ASSERT_TRUE(world.loadSceneNow(0));
  EXPECT_EQ(VelmorantAds::Instance(world), first);
  // Checked before any frame has run: the second facade removes its object while the scene is
  // being created, so it never gets to start.
  EXPECT_EQ(world.find("AdsSecond"), nullptr) << "the duplicate destroyed its own object";
  frames(2);
  EXPECT_EQ(adKinds(), (std::vector<std::string>{"init", "hide_banner"})) << "only the first one started";

  Capture cap;
  world.loadScene(1);
  frames(2);
  EXPECT_EQ(VelmorantAds::Instance(world), next);
  EXPECT_EQ(cap.count("Native Callabcks onSdkInitialized"), 1) << "callbacks reach the new scene's facade";

  world.loadScene(3);
  frames(1);
  EXPECT_EQ(VelmorantAds::Instance(world), nullptr);
  GameObject& panel = world.createObject("Panel");
  panel.addComponent<ads::PanelAds>().PanelAdsIndex = 7;
  // Four records are two starts of two each, init and hide_banner, from the first facade and from
  // the menu's. The scene without a facade and the panel add none.
  EXPECT_EQ(adKinds().size(), 4u) << "without a facade the panel asks nothing";
}

TEST_F(Facade, SdkCallbacksEachWriteTheirLine) {
  installSdk();
  ASSERT_TRUE(world.loadSceneNow(2));
  struct Case {
    // A pointer to member, so one loop can call every callback on the same facade.
    void (VelmorantAds::*callback)();
    const char* line;
    Level level;
  };
  // The texts must match the facade's letter for letter, spelling included. The two native ad
  // callbacks are expected at error level, the others at info.
  const std::vector<Case> cases = {
      {&VelmorantAds::onInterstitialAdShown, "Native Callabcks onInterstitialAdShown", Level::Info},
      {&VelmorantAds::onInterstitialAdClicked, "Native Callabcks onInterstitialAdClicked", Level::Info},
      {&VelmorantAds::onVideoAdShown, "Native Callabcks onVideoAdShown", Level::Info},
      {&VelmorantAds::onVideoAdClicked, "Native Callabcks onVideoAdClicked", Level::Info},
      {&VelmorantAds::onRewardedVideoAdShown, "Native Callabcks onRewardedVideoAdShown", Level::Info},
      {&VelmorantAds::onRewardedVideoAdClick, "Native Callabcks onRewardedVideoAdClick", Level::Info},
      {&VelmorantAds::onPopupAdShown, "Native Callabcks onPopupAdShown", Level::Info},
      {&VelmorantAds::onNativeAdLoaded, "Native Callabcks onNativeAdLoaded", Level::Error},
      {&VelmorantAds::onNativeAdFailedToLoad, "Native Callabcks onNativeAdFailedToLoad", Level::Error},
      {&VelmorantAds::onSdkInitialized, "Native Callabcks onSdkInitialized", Level::Info},
  };
  for (const auto& c : cases) {
    Capture cap;
    (facade->*c.callback)();
    // Stops the test here when nothing was logged, since the next lines read entry 0.
    ASSERT_EQ(cap.entries().size(), 1u) << c.line;
    EXPECT_EQ(cap.entries()[0].text, c.line);
    EXPECT_EQ(cap.entries()[0].level, c.level) << c.line;
  }
  Capture cap;
  facade->onRewardedVideoAdCompleted();
  EXPECT_TRUE(cap.entries().empty()) << "no reward exists";
}

TEST_F(Facade, InPreviewAnInterstitialShowsACardAndTheSdkReportsIt) {
  // With preview on, the interstitial becomes a card that the test can inspect and close. The card
  // is there as soon as the call returns, but the shown callback needs another frame.
  installSdk({.preview = true});
  ASSERT_TRUE(world.loadSceneNow(2));
  frames(1);
  Capture cap;
  facade->ShowInterstitial(6);
  ASSERT_TRUE(sdk->cardShowing());
  EXPECT_EQ(sdk->card()->placement, 6);
  frames(1);
  EXPECT_EQ(cap.count("Native Callabcks onInterstitialAdShown"), 1);
  EXPECT_TRUE(sdk->closeCard());
  EXPECT_FALSE(sdk->cardShowing());
}
