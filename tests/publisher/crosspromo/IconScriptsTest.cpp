// The blinking icon and the refreshed icon ad: their timing against the ad facade.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.hpp"
#include "platform/scene/Transform.hpp"
#include "publisher/ads/AdsWorld.hpp"
#include "publisher/crosspromo/SwapIcon.hpp"
#include "publisher/crosspromo/VelmorantIconAd.hpp"

namespace {

using adstest::AdsWorld;
using platform::log::Capture;

constexpr float kStep = 0.05f;

struct IconScriptsTest : AdsWorld {
  // Runs `seconds` in steps of kStep, calling `probe` with the time after each frame.
  void runFor(float seconds, const std::function<void(float)>& probe) {
    // Adding 0.5 rounds to the nearest whole step. A quotient such as 123.9999 for 6.2 s would
    // otherwise be cut to 123 frames.
    const int steps = static_cast<int>(seconds / kStep + 0.5f);
    for (int i = 1; i <= steps; ++i) {
      world.frame(kStep);
      // Time is computed from the step number instead of being summed, so rounding errors do not
      // build up.
      probe(static_cast<float>(i) * kStep);
    }
  }
};

TEST_F(IconScriptsTest, SwapIconBlinksItsFirstChildWhileTheFacadeExists) {
  installSdk();
  addFacade(world);
  auto& icon = world.createObject("Swap");
  auto& child = world.createObject("Glow", &icon.transform());
  icon.addComponent<crosspromo::SwapIcon>();

  std::vector<std::pair<float, bool>> changes;  // (time, shown) at each change
  bool last = true;
  runFor(6.2f, [&](float t) {
    // The assignment inside the call stores the new state in the list and in last, so the next
    // frame compares against it.
    if (child.activeSelf() != last) changes.emplace_back(t, last = child.activeSelf());
  });
  // A cycle is 2.5 s shown and 0.5 s hidden, so 6.2 s holds two full cycles with four changes.
  ASSERT_EQ(changes.size(), 4u);
  const std::vector<std::pair<float, bool>> expected = {
      {2.5f, false}, {3.0f, true}, {5.5f, false}, {6.0f, true}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(changes[i].first, expected[i].first, kStep + 1e-3f) << i;
    EXPECT_EQ(changes[i].second, expected[i].second) << i;
  }

  // Game paused: the blink stops with it.
  world.setTimeScale(0.0f);
  // The child was shown again at 6.0 s and would be hidden at 8.5 s. Five more seconds of frames
  // would pass that point if the blink ignored the time scale.
  runFor(5.0f, [&](float) { EXPECT_TRUE(child.activeSelf()); });
}

TEST_F(IconScriptsTest, SwapIconLeavesTheChildAloneWithoutFacade) {
  auto& icon = world.createObject("Swap");
  auto& child = world.createObject("Glow", &icon.transform());
  icon.addComponent<crosspromo::SwapIcon>();
  // Three seconds go past the 2.5 s mark at which a blinking icon would hide its child.
  runFor(3.0f, [&](float) { EXPECT_TRUE(child.activeSelf()); });
  EXPECT_TRUE(icon.activeSelf());
}

TEST_F(IconScriptsTest, SwapIconGoesAwayWhenAdsAreHidden) {
  platform::sdk::AdMediationSettings settings;
  settings.hideAds = true;
  installSdk(settings);
  addFacade(world);
  auto& hidden = world.createObject("SwapHidden");
  world.createObject("Glow", &hidden.transform());
  hidden.addComponent<crosspromo::SwapIcon>();
  // No frame has run: the object is switched off while the component is being added.
  EXPECT_FALSE(hidden.activeSelf());
}

TEST_F(IconScriptsTest, IconAdIsShownAndRefreshedEveryFiveAndAHalfSeconds) {
  installSdk();
  addFacade(world);
  Capture cap;
  auto& slot = world.createObject("IconSlot");
  slot.addComponent<crosspromo::VelmorantIconAd>().sceneIndex = 3;

  std::vector<std::pair<std::string, float>> calls;
  auto collect = [&](float t) {
    for (const auto& e : cap.entries())
      if (e.text == "ShowAdIcon" || e.text == "HideAdIcon") calls.emplace_back(e.text, t);
    // Clearing after every frame gives each call the time of the frame that made it.
    cap.clear();
  };
  // Picks up the first ShowAdIcon, which is made while the component is being added, before any
  // frame.
  collect(0.0f);
  runFor(11.0f, collect);

  const std::vector<std::pair<std::string, float>> expected = {{"ShowAdIcon", 0.0f},
                                                               {"HideAdIcon", 5.0f},
                                                               {"ShowAdIcon", 5.5f},
                                                               {"HideAdIcon", 10.5f},
                                                               {"ShowAdIcon", 11.0f}};
  ASSERT_EQ(calls.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(calls[i].first, expected[i].first) << i;
    // One frame of tolerance, plus a millisecond for rounding, since a call can only happen on a
    // frame.
    EXPECT_NEAR(calls[i].second, expected[i].second, kStep + 1e-3f) << i;
  }
  // The icon ad goes when the slot is hidden; without a facade nothing is asked.
  slot.setActive(false);
  // The last collect emptied the capture, so this one line comes from hiding the slot.
  EXPECT_EQ(cap.count("HideAdIcon"), 1);
}

}  // namespace
