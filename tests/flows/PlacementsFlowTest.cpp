// The publisher's scripts where the scenes place them, headless and in-process: the cross-promotion
// icon on the menu (Android and desktop), its badge and the icon ad with their timings, the native-ad
// panels of the outcome panels, the menu's consent control and privacy screen, the consent screen's
// tick, and the start-up analytics once per process.
#include <gtest/gtest.h>

#include "PublisherFlowWorld.hpp"
#include "app/AdPreviewCard.hpp"
#include "platform/sdk/AdMediationSdk.hpp"
#include "publisher/crosspromo/MiniADdIcon_script.hpp"
#include "scenes/GameScene.hpp"

using namespace flowtest;

namespace {

// Adds to the start-up fixture the shorthands the tests below share: a document with two apps, a
// start that runs through to the menu, and lookups of the icon and of the SDK's recorded start.
class Placements : public StartupFlow {
 protected:
  // A local document listing two apps whose icons the local server serves.
  void shipTwoApps() {
    // The package is named by the icon's file name: the address ending in /icons/com.pub.one.png
    // leads to a store link with id=com.pub.one, which the Android test checks. UR and AUR stay
    // empty, so the two apps come from this local document and not from the server's /account or
    // /global answer.
    ship("UserDetails.xml", encrypt("<Root><IDs NativePopupCount='2' DN='Local Pub' UR='' AUR='' Package1='" +
                                    local.url("/icons/com.pub.one.png") + "' Package2='" +
                                    local.url("/icons/com.pub.two.png") + "'/></Root>"));
  }
  // A start that goes on to the menu (consent stored, so the splash shows for 6 s).
  void startToMenu() {
    // The stored consent has to be in place before start() loads the scene, since the scene
    // decides from it whether to ask.
    game::write(world, game::kConsentAd, 1);
    start();
    // The limit of 8 s leaves 2 s beyond the splash's 6 s for pictures and documents that arrive
    // from the worker.
    ASSERT_TRUE(runLiveUntil([&] { return scene() == "Menu"; }, 8.0f));
  }
  // Gives null both when no such object exists and when it carries no Image, so a caller that
  // dereferences the result relies on the menu being loaded.
  const platform::ui::Image* iconImage() const {
    platform::GameObject* icon = anyNamed("MiniADdIcon");
    return icon ? icon->getComponent<platform::ui::Image>() : nullptr;
  }
  // The order of the conditions matters: the image is dereferenced after shown() has confirmed the
  // object. An enabled Image without a sprite does not count as showing.
  bool iconShowing() const {
    const platform::ui::Image* image = iconImage();
    return shown("MiniADdIcon") && image->enabled() && image->sprite() != nullptr;
  }
  // Looks the object up anew at each call and dereferences it unchecked, so it is for use once the
  // menu is loaded.
  crosspromo::MiniADdIcon_script& icon() const {
    return *anyNamed("MiniADdIcon")->getComponent<crosspromo::MiniADdIcon_script>();
  }
  // The SDK's last "init" record.
  bool lastInitConsent() const {
    // EXPECT is used because gtest's ASSERT macros cannot return from a function with a bool
    // result. With no record the check fails and the function returns false instead of calling
    // back() on an empty list.
    const auto inits = adRequests("init");
    EXPECT_FALSE(inits.empty());
    return !inits.empty() && inits.back()["consent"].get<bool>();
  }
};

TEST_F(Placements, OnAndroidTheMenuShowsTheIconWhichBlinksSlidesAndOpensTheStorePage) {
  // Set before the start because the off-Android test shows that without it the app list stays
  // empty. The object is shared by the process; the fixture's destructor resets it for the next
  // test.
  QuorvaneAds::shared().android = true;
  shipTwoApps();
  startToMenu();
  ASSERT_EQ(QuorvaneAds::shared().arlist.size(), 2u);
  // This time is the zero point for the blink and slide checks below. It is the first frame on
  // which the icon was seen, so it is exact to about one frame.
  const auto showingAt = runLiveUntil([&] { return iconShowing(); }, 3.0f);
  ASSERT_TRUE(showingAt) << "the icon never showed";
  world.frame(kFrame);
  EXPECT_TRUE(shown("MiniADdIconClose"));
  EXPECT_TRUE(shown("CrossPromoBadge"));
  EXPECT_GE(iconRequests.load(), 1);

  // Copied by value, because the script changes the field when it slides to the other app. Which
  // app comes first is not fixed, so either name is accepted below.
  const std::string first = icon().tempaddpackage;
  click("MiniADdIcon");
  EXPECT_EQ(log.count("Open link: market://details?id=" + first), 1);
  EXPECT_TRUE(first == "com.pub.one" || first == "com.pub.two") << first;

  // The badge blinks: hidden 2.5 s after it came, back 0.5 s later.
  const auto dotOff = runLiveUntil([&] { return !shown("CrossPromoBadgeDot"); }, 3.0f);
  ASSERT_TRUE(dotOff);
  // The click above has used up a few frames of the 2.5 s, so the 3 s wait is long enough. Both
  // times are world time, not real time, and the pauses of runLiveUntil do not distort the
  // difference.
  EXPECT_NEAR(*dotOff - *showingAt, 2.5, 3 * kFrame);
  const auto dotOn = runLiveUntil([&] { return shown("CrossPromoBadgeDot"); }, 1.0f);
  ASSERT_TRUE(dotOn);
  EXPECT_NEAR(*dotOn - *dotOff, 0.5, 2 * kFrame);

  // The first slide comes 4 s after the app was picked and brings the other app.
  const auto slid = runLiveUntil([&] { return icon().tempaddpackage != first; }, 4.0f);
  ASSERT_TRUE(slid) << "no slide";
  // The package changes after the old icon has slid out: 4 + 110 / 200 = 4.55 s. The badge checks
  // end about 3.0 s after the icon came, so some 1.5 s of the 4 s limit is used.
  EXPECT_NEAR(*slid - *showingAt, 4.55, 0.2) << "4 s to the slide, then 110 units at 200 a second";
  click("MiniADdIcon");
  // The count is 1 and not 2 because the package differs from the first, which makes this another
  // log line.
  EXPECT_EQ(log.count("Open link: market://details?id=" + icon().tempaddpackage), 1);
}

// The android flag keeps the value of a fresh QuorvaneAds, while the document still lists two
// apps, so the platform is what differs from the test above.
TEST_F(Placements, OffAndroidTheIconAndItsDecorationsStayHidden) {
  shipTwoApps();
  startToMenu();
  // Longer than the 3 s within which the Android test expects the icon, so a late icon would be
  // caught.
  runLive(5.0f);
  EXPECT_TRUE(QuorvaneAds::shared().arlist.empty());
  EXPECT_FALSE(iconShowing());
  EXPECT_FALSE(shown("MiniADdIconClose"));
  EXPECT_FALSE(shown("CrossPromoBadge"));
  // Checks the Image by itself: iconShowing() would also be false if just the object were hidden.
  EXPECT_FALSE(iconImage()->enabled());
}

TEST_F(Placements, TheMenuAsksForItsBannerItsIconAdOnItsTimingsAndTheSelectionInterstitial) {
  shipLocalDocument("", "");
  start();  // the start-up scene's facade initialises the SDK, as in every run of the game
  // Loading the menu directly skips the splash, so openedAt is the moment the menu's timers begin.
  world.loadSceneNow(scenes::kMenuScene);
  const double openedAt = world.time().time;
  // Ends after the third show at 11.0 s and before the destroy that would follow it at 16.0 s, so
  // exactly five records are expected.
  run(11.3f);
  std::vector<std::pair<std::string, double>> iconAds;
  // The log holds requests from other senders too. Filtering by object keeps the icon slot's own,
  // and subtracting openedAt turns their world time into time since the menu opened.
  for (const auto& line : data.lines("ads.jsonl"))
    if (line.value("object", "") == "IconAdSlot") {
      EXPECT_EQ(line["placement"], 1);
      iconAds.emplace_back(line["kind"], line["t"].get<double>() - openedAt);
    }
  // The cycle is 5 s shown and 0.5 s away, so a new show comes every 5.5 s: 0, 5.5, 11.0.
  const std::vector<std::pair<std::string, double>> expected = {{"icon_show", 0.0},
                                                                {"icon_destroy", 5.0},
                                                                {"icon_show", 5.5},
                                                                {"icon_destroy", 10.5},
                                                                {"icon_show", 11.0}};
  // Has to stop the test on a mismatch, because the loop indexes iconAds by the length of the
  // expected list.
  ASSERT_EQ(iconAds.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(iconAds[i].first, expected[i].first) << i;
    EXPECT_NEAR(iconAds[i].second, expected[i].second, 2 * kFrame) << i;
  }
  EXPECT_GE(log.count("ShowSmartBanner"), 1);

  click("ButtonOptions");
  // Earlier interstitials may be in the list as well; the last entry is the one this click caused.
  const auto ads = adRequests("interstitial");
  ASSERT_FALSE(ads.empty());
  EXPECT_EQ(ads.back()["placement"], 7) << "the car and controls screen";
}

TEST_F(Placements, TheOutcomePanelsCarryANativeAdPanelWhoseCloseButtonComesAfterFiveSeconds) {
  struct Case {
    const char* panel;
    int placement;
  };
  // The order of the cases matters: the analytics log runs on through both, so the event count is
  // 1 after the completed panel and 2 after the crashed one.
  for (const Case& c : {Case{"egCompleted", 6}, Case{"egCrashed", 5}}) {
    // The level is started again for each case, so the second panel does not inherit the state the
    // first one left.
    play(0);
    world.frame(kFrame);
    platform::GameObject& panel = *anyNamed(c.panel);
    // The panel is switched on directly, without winning or crashing, so its timer starts at a
    // known moment.
    panel.setActive(true);
    const double shownAt = world.time().time;
    // Brackets the delay from both sides: still hidden at 4.9 s, then a window up to 5.4 s in
    // which the button must come.
    run(4.9f);
    EXPECT_FALSE(shown("NativeAdCross")) << c.panel;
    const auto crossAt = runUntil([&] { return shown("NativeAdCross"); }, 0.5f);
    ASSERT_TRUE(crossAt) << c.panel;
    EXPECT_NEAR(*crossAt - shownAt, 5.0, 2 * kFrame);
    EXPECT_EQ(analytics("NativeAd_OnScene2").size(), c.placement == 6 ? 1u : 2u);
    EXPECT_TRUE(anyNamed("CrossPromoSlot")) << "the cross-promotion icon is on the panel";
    click("NativeAdCross");
    EXPECT_FALSE(shown("NativeAdPanel"));
    const auto hidden = adRequests("hide_native");
    ASSERT_FALSE(hidden.empty()) << c.panel;
    // In the second case the list still holds the first case's request, so the placement of the
    // last entry is what proves that this panel was hidden.
    EXPECT_EQ(hidden.back()["placement"], c.placement);
  }
}

TEST_F(Placements, TheMenusConsentControlWithdrawsAndGivesConsentAndTellsTheSdk) {
  // Both keys are written before the menu loads, since its facade reads the consent while starting
  // the SDK.
  game::write(world, game::kConsentAd, 1);
  game::write(world, game::kConsentAnswered, 1);
  world.loadSceneNow(scenes::kMenuScene);
  world.frame(kFrame);
  EXPECT_TRUE(lastInitConsent()) << "the menu's facade starts the SDK with the stored consent";
  auto label = [&] { return anyNamed("ButtonAdConsentLabel")->getComponent<platform::ui::Label>()->text; };
  EXPECT_EQ(label(), "PERSONAL ADS: ON");

  click("ButtonAdConsent");
  // The default of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(world.service<platform::Prefs>().getInt("ConsentAd", -1), 0);
  // A withdrawal clears the answered mark as well as the consent; ConsentAd = 0 alone would look
  // the same as a refusal on the consent screen, which is not asked again.
  EXPECT_EQ(world.service<platform::Prefs>().getInt("ConsentAnswered", -1), 0) << "the next start asks again";
  EXPECT_FALSE(lastInitConsent());
  EXPECT_EQ(label(), "PERSONAL ADS: OFF");

  click("ButtonAdConsent");
  EXPECT_EQ(world.service<platform::Prefs>().getInt("ConsentAd", -1), 1);
  EXPECT_TRUE(lastInitConsent());
  EXPECT_EQ(label(), "PERSONAL ADS: ON");
}

TEST_F(Placements, ThePrivacyButtonOpensThePrivacyScreenWhoseAcceptIsStoredAndReported) {
  shipLocalDocument("", "");
  start();  // the start-up loader gives the publisher layer its passphrase
  world.loadSceneNow(scenes::kMenuScene);
  world.frame(kFrame);
  EXPECT_FALSE(shown("PrivacyScreen"));
  // Hides may have been recorded before the click, so the test compares with this count and does
  // not look for a first one.
  const std::size_t bannerHides = adRequests("hide_banner").size();
  click("ButtonLink");
  EXPECT_TRUE(shown("PrivacyScreen"));
  EXPECT_TRUE(shown("privacypanal")) << "not accepted yet";
  EXPECT_GT(adRequests("hide_banner").size(), bannerHides) << "PrivacyPolicyAd hides the banner";
  // The text comes from the encrypted UserContent.txt the fixture ships, so the match also shows
  // that it was decrypted with the right passphrase.
  EXPECT_EQ(anyNamed("PrivacyBody")->getComponent<platform::ui::Label>()->text,
            "Your progress stays on this device.");

  click("ButtonAccept");
  EXPECT_EQ(world.service<platform::Prefs>().getInt("PrivacyAccepted", -1), 1);
  EXPECT_EQ(analytics("PrivacyAccepted").size(), 1u);
  EXPECT_TRUE(shown("PrivacyLoading"));
  // The menu reloads after a short loading display, so 0.6 s is run before looking. The scene's
  // name is Menu before and after; the closed privacy screen is the sign of the reload.
  run(0.6f);
  EXPECT_EQ(scene(), "Menu");
  EXPECT_FALSE(shown("PrivacyScreen")) << "the menu was loaded again";

  click("ButtonLink");
  EXPECT_TRUE(shown("PrivacyScreen"));
  EXPECT_FALSE(shown("privacypanal")) << "accepted once";
  click("ButtonPrivacyBack");
  EXPECT_FALSE(shown("PrivacyScreen"));
}

TEST_F(Placements, TheConsentScreensOkStoresTheTickAndStartsTheSdkWithIt) {
  struct Case {
    bool tick;
    int stored;
  };
  // Both keys are put back to 0 at the top of each case, otherwise the second would find the first
  // one's answer stored and would not be asked.
  for (const Case& c : {Case{false, 0}, Case{true, 1}}) {
    shipLocalDocument("", "");
    game::write(world, game::kConsentAd, 0);
    game::write(world, game::kConsentAnswered, 0);
    start();
    ASSERT_TRUE(runLiveUntil([&] { return shown("consentad_untickpanel"); }, 2.0f));
    EXPECT_FALSE(lastInitConsent()) << "nothing given yet";
    if (c.tick) click("ButtonTick");
    // The screen has a separate OK button for each state of the tick, so the name clicked has to
    // match whether ButtonTick was pressed.
    click(c.tick ? "ButtonConsentOkTicked" : "ButtonConsentOk");
    EXPECT_EQ(world.service<platform::Prefs>().getInt("ConsentAd", -1), c.stored) << c.tick;
    EXPECT_EQ(lastInitConsent(), c.tick);
    ASSERT_TRUE(runUntil([&] { return scene() == "Menu"; }, 7.0f));
    EXPECT_EQ(lastInitConsent(), c.tick) << "the menu's facade starts the SDK with the stored consent";

    // The next start does not ask again, whatever the answer was.
    start();
    runLive(0.5f);
    // With the tick left off ConsentAd is still 0 here, so it is the answered mark, not the
    // consent, that keeps the question away.
    EXPECT_FALSE(shown("consentad_untickpanel")) << c.tick;
    EXPECT_TRUE(shown("UserSplash"));
  }
}

TEST_F(Placements, TheStartUpAnalyticsGoOutOncePerProcessInTheStartUpScene) {
  shipLocalDocument("", "");
  start();
  EXPECT_EQ(analytics("GameStarted").size(), 1u);
  world.loadSceneNow(scenes::kMenuScene);
  run(0.5f);
  // Level indices count from 0 and the event names from 1: playing 0 and 1 sends LevlStarted1 and
  // LevlStarted2.
  for (int level : {0, 1}) {
    play(level);
    run(1.5f);
  }
  // A second start in the same process. The fixture resets the process-wide flags when it is built
  // and destroyed, not here, so GameStarted must stay at one.
  start();
  run(0.5f);
  EXPECT_EQ(analytics("GameStarted").size(), 1u);
  EXPECT_EQ(analytics("LevlStarted1").size(), 1u);
  EXPECT_EQ(analytics("LevlStarted2").size(), 1u);
}

}  // namespace

namespace {

TEST_F(Placements, AStoreLinkWithNoStoreSaysSoOnScreenForAMoment) {
  shipLocalDocument("", "");
  start();  // the SDK is initialised, so RATE US asks it for the store link
  world.loadSceneNow(scenes::kMenuScene);
  world.frame(kFrame);
  EXPECT_FALSE(shown("LinkNoticeCard"));
  click("ButtonRateUs");
  // Read after click() has run its two frames, so the card may already have been up for a moment;
  // the tolerance of three frames below allows for that.
  const double toldAt = world.time().time;
  EXPECT_TRUE(shown("LinkNoticeCard"));
  EXPECT_EQ(anyNamed("LinkNoticeText")->getComponent<platform::ui::Label>()->text, "No store on this device");
  const auto gone = runUntil([&] { return !shown("LinkNoticeCard"); }, 4.0f);
  ASSERT_TRUE(gone);
  EXPECT_NEAR(*gone - toldAt, 2.5, 3 * kFrame);
}

}  // namespace

namespace {

// --ads-preview: the card over the game takes every press, and its CLOSE button closes it.
TEST(AdPreview, TheInterstitialCardTakesThePressesUntilItsCloseButtonClosesIt) {
  // Builds its own world instead of using the fixture, because the preview option has to be set
  // before the systems are installed.
  sdktest::TempDataDir data;
  platform::World world;
  app::Options options;
  options.headless = true;
  options.adsPreview = true;
  app::installSystems(world, options, std::nullopt);
  scenes::registerScenes(world);
  world.loadSceneNow(scenes::kMenuScene);
  auto* sdk = world.system<platform::sdk::AdMediationSdk>();
  ASSERT_TRUE(sdk->initialize(false, {}));
  ASSERT_TRUE(sdk->showInterstitial(4));
  ASSERT_TRUE(world.find("AdPreviewCard")) << "the card's object is there";
  world.frame(kFrame);
  world.frame(kFrame);  // drawn once, its controls take presses from now on

  // GUI units are screen pixels at 1280 x 720 with y down; pointer positions have y up.
  auto& input = platform::Input::of(world);
  input.setScreenSize({1280, 720});
  // Press and release go to separate frames so that each is seen as its own event. The y axis is
  // flipped for the pointer: GUI y 350 becomes 720 - 350 = 370.
  auto clickAt = [&](float guiX, float guiY) {
    input.queuePointerButton(0, true, {guiX, 720.0f - guiY});
    world.frame(kFrame);
    input.queuePointerButton(0, false, {guiX, 720.0f - guiY});
    world.frame(kFrame);
  };
  // A press on PLAY's place under the card does not start the game.
  clickAt(230.0f, 350.0f);
  EXPECT_TRUE(sdk->cardShowing());
  EXPECT_FALSE(world.find("loadingforads")) << "the press did not reach the menu";
  // Half the width and height are added to the button's corner to hit its centre, so the test
  // follows the card if its layout constants change.
  clickAt(app::AdPreviewCard::kCloseX + app::AdPreviewCard::kCloseWidth / 2,
          app::AdPreviewCard::kCloseY + app::AdPreviewCard::kCloseHeight / 2);
  EXPECT_FALSE(sdk->cardShowing());
}

}  // namespace
