// The cross-promotion icon: showing a cached or downloaded icon, the rotation with its slide, and the
// tap that opens the store page of the app on show.
#include <gtest/gtest.h>

#include "CrossPromoWorld.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Random.hpp"
#include "platform/files/Files.hpp"
#include "platform/os/Os.hpp"
#include "platform/render/CraftedPictures.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Widgets.hpp"
#include "publisher/crosspromo/MiniADdIcon_script.hpp"

using crosspromo::MiniADdIcon_script;
using platform::log::Capture;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct MiniIconTest : crosspromotest::CrossPromoWorld {
  platform::GameObject* icon = nullptr;
  platform::ui::RectTransform* rect = nullptr;
  platform::ui::Image* image = nullptr;
  platform::ui::Image* childImage = nullptr;
  platform::ui::Button* button = nullptr;

  MiniIconTest() {
    platform::os::setHeadless(true);
    world.service<platform::Random>().reseed(7);
  }

  // The icon as a screen carries it: a 100-unit-wide rect at x = 0 with an image and a tap button, and a
  // child with its own image for the next app.
  MiniADdIcon_script& makeIcon(bool rotating, bool withChild = true) {
    icon = &world.createObject("MiniIcon");
    rect = &icon->addComponent<platform::ui::RectTransform>();
    rect->place({0.5f, 0.5f}, {0.0f, 0.0f}, {100.0f, 100.0f});
    image = &icon->addComponent<platform::ui::Image>();
    button = &icon->addComponent<platform::ui::Button>();
    if (withChild) {
      auto& next = world.createObject("Next", &icon->transform());
      next.addComponent<platform::ui::RectTransform>();
      childImage = &next.addComponent<platform::ui::Image>();
    }
    auto& script = icon->addComponent<MiniADdIcon_script>();
    script.ads = &ads;
    script.switchadicon = rotating;
    button->addListener([&script] { script.OnMiniaddicon(); });
    return script;
  }
  // Runs `seconds` of frames.
  void run(float seconds) {
    for (float t = 0.0f; t < seconds - 1e-4f; t += kFrame) {
      world.frame(kFrame);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
};

TEST_F(MiniIconTest, RotatesBetweenTwoAppsWithASlideAndTheTapOpensTheAppOnShow) {
  ads.arlist = {iconUrl("com.pub.alpha"), iconUrl("com.pub.beta")};
  auto& script = makeIcon(true);
  ASSERT_TRUE(runUntil([&] { return image->enabled() && image->sprite(); }));
  const std::string first = script.tempaddpackage;
  const std::string second = first == "com.pub.alpha" ? "com.pub.beta" : "com.pub.alpha";
  EXPECT_EQ(script.miniicon_url, "market://details?id=" + first);

  Capture cap;
  button->invokeClick();
  EXPECT_EQ(cap.count("Open link: market://details?id=" + first), 1);

  // After 2 s the other app is preloaded into the child; the slide starts at 4 s.
  ASSERT_TRUE(runUntil([&] { return script.isNicon; }));
  EXPECT_EQ(script.switchtempaddpackage, second);
  ASSERT_TRUE(childImage->sprite());
  ASSERT_TRUE(runUntil([&] { return script.checktransition; }));
  const double slideStart = world.time().realtimeSinceStartup;
  EXPECT_NEAR(slideStart, 4.0, 2 * kFrame);

  // 100 units at 200 units per second: half way after 0.25 s, over after 0.5 s.
  run(0.25f);
  EXPECT_NEAR(rect->anchoredPosition.x, -50.0f, 200.0f * 2 * kFrame);
  const auto nextSprite = childImage->sprite();
  ASSERT_TRUE(runUntil([&] { return !script.checktransition; }));
  EXPECT_NEAR(world.time().realtimeSinceStartup - slideStart, 0.5, 2 * kFrame);
  EXPECT_EQ(rect->anchoredPosition.x, 0.0f);
  EXPECT_EQ(image->sprite(), nextSprite);
  EXPECT_EQ(script.tempaddpackage, second);

  cap.clear();
  button->invokeClick();
  EXPECT_EQ(cap.count("Open link: market://details?id=" + second), 1);
  EXPECT_EQ(cap.count("Open link: market://details?id=" + first), 0);

  // Both icons were downloaded once and are now in the cache, as served.
  EXPECT_EQ(platform::files::readWholeFile(cache / "com.pub.alpha.png"), iconFor("com.pub.alpha.png"));
  EXPECT_EQ(platform::files::readWholeFile(cache / "com.pub.beta.png"), iconFor("com.pub.beta.png"));

  // The next slide comes 2 s after the last one ended (each package is in one entry) and goes back to
  // the first app, now shown from the cache without a request.
  const auto before = requests().size();
  ASSERT_TRUE(runUntil([&] { return script.checktransition; }));
  ASSERT_TRUE(runUntil([&] { return !script.checktransition; }));
  EXPECT_EQ(script.tempaddpackage, first);
  EXPECT_EQ(requests().size(), before);
}

TEST_F(MiniIconTest, WithoutAChildItShowsOneAppAndNeverSlides) {
  ads.arlist = {iconUrl("com.pub.alpha"), iconUrl("com.pub.beta")};
  auto& script = makeIcon(true, false);
  ASSERT_TRUE(runUntil([&] { return image->enabled() && image->sprite(); }));
  const std::string shown = script.tempaddpackage;
  run(7.0f);
  EXPECT_FALSE(script.switchadicon);
  EXPECT_FALSE(script.checktransition);
  EXPECT_EQ(rect->anchoredPosition.x, 0.0f);
  EXPECT_EQ(script.tempaddpackage, shown);
  EXPECT_EQ(requests().size(), 1u);
}

TEST_F(MiniIconTest, ShownAppThatCannotBeLoadedHidesTheIcon) {
  struct Case {
    const char* what;
    std::string address;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"download fails", local.url("/icons/missing.png"), "this run"},
      {"unsafe package name", local.url("/icons/...png"), "Icon cache: refused unsafe package name \"..\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ads.arlist = {c.address};
    Capture cap;
    auto& script = makeIcon(false);
    ASSERT_TRUE(runUntil([&] { return !icon->activeSelf(); }));
    EXPECT_EQ(cap.count(c.line), 1);
    EXPECT_FALSE(std::filesystem::exists(cache)) << "nothing may be cached";
    button->invokeClick();  // hidden: a click from a script opens nothing for a refused app either
    EXPECT_EQ(cap.count("Open link: market://details?id=.."), 0);
    (void)script;
    world.destroy(*icon);
  }
}

TEST_F(MiniIconTest, PictureThatDoesNotDecodeHidesTheIconAndIsNotAskedForAgain) {
  struct Case {
    const char* what;
    std::string package;
    std::string bytes;
    bool cached;  // read back from the icon cache instead of downloaded
  };
  const std::vector<Case> cases = {
      {"Huffman table of 4080 codes", "com.pub.huffman",
       crafted::text(crafted::jpegWithOversizedHuffmanTable()), false},
      {"scan naming an undefined table", "com.pub.undefined",
       crafted::text(crafted::jpegNamingAnUndefinedTable()), false},
      {"100,000 x 100,000 pixels", "com.pub.huge", crafted::text(crafted::pngHeaderClaiming(100000, 100000)),
       false},
      {"cached file of garbage", "com.pub.cachedgarbage", std::string(64, '\x01'), true},
      {"cached crafted JPEG", "com.pub.cachedjpeg", crafted::text(crafted::jpegWithOversizedHuffmanTable()),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    served["/icons/" + c.package + ".png"] = c.bytes;
    if (c.cached) {
      ASSERT_TRUE(platform::files::ensureDir(cache));
      ASSERT_TRUE(platform::files::writeWholeFileAtomic(cache / (c.package + ".png"), c.bytes));
    }
    const auto before = requests().size();
    ads.arlist = {iconUrl(c.package)};
    Capture cap;
    makeIcon(false);
    ASSERT_TRUE(runUntil([&] { return !icon->activeSelf(); }));
    EXPECT_EQ(linesStartingWith(cap, "Picture refused: " + iconUrl(c.package) + ": "), 1);
    EXPECT_EQ(linesStartingWith(cap, "Picture refused: "), 1);
    EXPECT_EQ(requests().size(), before + (c.cached ? 0u : 1u));
    EXPECT_EQ(std::filesystem::exists(cache / (c.package + ".png")), c.cached) << "nothing new is cached";

    // Shown again in the same run (another screen, the close control's 11 s): hidden at once, with no
    // request, no read and no second line.
    cap.clear();
    icon->setActive(true);
    ASSERT_TRUE(runUntil([&] { return !icon->activeSelf(); }));
    run(0.5f);
    EXPECT_EQ(requests().size(), before + (c.cached ? 0u : 1u));
    EXPECT_EQ(linesStartingWith(cap, "Picture refused: "), 0);
    world.destroy(*icon);
  }
}

TEST_F(MiniIconTest, EmptyListOnAndroidHidesTheIcon) {
  makeIcon(true);
  world.frame(kFrame);
  EXPECT_FALSE(icon->activeSelf());
}

}  // namespace
