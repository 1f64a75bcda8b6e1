/*
 * Checks the ad scripts by the two traces they leave: captured log lines and the kinds of request
 * in the ad journal. The fixture loads a scene that holds the facade, and each test then adds a
 * script to an object and toggles, destroys or steps it. A table pairs most of the scripts with
 * what showing and hiding them must produce, and separate tests cover timing, repeated showings,
 * an unset placement and a scene without a facade. Journal checks compare against a count taken
 * beforehand, because the fixture's own start-up may already have written lines.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AdsWorld.hpp"
#include "publisher/ads/BackToMainMenuAd.hpp"
#include "publisher/ads/LoadingAd.hpp"
#include "publisher/ads/NativePanel.hpp"
#include "publisher/ads/PanelAds.hpp"
#include "publisher/ads/PrivacyPolicyAd.hpp"
#include "publisher/ads/SelectionSceneAds.hpp"
#include "publisher/ads/ShowSmartBanner.hpp"
#include "publisher/ads/TestAdsScript.hpp"
#include "publisher/ads/VelmorantNativeAd.hpp"

using namespace adstest;
using platform::GameObject;
using platform::log::Capture;

namespace {

// A scene with a started facade; the scripts under test go on objects made afterwards.
struct AdScripts : AdsWorld {
  // Scenes must be registered before one can load. The two frames let the facade start, so its
  // start-up requests come before any count a test takes.
  void SetUp() override {
    installSdk();
    world.registerScene(2, "game", [](platform::World& w) { addFacade(w); });
    world.registerScene(1, "menu", [](platform::World& w) { w.createObject("Menu"); });
    ASSERT_TRUE(world.loadSceneNow(2));
    frames(2);
    // This flag is static and outlives a world, so without the reset a showing in one test would
    // make the next test's first showing count as a later one.
    ads::BackToMainMenuAd::isBack = false;
  }
  std::size_t requestCount() const { return adLines().size(); }
  // Drops the first `from` kinds and returns the rest: with from = 3 and five journal lines, the
  // last two remain. `from` must be an earlier requestCount(), since a larger number would erase
  // past the end.
  std::vector<std::string> kindsSince(std::size_t from) const {
    auto kinds = adKinds();
    kinds.erase(kinds.begin(), kinds.begin() + static_cast<long>(from));
    return kinds;
  }
};

// Log texts and request kinds are kept apart because they don't match one to one: ShowSmartBanner
// and HideBanner both journal hide_banner here, and ShowNativeAd journals nothing. The order
// inside each list is compared too.
struct ScriptCase {
  const char* name;
  std::function<void(GameObject&)> add;
  std::vector<std::string> enableLog, enableRequests;
  std::vector<std::string> disableLog, disableRequests;
};

// Built once on first use, so the returned reference stays valid for the whole run.
// VelmorantNativeAd has to stay last, because the table test ends by reading the placement from
// the final journal line.
const std::vector<ScriptCase>& scriptCases() {
  static const std::vector<ScriptCase> cases = {
      {"PanelAds",
       [](GameObject& o) {
         auto& s = o.addComponent<ads::PanelAds>();
         s.PanelAdsIndex = 7;
         s.SmartBannerIndex = 3;
       },
       {"ShowSmartBanner", "ShowInterstitial"},
       {"hide_banner", "interstitial"},
       {"ShowSmartBanner"},
       {"hide_banner"}},
      {"SelectionSceneAds",
       [](GameObject& o) { o.addComponent<ads::SelectionSceneAds>().sceneIndex = 9; },
       {"ShowInterstitial", "ShowSmartBanner"},
       {"interstitial", "hide_banner"},
       {},
       {}},
      {"ShowSmartBanner",
       [](GameObject& o) { o.addComponent<ads::ShowSmartBanner>().sceneIndex = 4; },
       {"ShowSmartBanner"},
       {"hide_banner"},
       {},
       {}},
      {"LoadingAd",
       [](GameObject& o) { o.addComponent<ads::LoadingAd>().sceneIndex = 4; },
       {"ShowSmartBanner"},
       {"hide_banner"},
       {"HideBanner"},
       {"hide_banner"}},
      {"PrivacyPolicyAd",
       [](GameObject& o) { o.addComponent<ads::PrivacyPolicyAd>().sceneIndex = 3; },
       {"HideBanner"},
       {"hide_banner"},
       {"ShowSmartBanner"},
       {"hide_banner"}},
      {"BackToMainMenuAd (first showing)",
       [](GameObject& o) { o.addComponent<ads::BackToMainMenuAd>().sceneIndex = 1; },
       {"ShowSmartBanner"},
       {"hide_banner"},
       {},
       {}},
      {"VelmorantNativeAd",
       [](GameObject& o) { o.addComponent<ads::VelmorantNativeAd>().sceneIndex = 5; },
       {"ShowNativeAd"},
       {},
       {"HideNativeAd"},
       {"hide_native"}},
  };
  return cases;
}

}  // namespace

TEST_F(AdScripts, EachScriptAsksForItsAdsWhenItsObjectShowsAndHides) {
  for (const auto& c : scriptCases()) {
    // The BackToMainMenuAd row describes a first showing, so the static flag is cleared before
    // every row.
    ads::BackToMainMenuAd::isBack = false;
    GameObject& panel = world.createObject(c.name);
    // The object is inactive while the script is added, so nothing is asked for until
    // setActive(true), when the placement is already set.
    panel.setActive(false);
    c.add(panel);

    Capture cap;
    // Both the capture and the count start just before the toggle, so only what this one change
    // causes is compared.
    std::size_t from = requestCount();
    panel.setActive(true);
    EXPECT_EQ(texts(cap), c.enableLog) << c.name << " shown";
    EXPECT_EQ(kindsSince(from), c.enableRequests) << c.name << " shown";

    cap.clear();
    from = requestCount();
    panel.setActive(false);
    EXPECT_EQ(texts(cap), c.disableLog) << c.name << " hidden";
    EXPECT_EQ(kindsSince(from), c.disableRequests) << c.name << " hidden";
  }
  EXPECT_EQ(adLines().back().at("placement"), 5) << "the native ad hidden is the script's own placement";
}

// Runs the same table in a scene that has no facade. The count is taken after the frame that
// completes the scene change, so anything written during the change is not blamed on the scripts.
TEST_F(AdScripts, WithoutAFacadeTheScriptsAskNothing) {
  world.registerScene(3, "bare", [](platform::World& w) { w.createObject("Empty"); });
  world.loadScene(3);
  frames(1);
  const std::size_t before = requestCount();
  Capture cap;
  for (const auto& c : scriptCases()) {
    GameObject& panel = world.createObject(c.name);
    panel.setActive(false);
    c.add(panel);  // placements set before the first showing, as a scene would have them
    panel.setActive(true);
    panel.setActive(false);
  }
  EXPECT_EQ(texts(cap), std::vector<std::string>{});
  EXPECT_EQ(requestCount(), before);
}

// The capture starts after the script was enabled, so its ShowSmartBanner line is not in it.
// Destroying the visible object first hides it and then destroys it, which gives two HideBanner
// lines.
TEST_F(AdScripts, LoadingAdHidesTheBannerWhenHiddenAndAgainWhenDestroyed) {
  GameObject& screen = world.createObject("Loading");
  screen.addComponent<ads::LoadingAd>();
  Capture cap;
  world.destroy(screen);
  frames(1);
  EXPECT_EQ(texts(cap), (std::vector<std::string>{"HideBanner", "HideBanner"}));
}

TEST_F(AdScripts, PrivacyPolicyAdWithoutAPlacementComplainsOnEveryShowAndStillHidesTheBanner) {
  GameObject& screen = world.createObject("Privacy");
  screen.setActive(false);
  screen.addComponent<ads::PrivacyPolicyAd>();
  for (int i = 0; i < 2; ++i) {
    // A new capture for each pass shows that the complaint returns on every showing and is not
    // given just once. It comes first, which is why entry 0 must be the error.
    Capture cap;
    screen.setActive(true);
    EXPECT_EQ(texts(cap), (std::vector<std::string>{"Add Scene Index in PrivacyPolicyAd", "HideBanner"}));
    EXPECT_EQ(cap.entries()[0].level, platform::log::Level::Error);
    screen.setActive(false);
  }
}

// The first showing gives hide_banner alone, and the second and third give interstitial then
// hide_banner: 1 + 2 + 2 = 5 requests. Hiding adds none.
TEST_F(AdScripts, BackToMainMenuAdShowsTheInterstitialFromTheSecondShowingOn) {
  GameObject& menu = world.createObject("Menu");
  menu.setActive(false);
  menu.addComponent<ads::BackToMainMenuAd>().sceneIndex = 1;
  const std::size_t from = requestCount();
  for (int i = 0; i < 3; ++i) {
    menu.setActive(true);
    menu.setActive(false);
  }
  EXPECT_EQ(kindsSince(from), (std::vector<std::string>{"hide_banner", "interstitial", "hide_banner",
                                                        "interstitial", "hide_banner"}));
}

// Steps of 0.25 s add up exactly in floating point, so 19 frames are 4.75 s and the 20th lands on
// 5.0 s. The button is checked with activeSelf, so hiding its parent panel is not enough to pass
// the last check: the script must switch the button off itself.
TEST_F(AdScripts, NativePanelShowsItsCloseButtonAndSendsTheEventAfterFiveSeconds) {
  GameObject& panel = world.createObject("NativePanel");
  GameObject& cross = world.createObject("Cross", &panel.transform());
  cross.setActive(false);
  panel.setActive(false);
  panel.addComponent<ads::NativePanel>().Cross = cross.ref();

  panel.setActive(true);
  frames(19, 0.25f);  // 4.75 s
  EXPECT_FALSE(cross.activeSelf());
  EXPECT_TRUE(events().empty());
  frames(1, 0.25f);
  EXPECT_TRUE(cross.activeSelf());
  EXPECT_EQ(events(), std::vector<std::string>{"NativeAd_OnScene2"});

  panel.setActive(false);
  EXPECT_FALSE(cross.activeSelf()) << "hiding the panel hides its close button";
}

// The panel is hidden after 3 s and the world runs 5 s more, well past the moment the button and
// event would have been due. Hiding must therefore cancel the wait.
TEST_F(AdScripts, NativePanelHiddenBeforeFiveSecondsShowsNothingAndSendsNothing) {
  GameObject& panel = world.createObject("NativePanel");
  GameObject& cross = world.createObject("Cross", &panel.transform());
  cross.setActive(false);
  panel.addComponent<ads::NativePanel>().Cross = cross.ref();
  frames(12, 0.25f);
  panel.setActive(false);
  frames(20, 0.25f);
  EXPECT_FALSE(cross.activeSelf());
  EXPECT_TRUE(events().empty());
}

TEST_F(AdScripts, TestAdsScriptAsksForItsPlacementsAndReloadsTheMenu) {
  GameObject& overlay = world.createObject("LoadingAd");
  overlay.setActive(false);
  auto& script = world.createObject("TestAds").addComponent<ads::TestAdsScript>();
  script.SceneIndex = 3;
  script.BigSceneIndex = 4;
  script.LoadingAd = overlay.ref();
  // Taken before the script's first frame, so the two requests of its start are included in the
  // first check.
  const std::size_t from = requestCount();
  frames(1);
  EXPECT_EQ(kindsSince(from), (std::vector<std::string>{"hide_banner", "rewarded_load"}));
  EXPECT_EQ(adLines().back().at("placement"), 3);

  script.BigBanner();
  script.HideBanner();
  script.ShowInterstitial();
  script.RewardedVideo();
  const auto lines = adLines();
  // The offset of 2 skips the start requests already checked. The second line from the end is the
  // interstitial, which must use SceneIndex, 3.
  EXPECT_EQ(kindsSince(from + 2),
            (std::vector<std::string>{"hide_banner", "hide_banner", "interstitial", "rewarded_show"}));
  EXPECT_EQ(lines[lines.size() - 2].at("placement"), 3);

  script.Reload();
  EXPECT_TRUE(overlay.activeSelf());
  // After 4.75 s the old scene must still be active. Two more frames reach 5.25 s, which leaves
  // one frame beyond the 5 s mark for the scene change.
  frames(19, 0.25f);
  EXPECT_EQ(world.activeScene()->buildIndex, 2);
  frames(2, 0.25f);
  EXPECT_EQ(world.activeScene()->buildIndex, 1) << "the menu loads 5 s after Reload";
}
