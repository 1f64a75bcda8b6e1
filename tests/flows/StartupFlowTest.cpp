// The start-up scene (scene 0) headless, in-process, as the program starts it: the consent screen on a
// fresh installation, the stored consent on the next start, the start-up window with no network, and
// the remote documents as a local server serves them.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include "FlowWorld.hpp"
#include "crosspromo/LoadAdIcon.hpp"
#include "game/StoredKeys.hpp"
#include "menu/AGameUtils.hpp"
#include "platform/crypto/StringCipher.hpp"
#include "platform/files/Files.hpp"
#include "platform/input/Input.hpp"
#include "platform/net/LocalServer.hpp"
#include "platform/net/Reachability.hpp"
#include "platform/render/Texture.hpp"
#include "platform/ui/Widgets.hpp"
#include "publisher/PublisherFiles.hpp"
#include "publisher/QuorvaneAds.hpp"
#include "publisher/Quorvanelocal.hpp"
#include "scenes/MenuScene.hpp"
#include "scenes/StartupScene.hpp"

using namespace flowtest;
using namespace std::chrono_literals;
using platform::net::Reachability;
using publisher::QuorvaneAds;
using publisher::Quorvanelocal;
using publisher::XML;

namespace {

constexpr const char* kPassphrase = "Fw3kQ8zL1mN6pR2s";

std::string encrypt(const std::string& plain) {
  std::array<std::uint8_t, 32> salt{}, iv{};
  return platform::crypto::encryptText(plain, kPassphrase, salt, iv);
}

std::string picture() {
  const auto png = platform::encodePng(platform::Image{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 180)});
  return std::string(png.begin(), png.end());
}

class StartupFlow : public FlowWorld {
 protected:
  StartupFlow() {
    resetProcessState();
    menu::AGameUtils::shared().Cipher_Passwords = kPassphrase;
    publisher::files::setShippedAssetFolder(shipped());
    platform::files::ensureDir(shipped());
    for (const char* name : {"ConsentS1.jpg", "ConsentS2.jpg", "UserSplash.jpg", "Disclaimer.png"})
      ship(name, picture());
    ship("UserContent.txt", encrypt("Your progress stays on this device."));
    ship("LoadText.txt", encrypt("One\nTwo"));
    platform::net::setReachabilityOverride(Reachability::ViaLocalAreaNetwork);

    local.server.Get("/account", [this](const httplib::Request&, httplib::Response& res) {
      ++accountRequests;
      res.set_content(encrypt("<A><IDs NativePopupCount='0'/></A>"), "text/plain");
    });
    local.server.Get("/global", [this](const httplib::Request&, httplib::Response& res) {
      ++globalRequests;
      res.set_content(encrypt("<G><IDs NativePopupCount='0' DN='Global Pub' UR='x' AUR='y'/></G>"),
                      "text/plain");
    });
    // One request per connection, so stopping the server never waits out a kept-alive one.
    local.server.set_keep_alive_max_count(1);
    local.start();
  }
  ~StartupFlow() override {
    platform::net::setReachabilityOverride(std::nullopt);
    publisher::files::setShippedAssetFolder(std::nullopt);
    resetProcessState();
    menu::AGameUtils::reload();
  }
  static void resetProcessState() {
    QuorvaneAds::shared() = QuorvaneAds{};
    Quorvanelocal::onetimecall = true;
    Quorvanelocal::onetimetimer = true;
  }

  std::filesystem::path shipped() const { return data.path() / "shipped"; }
  void ship(const std::string& name, const std::string& content) {
    ASSERT_TRUE(platform::files::writeWholeFileAtomic(shipped() / name, content));
  }
  void shipLocalDocument(const std::string& account, const std::string& global) {
    ship("UserDetails.xml", encrypt("<Root><IDs NativePopupCount='0' DN='Local Pub' UR='" + global +
                                    "' AUR='" + account + "'/></Root>"));
  }
  // A program start: scene 0 and its first frame.
  void start() {
    world.loadSceneNow(scenes::kStartupScene);
    world.frame(kFrame);
  }
  // Frames with a little real time between them for the web requests' worker.
  void runLive(float seconds) {
    const double until = world.time().time + seconds - 1e-6;
    while (world.time().time < until) {
      world.frame(kFrame);
      std::this_thread::sleep_for(1ms);
    }
  }
  std::optional<double> runLiveUntil(const std::function<bool()>& done, float limit) {
    const double until = world.time().time + limit;
    while (world.time().time < until) {
      world.frame(kFrame);
      std::this_thread::sleep_for(1ms);
      if (done()) return world.time().time;
    }
    return std::nullopt;
  }
  void click(std::string name) {
    platform::Input::of(world).queueClick(std::move(name));
    world.frame(kFrame);
    world.frame(kFrame);
  }
  std::string scene() const { return world.activeScene()->name; }

  net_test::LocalServer local;
  std::atomic<int> accountRequests{0}, globalRequests{0};
};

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
  EXPECT_EQ(game::read(game::kConsentAd), 0);

  click("ButtonTick");
  EXPECT_TRUE(shown("consenttad_tickpanel"));
  click("ButtonConsentOkTicked");
  const double okAt = world.time().time;
  EXPECT_EQ(game::read(game::kConsentAd), 1);
  EXPECT_TRUE(shown("UserSplash"));
  EXPECT_FALSE(shown("consentad_untickpanel"));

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
  game::write(game::kConsentAd, 1);
  start();
  bool consentShown = false;
  auto menuAt = runLiveUntil(
      [&] {
        consentShown = consentShown || shown("consentad_untickpanel");
        return scene() == "Menu";
      },
      8.0f);
  ASSERT_TRUE(menuAt);
  EXPECT_FALSE(consentShown);
  EXPECT_NEAR(*menuAt, 6.0, 0.05);
}

TEST_F(StartupFlow, WithNoNetworkTheStartupWindowClosesAtTenSecondsInTheMenu) {
  platform::net::setReachabilityOverride(Reachability::NotReachable);
  shipLocalDocument(local.url("/account"), local.url("/global"));
  game::write(game::kConsentAd, 1);
  start();
  run(9.9f);
  EXPECT_EQ(scene(), "Menu");
  EXPECT_TRUE(Quorvanelocal::onetimetimer);
  EXPECT_FALSE(Quorvanelocal::onetimecall) << "offline at configuration: the chain ended at once";
  run(0.2f);
  EXPECT_FALSE(Quorvanelocal::onetimetimer);
  EXPECT_EQ(QuorvaneAds::shared().isadIDS_loadcounter, 1);
  EXPECT_EQ(QuorvaneAds::shared().xmltype, XML::AGlobal);
  EXPECT_EQ(accountRequests + globalRequests, 0);
  EXPECT_EQ(log.count("ZRT SDK::Internet not Available. Dont Expect any ads."), 1);
}

TEST_F(StartupFlow, ALocalServerServesTheRemoteDocumentsDuringTheWindow) {
  shipLocalDocument(local.url("/account"), local.url("/global"));
  start();
  ASSERT_TRUE(runLiveUntil([] { return !Quorvanelocal::onetimecall; }, 9.0f)) << "the chain did not settle";
  const QuorvaneAds& ads = QuorvaneAds::shared();
  EXPECT_EQ(accountRequests.load(), 1);
  EXPECT_EQ(globalRequests.load(), 1);
  EXPECT_EQ(ads.xmltype, XML::Global);
  EXPECT_EQ(ads.isadIDS_loadcounter, 2);
  EXPECT_EQ(menu::AGameUtils::shared().MORE_APPS_DN, "Global Pub");
  EXPECT_EQ(log.count("LoadAdIcon Call loadAddsicon "), 1);
  EXPECT_EQ(log.count("Ads Not Initialized"), 0);
}

TEST_F(StartupFlow, TheShippedLocalDocumentIsReadOnAFreshStart) {
  publisher::files::setShippedAssetFolder(std::filesystem::path(PG_REPO_ASSETS) / "StreamingAssets");
  platform::Config repo;
  repo.load(std::filesystem::path(PG_REPO_ASSETS) / "config.json");
  menu::AGameUtils::shared().Cipher_Passwords = repo.textOr("cipher_passphrase", "");
  platform::net::setReachabilityOverride(
      Reachability::NotReachable);  // its remote addresses go nowhere anyway
  start();
  EXPECT_EQ(QuorvaneAds::shared().xmltype, XML::AGlobal);
  EXPECT_FALSE(QuorvaneAds::shared().AUR.empty());
  EXPECT_EQ(log.count("Ads Not Initialized"), 0);
  ASSERT_TRUE(runLiveUntil([&] { return shown("consentad_untickpanel"); }, 2.0f));
  EXPECT_GT(
      anyNamed("consentad_untickpanel")->getComponent<platform::ui::Image>()->sprite()->texture()->width(),
      8);
}

}  // namespace
