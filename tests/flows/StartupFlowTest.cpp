// The start-up scene (scene 0) headless, in-process, as the program starts it: the consent screen on a
// fresh installation, the stored consent on the next start, the start-up window with no network, and
// the remote documents as a local server serves them.
#include <gtest/gtest.h>

#include "PublisherFlowWorld.hpp"

using namespace flowtest;

namespace {

// The six seconds to the menu run from the OK click, so this test has to accept the consent before
// it can time anything; how long the page stood open beforehand does not count.
TEST_F(StartupFlow, AFreshStartShowsTheConsentScreenAndOkStoresConsentAndOpensTheMenu) {
  shipLocalDocument("", "");
  start();
  EXPECT_EQ(scene(), "Startup");
  ASSERT_TRUE(runLiveUntil([&] { return shown("consentad_untickpanel"); }, 2.0f))
      << "the first page never showed";
  EXPECT_FALSE(shown("consenttad_tickpanel"));
  EXPECT_FALSE(shown("UserSplash"));
  EXPECT_EQ(anyNamed("PrivacyText")->getComponent<platform::ui::Label>()->text,
            "Your progress stays on this device.");
  EXPECT_EQ(game::read(world, game::kConsentAd), 0);

  click("ButtonTick");
  EXPECT_TRUE(shown("consenttad_tickpanel"));
  click("ButtonConsentOkTicked");
  // Read once the stored 1 and the splash can be checked. If OK lands at 1.2 s, the menu is due at
  // 7.2 s, give or take 0.05 s.
  const double okAt = world.time().time;
  EXPECT_EQ(game::read(world, game::kConsentAd), 1);
  EXPECT_TRUE(shown("UserSplash"));
  EXPECT_FALSE(shown("consentad_untickpanel"));

  // The result is the world time at which the condition held, or empty after 8 s without it, hence
  // the assertion before it is dereferenced.
  auto menuAt = runUntil([&] { return scene() == "Menu"; }, 8.0f);
  ASSERT_TRUE(menuAt);
  EXPECT_NEAR(*menuAt - okAt, 6.0, 0.05);
  world.frame(kFrame);
  EXPECT_TRUE(shown("panelMain"));
  EXPECT_TRUE(find("Quorvanelocal")) << "the loader is kept across the load";
  EXPECT_TRUE(find("LoadAdIcon"));
}

TEST_F(StartupFlow, ASecondStartSkipsTheConsentScreen) {
  shipLocalDocument("", "");
  // Written before start(), so the scene already finds the value that the OK button stores in the
  // test above.
  game::write(world, game::kConsentAd, 1);
  start();
  bool consentShown = false;
  auto menuAt = runLiveUntil(
      [&] {
        // The flag latches: a page that showed at one check and was hidden by the next still
        // counts. Looking once in the menu would miss it.
        consentShown = consentShown || shown("consentad_untickpanel");
        return scene() == "Menu";
      },
      8.0f);
  ASSERT_TRUE(menuAt);
  EXPECT_FALSE(consentShown);
  // Nothing is subtracted here: with no click to wait for, the six seconds count from the
  // beginning of the world's clock.
  EXPECT_NEAR(*menuAt, 6.0, 0.05);
}

TEST_F(StartupFlow, WithNoNetworkTheStartupWindowClosesAtTenSecondsInTheMenu) {
  platform::net::setReachabilityOverride(Reachability::NotReachable);
  shipLocalDocument(local.url("/account"), local.url("/global"));
  game::write(world, game::kConsentAd, 1);
  start();
  // The two runs bracket the ten-second mark: at 9.9 s the window is still open, at 10.1 s it is
  // closed. The menu is already there at the first check, so the window outlives the change of
  // scene.
  run(9.9f);
  EXPECT_EQ(scene(), "Menu");
  EXPECT_TRUE(Quorvanelocal::onetimetimer);
  EXPECT_FALSE(Quorvanelocal::onetimecall) << "offline at configuration: the chain ended at once";
  run(0.2f);
  EXPECT_FALSE(Quorvanelocal::onetimetimer);
  EXPECT_EQ(QuorvaneAds::shared().isadIDS_loadcounter, 1);
  EXPECT_EQ(QuorvaneAds::shared().xmltype, XML::AGlobal);
  // Counts cannot be negative, so a sum of zero means that neither address was asked for, although
  // both were configured.
  EXPECT_EQ(accountRequests + globalRequests, 0);
  EXPECT_EQ(log.count("ZRT SDK::Internet not Available. Dont Expect any ads."), 1);
}

TEST_F(StartupFlow, ALocalServerServesTheRemoteDocumentsDuringTheWindow) {
  shipLocalDocument(local.url("/account"), local.url("/global"));
  start();
  // Nothing clicks OK in this test, so the chain has to settle without consent. The 9 s limit
  // keeps the wait inside the ten-second window.
  ASSERT_TRUE(runLiveUntil([] { return !Quorvanelocal::onetimecall; }, 9.0f)) << "the chain did not settle";
  const QuorvaneAds& ads = QuorvaneAds::shared();
  EXPECT_EQ(accountRequests.load(), 1);
  EXPECT_EQ(globalRequests.load(), 1);
  // Offline, the same two fields stop at AGlobal and 1. Two documents fetched bring the counter to
  // 2, one step further and not two.
  EXPECT_EQ(ads.xmltype, XML::Global);
  EXPECT_EQ(ads.isadIDS_loadcounter, 2);
  EXPECT_EQ(game::AGameUtils::shared().MORE_APPS_DN, "Global Pub");
  EXPECT_EQ(log.count("LoadAdIcon Call loadAddsicon "), 1);
  EXPECT_EQ(log.count("Ads Not Initialized"), 0);
}

TEST_F(StartupFlow, TheShippedLocalDocumentIsReadOnAFreshStart) {
  publisher::files::setShippedAssetFolder(std::filesystem::path(PG_REPO_ASSETS) / "StreamingAssets");
  platform::Config repo;
  repo.load(std::filesystem::path(PG_REPO_ASSETS) / "config.json");
  // Folder, passphrase and reachability are all set before start(), because the document's results
  // are checked straight after it, with no wait between.
  game::AGameUtils::shared().Cipher_Passwords = repo.textOr("cipher_passphrase", "");
  platform::net::setReachabilityOverride(
      Reachability::NotReachable);  // its remote addresses go nowhere anyway
  start();
  EXPECT_EQ(QuorvaneAds::shared().xmltype, XML::AGlobal);
  // Only presence is checked, so the shipped document can change its value without breaking the
  // test.
  EXPECT_FALSE(QuorvaneAds::shared().AUR.empty());
  EXPECT_EQ(log.count("Ads Not Initialized"), 0);
  ASSERT_TRUE(runLiveUntil([&] { return shown("consentad_untickpanel"); }, 2.0f));
  EXPECT_GT(
      anyNamed("consentad_untickpanel")->getComponent<platform::ui::Image>()->sprite()->texture()->width(),
      8);
}

}  // namespace
