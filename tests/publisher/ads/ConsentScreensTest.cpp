// The consent and privacy screens in a small world: the pictures and the text they read from the
// shipped-asset folder, the stored consent, the wait for the main menu and the cached privacy text.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <thread>

#include "AdsWorld.hpp"
#include "PackCipher.hpp"
#include "game/StoredKeys.hpp"
#include "platform/crypto/StringCipher.hpp"
#include "platform/files/Files.hpp"
#include "platform/net/WebRequest.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/CraftedPictures.hpp"
#include "platform/render/OutsidePictures.hpp"
#include "platform/render/Texture.hpp"
#include "platform/ui/Widgets.hpp"
#include "publisher/ads/AdsConsentFirstController.hpp"
#include "publisher/ads/GameId.hpp"
#include "publisher/ads/PrivacyManager.hpp"
#include "publisher/ads/PrivacyTextGetter.hpp"
#include "publisher/ads/Privacy_PolicyUIText.hpp"
#include "publisher/documents/PublisherFiles.hpp"
#include "publisher/documents/QuorvaneAds.hpp"

using namespace std::chrono_literals;
using adstest::kFrame;

namespace {

// The fixture hands this same passphrase to QuorvaneAds. If the two differed, the shipped privacy
// text could not be decrypted.
constexpr const char* kPassphrase = "Hk6qB9oA0cL7iP0y";
constexpr const char* kPrivacy = "We keep your progress on this device.";

// Salt and IV are fixed, so the same text gives the same file content on every run.
std::string encrypt(const std::string& plain) {
  std::array<std::uint8_t, 32> salt{}, iv{};
  return publisher_pack::encryptText(plain, kPassphrase, salt, iv);
}

// Makes a plain picture with four bytes per pixel, so 64 by 32 needs 8192 bytes. The result is PNG
// data although shipAll() stores it under .jpg names, so loading must go by content and not by
// extension.
std::string picture(int width, int height) {
  platform::Image image{width, height,
                        std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4), 200)};
  const auto png = platform::encodePng(image);
  return std::string(png.begin(), png.end());
}

// Holds a start-up scene (0), a menu scene (1) and a folder of shipped files inside the test's
// data folder. The consent code keeps much of its state in statics, so the constructor clears it
// before a test and the destructor clears it again afterwards.
class ConsentTest : public adstest::AdsWorld {
 protected:
  ConsentTest() {
    // Refused pictures are remembered beyond a single scene, so a refusal in an earlier test could
    // otherwise keep a picture from being read here.
    platform::forgetRefusedPictures();
    publisher::files::setShippedAssetFolder(shipped());
    platform::files::ensureDir(shipped());
    // The shared object is replaced first and given its passphrase second; the other way round the
    // passphrase would be lost.
    publisher::QuorvaneAds::shared() = publisher::QuorvaneAds{};
    publisher::QuorvaneAds::shared().cipherPassphrase = [] { return std::string(kPassphrase); };
    ads::Privacy_PolicyUIText::check = false;
    ads::Privacy_PolicyUIText::result.clear();
    ads::PrivacyTextGetter::privacy_Content.clear();
    installSdk();
    world.addSystem(std::make_unique<platform::net::WebRequests>());
    // The scene is built on each load, so a test can change gameId and load scene 0 again to get
    // the new value.
    world.registerScene(0, "Startup", [this](platform::World& w) { buildStartup(w); });
    world.registerScene(1, "Menu", [](platform::World& w) { w.createObject("MenuMarker"); });
    shipAll("");
  }
  ~ConsentTest() override {
    publisher::files::setShippedAssetFolder(std::nullopt);
    publisher::QuorvaneAds::shared() = publisher::QuorvaneAds{};
    ads::Privacy_PolicyUIText::check = false;
    ads::Privacy_PolicyUIText::result.clear();
    ads::PrivacyTextGetter::privacy_Content.clear();
  }

  std::filesystem::path shipped() const { return data.path() / "shipped"; }
  // Returns nothing because ASSERT_TRUE needs a void function. A failed write marks the test as
  // failed but only leaves this helper, not the calling test.
  void ship(const std::string& name, const std::string& content) {
    ASSERT_TRUE(platform::files::writeWholeFileAtomic(shipped() / name, content));
  }
  // The id is put straight in front of each file name, so "G7" gives G7ConsentS1.jpg. The widths
  // 64, 48 and 32 differ so that a test can tell which picture arrived in which object.
  void shipAll(const std::string& id) {
    ship(id + "ConsentS1.jpg", picture(64, 32));
    ship(id + "ConsentS2.jpg", picture(48, 32));
    ship(id + "UserSplash.jpg", picture(32, 32));
    ship(id + "UserContent.txt", encrypt(kPrivacy));
  }

  // The start-up scene as far as these scripts see it: the game id, the facade, the three picture
  // objects (each with an Image) and the privacy label.
  void buildStartup(platform::World& w) {
    w.createObject("GameId").addComponent<ads::GameId>().gameid = gameId;
    addFacade(w);
    // Each page starts hidden, so a page that a test sees as shown was switched on by the
    // controller.
    auto page = [&](const char* name) {
      platform::GameObject& o = w.createObject(name);
      o.addComponent<platform::ui::Image>();
      o.setActive(false);
      return o.ref();
    };
    platform::GameObject& c = w.createObject("ConsentController");
    auto& consent = c.addComponent<ads::AdsConsentFirstController>();
    consent.consentad_untickpanel = page("consentad_untickpanel");
    consent.consenttad_tickpanel = page("consenttad_tickpanel");
    consent.UserSplash = page("UserSplash");
    auto& text = c.addComponent<ads::Privacy_PolicyUIText>();
    text.privacyUI.push_back(
        platform::refOf(w.createObject("PrivacyText").addComponent<platform::ui::Label>()));
  }

  // Steps whole frames until the given world time has passed; 0.5 s is 30 frames. The small
  // tolerance keeps a rounding error from adding one more frame. The sleep gives work outside the
  // frame loop, such as file reads, some real time to finish, since world time alone runs much
  // faster than the clock.
  void run(float seconds) {
    const double until = world.time().time + seconds - 1e-6;
    while (world.time().time < until) {
      world.frame(kFrame);
      std::this_thread::sleep_for(1ms);
    }
  }
  // Finds hidden objects as well as visible ones, skips those already destroyed and returns null
  // when no object has the name.
  platform::GameObject* anyNamed(std::string_view name) const {
    for (platform::GameObject* o : world.objects())
      if (o->name() == name && !o->isDestroyed()) return o;
    return nullptr;
  }
  // An object that does not exist counts as not shown, so a false result can also mean that the
  // scene has changed.
  bool shown(std::string_view name) const {
    platform::GameObject* o = anyNamed(name);
    return o && o->activeInHierarchy();
  }
  // The picture the object's Image shows: its width, or 0 for none.
  int pictureWidth(std::string_view name) const {
    // The object must exist and carry an Image. It may be hidden, which lets tests check pictures
    // on pages not yet opened.
    const auto& sprite = anyNamed(name)->getComponent<platform::ui::Image>()->sprite();
    return sprite ? sprite->texture()->width() : 0;
  }
  // Looked up on every call because each load of scene 0 builds a new controller; a reference kept
  // from before a load would point to the old one.
  ads::AdsConsentFirstController& consent() const {
    return *anyNamed("ConsentController")->getComponent<ads::AdsConsentFirstController>();
  }
  std::string scene() const { return world.activeScene()->name; }

  // Read by buildStartup() at each load, so it must be set before loadSceneNow(0).
  std::string gameId;
  // Captures from before the constructor body runs, so counts cover the whole test unless it calls
  // clear().
  platform::log::Capture log;
};

// Follows a player without stored consent through the first page, the tick and OK. The page must
// be visible after one frame, before its picture has loaded, and all three pictures must arrive
// even in the objects that stay hidden.
TEST_F(ConsentTest, AFirstStartShowsTheFirstPageAndOkStoresConsentAndOpensTheMenuSixSecondsLater) {
  world.loadSceneNow(0);
  world.frame(kFrame);
  EXPECT_TRUE(shown("consentad_untickpanel"))
      << "the first frame shows the page, its picture still on the way";
  run(0.5f);
  EXPECT_TRUE(shown("consentad_untickpanel"));
  EXPECT_FALSE(shown("consenttad_tickpanel"));
  EXPECT_FALSE(shown("UserSplash"));
  // Every picture arrived in its object, the privacy text in its label.
  EXPECT_EQ(pictureWidth("consentad_untickpanel"), 64);
  EXPECT_EQ(pictureWidth("consenttad_tickpanel"), 48);
  EXPECT_EQ(pictureWidth("UserSplash"), 32);
  EXPECT_EQ(anyNamed("UserSplash")->getComponent<platform::ui::Image>()->sprite()->pixelsPerUnit(), 128.0f);
  EXPECT_EQ(anyNamed("PrivacyText")->getComponent<platform::ui::Label>()->text, kPrivacy);
  EXPECT_EQ(log.count(""), 1) << "the empty game id is logged";

  consent().On_tickbutton();
  EXPECT_TRUE(shown("consenttad_tickpanel"));
  consent().On_Untickbutton();
  EXPECT_FALSE(shown("consenttad_tickpanel"));
  // Ticks again after the untick, so that OK is pressed with the tick page open and has to close
  // both pages.
  consent().On_tickbutton();

  // The time is taken before the first press, so a second press that restarted the wait would show
  // up as a longer delay.
  const double okAt = world.time().time;
  consent().On_consentokbutton();
  consent().On_consentokbutton();  // a second press changes nothing
  EXPECT_EQ(game::read(world, game::kConsentAd), 1);
  EXPECT_TRUE(shown("UserSplash"));
  EXPECT_FALSE(shown("consentad_untickpanel"));
  EXPECT_FALSE(shown("consenttad_tickpanel"));
  // A second press that repeated the work would make this count 2.
  EXPECT_EQ(log.count("ShowSmartBanner"), 1);
  // At 5.9 s the menu must not be open yet. Single frames then find the moment of the change, with
  // a limit of 8 s so that a menu that never opens fails the test instead of hanging it. The
  // tolerance of 0.05 s is three frames.
  run(5.9f);
  EXPECT_EQ(scene(), "Startup");
  while (scene() == "Startup" && world.time().time - okAt < 8.0) world.frame(kFrame);
  EXPECT_NEAR(world.time().time - okAt, 6.0, 0.05);
  EXPECT_EQ(scene(), "Menu");
}

TEST_F(ConsentTest, WithConsentStoredTheSplashShowsAndTheMenuFollowsAfterWithdrawTheConsentPagesReturn) {
  // Consent is stored before the scene loads, because the controller decides at its start which
  // page to show.
  game::write(world, game::kConsentAd, 1);
  world.loadSceneNow(0);
  world.frame(kFrame);
  EXPECT_TRUE(shown("UserSplash")) << "from the first frame on";
  run(0.5f);
  EXPECT_FALSE(shown("consentad_untickpanel"));
  EXPECT_TRUE(shown("UserSplash"));
  EXPECT_EQ(pictureWidth("UserSplash"), 32);
  EXPECT_EQ(pictureWidth("consentad_untickpanel"), 0) << "no consent page is read";
  EXPECT_FALSE(ads::Privacy_PolicyUIText::check)
      << "no privacy text is read in scene 0 once consent is given";
  // Together with the earlier frame and 0.5 s this makes about 6.1 s, just past the 6 s wait.
  run(5.6f);
  EXPECT_EQ(scene(), "Menu");

  world.loadSceneNow(0);
  // Withdrawing only has to clear the stored value here; the consent pages are expected after the
  // scene is loaded again.
  consent().On_withdraw();
  EXPECT_EQ(game::read(world, game::kConsentAd), 0);
  world.loadSceneNow(0);
  run(0.5f);
  EXPECT_TRUE(shown("consentad_untickpanel"));
  // The second OK handler must store consent just as On_consentokbutton() does.
  consent().On_consentokMainbutton();
  EXPECT_EQ(game::read(world, game::kConsentAd), 1);
}

// The third id would turn the name into ../upConsentS1.jpg, which leads out of the shipped folder.
// Such a name must be refused before an address is made, so imagePath1 stays empty and one log
// line names the refused file.
TEST_F(ConsentTest, TheGameIdPrefixesEveryFileAndIsNeverAPath) {
  struct Case {
    std::string id;
    bool safe;
  };
  for (const Case& c : {Case{"G7", true}, Case{"", true}, Case{"../up", false}}) {
    SCOPED_TRACE(c.id);
    gameId = c.id;
    // Files are written only for the plain ids, since ship() would otherwise write outside the
    // shipped folder itself.
    if (c.safe) shipAll(c.id);
    // Cleared for each id, so the expected single refusal belongs to this load.
    log.clear();
    world.loadSceneNow(0);
    run(0.3f);
    if (c.safe) {
      EXPECT_EQ(consent().imagePath1, publisher::files::fileAddress(shipped() / (c.id + "ConsentS1.jpg")));
      EXPECT_EQ(consent().imagePath2, publisher::files::fileAddress(shipped() / (c.id + "ConsentS2.jpg")));
      EXPECT_EQ(pictureWidth("consentad_untickpanel"), 64);
    } else {
      EXPECT_TRUE(consent().imagePath1.empty());
      EXPECT_EQ(log.count("Publisher file name refused (not a plain file name): ../upConsentS1.jpg"), 1);
    }
  }
}

// The page must not wait for a picture that never comes, or the player could not give consent and
// would be stuck on this screen.
TEST_F(ConsentTest, AFirstPageWhosePictureIsMissingStillShowsSoConsentCanBeGiven) {
  std::filesystem::remove(shipped() / "ConsentS1.jpg");
  world.loadSceneNow(0);
  run(0.5f);
  EXPECT_TRUE(shown("consentad_untickpanel"));
  EXPECT_EQ(pictureWidth("consentad_untickpanel"), 0) << "it keeps its laid-out look";
  EXPECT_EQ(log.count("Consent page shown without its picture"), 1);
  bool reported = false;
  // rfind with position 0 tests only the start of the text, so the details after the prefix may
  // vary.
  for (const auto& e : log.entries()) reported = reported || e.text.rfind("filenotfound", 0) == 0;
  EXPECT_TRUE(reported);
}

TEST_F(ConsentTest, AHostilePictureIsRefusedWithOneLineThePageStillShowsAndItIsNotReadAgain) {
  // Overwrites the good picture from the constructor with a JPEG that names a table it never
  // defines, so the file exists and is read but cannot be accepted.
  ship("ConsentS1.jpg", crafted::text(crafted::jpegNamingAnUndefinedTable()));
  const auto refusals = [&] {
    int n = 0;
    for (const auto& e : log.entries()) n += e.text.rfind("Picture refused: ", 0) == 0 ? 1 : 0;
    return n;
  };
  world.loadSceneNow(0);
  run(0.5f);
  EXPECT_TRUE(shown("consentad_untickpanel"));
  EXPECT_EQ(pictureWidth("consentad_untickpanel"), 0) << "it keeps its laid-out look";
  EXPECT_EQ(refusals(), 1);
  // The start-up scene again in the same run: the refused picture is not read a second time.
  world.loadSceneNow(0);
  run(0.5f);
  EXPECT_TRUE(shown("consentad_untickpanel"));
  // Still 1 after the second load: the refusal was remembered across scenes, while the page was
  // shown both times.
  EXPECT_EQ(refusals(), 1);
}

// The first load fills the static result, and the assertion makes sure of that before the file is
// removed. Scene 2 has its own label and text script, so the label can only be filled from the
// cache.
TEST_F(ConsentTest, ThePrivacyTextIsReadOnceAndShownFromTheCacheInLaterScenes) {
  world.loadSceneNow(0);
  run(0.2f);
  ASSERT_EQ(ads::Privacy_PolicyUIText::result, kPrivacy);

  // The file is gone: a later screen can only show the cached text.
  std::filesystem::remove(shipped() / "UserContent.txt");
  world.registerScene(2, "Other", [](platform::World& w) {
    platform::GameObject& o = w.createObject("Screen");
    auto& text = o.addComponent<ads::Privacy_PolicyUIText>();
    text.privacyUI.push_back(
        platform::refOf(w.createObject("OtherText").addComponent<platform::ui::Label>()));
  });
  world.loadSceneNow(2);
  run(0.1f);
  EXPECT_EQ(anyNamed("OtherText")->getComponent<platform::ui::Label>()->text, kPrivacy);
  // The missing file must not even be reported, which shows that the later screen did not try to
  // read it.
  EXPECT_EQ(log.count("Privacy text not found: " + (shipped() / "UserContent.txt").string()), 0);
}

// Uses the getter on its own, without loading a scene. The text is there as soon as the call
// returns, while the picture needs frames to arrive; the getter and the Image must then hold the
// same sprite.
TEST_F(ConsentTest, ThePrivacyTextGetterReadsTheTextAndKeepsTheSplash) {
  platform::GameObject& o = world.createObject("Getter");
  auto& getter = o.addComponent<ads::PrivacyTextGetter>();
  platform::GameObject& splash = world.createObject("G_loadingsplash");
  splash.addComponent<platform::ui::Image>();
  getter.G_loadingsplash = splash.ref();
  getter.onloadprivacycontent();
  EXPECT_EQ(ads::PrivacyTextGetter::privacy_Content, kPrivacy);
  run(0.3f);
  ASSERT_TRUE(getter.tempaddsprite);
  EXPECT_EQ(getter.tempaddsprite, splash.getComponent<platform::ui::Image>()->sprite());
  EXPECT_EQ(getter.imagePath, publisher::files::fileAddress(shipped() / "UserSplash.jpg"));

  // A text that does not decrypt changes nothing.
  ship("UserContent.txt", encrypt("x").substr(4));
  getter.onloadprivacycontent();
  EXPECT_EQ(ads::PrivacyTextGetter::privacy_Content, kPrivacy);
}

// Both panels start hidden, so the manager must open the privacy panel at its start and the
// loading panel on Accept. The menu is still closed after 0.45 s and open by 0.55 s, on either
// side of the half second.
TEST_F(ConsentTest, ThePrivacyScreenShowsUntilAcceptedAndAcceptOpensTheMenuHalfASecondLater) {
  auto build = [](platform::World& w) {
    platform::GameObject& panel = w.createObject("privacypanal");
    panel.setActive(false);
    platform::GameObject& loading = w.createObject("loading");
    loading.setActive(false);
    auto& manager = w.createObject("PrivacyManager").addComponent<ads::PrivacyManager>();
    manager.privacypanal = panel.ref();
    manager.loading = loading.ref();
  };
  world.registerScene(3, "Privacy", build);
  world.loadSceneNow(3);
  world.frame(kFrame);
  EXPECT_TRUE(shown("privacypanal"));

  // This reference is good only while scene 3 is loaded, so it is not used after the menu opens.
  auto& manager = *anyNamed("PrivacyManager")->getComponent<ads::PrivacyManager>();
  manager.Accept();
  EXPECT_EQ(game::read(world, game::kPrivacyAccepted), 1);
  EXPECT_TRUE(shown("loading"));
  run(0.45f);
  EXPECT_EQ(scene(), "Privacy");
  run(0.1f);
  EXPECT_EQ(scene(), "Menu");
  const auto names = events();
  EXPECT_EQ(std::count(names.begin(), names.end(), "PrivacyAccepted"), 1);

  // The acceptance is in the stored preferences, which a scene change does not clear, so the newly
  // built manager leaves the panel hidden.
  world.loadSceneNow(3);
  world.frame(kFrame);
  EXPECT_FALSE(shown("privacypanal")) << "accepted once, not asked again";
}

}  // namespace
