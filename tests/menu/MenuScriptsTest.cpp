// The menu's small scripts on a bare world: the token counter, the rate and more-games buttons, the
// reward counters' singleton, the app settings' links and feedback mail, and the sensitivity label.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "game/AGameUtils.hpp"
#include "game/StoredKeys.hpp"
#include "menu/Menu.hpp"
#include "menu/MoreGames.hpp"
#include "menu/PlayerPrefManager.hpp"
#include "menu/Printtokens.hpp"
#include "menu/RateUS.hpp"
#include "platform/core/Config.hpp"
#include "platform/core/Log.hpp"
#include "platform/os/EmailComposer.hpp"
#include "platform/os/Os.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Widgets.hpp"
#include "publisher/ads/VelmorantAds.hpp"

namespace fs = std::filesystem;

namespace {

// The log capture is declared before the world, so it listens before the world is built and, as
// members are destroyed in reverse order, is still there while the world is torn down.
class MenuScripts : public ::testing::Test {
 protected:
  void SetUp() override { platform::os::setHeadless(true); }
  platform::ui::Label& labelOn(platform::GameObject& o) { return o.addComponent<platform::ui::Label>(); }

  platform::log::Capture log;
  platform::World world;
};

TEST_F(MenuScripts, TheTokenCounterShowsTheStoredBalanceEachTimeItIsEnabled) {
  platform::GameObject& o = world.createObject("TokenCounter");
  auto& label = labelOn(o);
  // The object is inactive while the component is added, so the label can be assigned before the
  // counter is enabled; it writes the balance at that moment and would otherwise have no label to
  // write to.
  o.setActive(false);
  auto& counter = o.addComponent<menu::Printtokens>();
  counter.text = o.getRef<platform::ui::Label>();
  o.setActive(true);
  EXPECT_EQ(label.text, "0") << "a fresh installation holds no tokens";
  EXPECT_EQ(menu::Printtokens::instance.get(), &counter);

  game::write(world, game::kTokenBalance, 7);
  EXPECT_EQ(label.text, "0") << "read at enable only";
  o.setActive(false);
  o.setActive(true);
  EXPECT_EQ(label.text, "7");
}

TEST_F(MenuScripts, RateAndMoreGamesButtonsGetTheirListenerOnlyWhenAFacadeExistsAtStart) {
  // Called twice, because each script decides at its start whether to listen: the first pair
  // starts in a world with no facade, the second after one has been added.
  auto addButtons = [&] {
    platform::GameObject& rate = world.createObject("Rate");
    rate.addComponent<platform::ui::Button>();
    auto& r = rate.addComponent<menu::RateUS>();
    platform::GameObject& more = world.createObject("More");
    more.addComponent<platform::ui::Button>();
    auto& m = more.addComponent<menu::MoreGames>();
    return std::pair{&r, &m};
  };
  auto [bareRate, bareMore] = addButtons();
  world.frame(1.0f / 60.0f);  // start
  ASSERT_TRUE(bareRate->RateUSButton);
  EXPECT_EQ(bareRate->RateUSButton->listenerCount(), 0u);
  EXPECT_EQ(bareMore->MoreAppsButton->listenerCount(), 0u);

  world.createObject("VelmorantAds").addComponent<ads::VelmorantAds>();
  auto [rate, more] = addButtons();
  world.frame(1.0f / 60.0f);
  ASSERT_EQ(rate->RateUSButton->listenerCount(), 1u);
  ASSERT_EQ(more->MoreAppsButton->listenerCount(), 1u);
  // This world has no ad SDK: the facade's guard turns each click into its one error line.
  rate->RateUSButton->invokeClick();
  more->MoreAppsButton->invokeClick();
  EXPECT_TRUE(log.contains("MoreApps"));
  EXPECT_EQ(log.count("RateUs"), 0) << "the rate request failed before its line";
}

TEST_F(MenuScripts, RewardCountersAddAndTheFirstManagerStaysTheSharedOne) {
  platform::GameObject& first = world.createObject("PlayerPrefManager");
  auto& manager = first.addComponent<menu::PlayerPrefManager>();
  platform::GameObject& second = world.createObject("PlayerPrefManager (2)");
  // Nothing keeps the returned reference, because adding the component already destroys the object
  // it was added to.
  second.addComponent<menu::PlayerPrefManager>();
  EXPECT_TRUE(second.isDestroyed()) << "a later duplicate removes its own object";
  EXPECT_EQ(&menu::PlayerPrefManager::Instance(world), &manager);
  world.frame(1.0f / 60.0f);
  EXPECT_EQ(log.count(menu::PlayerPrefManager::kStartedLine), 1);

  manager.SetGameReward(5, 0, -2);
  // The fallback of -99 differs from each expected value, so a key that was not stored can't pass
  // for one that was; a reward of 0 diamonds still has to write its key.
  EXPECT_EQ(world.service<platform::Prefs>().getInt("Coins", -99), 5);
  EXPECT_EQ(world.service<platform::Prefs>().getInt("Diamonds", -99), 0);
  EXPECT_EQ(world.service<platform::Prefs>().getInt("Gems", -99), -2);
  // Despite their names these setters add to the stored value: 5 + 3 gives 8 coins and -2 + 2
  // gives 0 gems.
  manager.SetGameCoins(3);
  manager.SetGameGems(2);
  EXPECT_EQ(manager.GetGameCoins(), 8);
  EXPECT_EQ(manager.GetGameDiamonds(), 0);
  EXPECT_EQ(manager.GetGameGems(), 0);

  // Additions saturate at the counters' bound instead of overflowing.
  world.service<platform::Prefs>().setInt("Coins", 2147483647);
  // Both operands are the largest int, so a plain int sum would overflow before a limit could be
  // applied.
  manager.SetGameCoins(2147483647);
  EXPECT_EQ(manager.GetGameCoins(), game::kRewardLimit);
  world.service<platform::Prefs>().setInt("Gems", -5);
  // Written as -2147483647 - 1 because the literal 2147483648 does not fit an int; with -5 stored,
  // a plain sum would pass the lower end.
  manager.SetGameGems(-2147483647 - 1);
  EXPECT_EQ(manager.GetGameGems(), -game::kRewardLimit);
}

TEST_F(MenuScripts, WithoutAManagerInTheSceneInstanceMakesABareOne) {
  platform::World other;
  menu::PlayerPrefManager& made = menu::PlayerPrefManager::Instance(other);
  EXPECT_EQ(made.gameObject().name(), "PlayerPrefManager");
  EXPECT_EQ(log.count("PlayerPrefManager: no manager in the loaded scenes; a bare one is made"), 1);
  EXPECT_EQ(&menu::PlayerPrefManager::Instance(other), &made) << "made once";
}

TEST_F(MenuScripts, AppSettingsComeFromTheConfigAndOpenEncodedLinksWithoutLoggingThePassphrase) {
  platform::Config config;
  config.loadFromJson({{"product_name", "Park & Go"},
                       {"package_name", "com.example.parkandgo"},
                       {"developer_name", "Example Games Ltd"},
                       {"email_address", "help@example.com"},
                       {"cipher_passphrase", "0123456789abcdef"},
                       {"secret_names", {"cipher_passphrase"}}});
  // Fills the one shared settings object that the static link and mail functions below read, so it
  // must come before them.
  game::AGameUtils::reload(config);
  const game::AGameUtils& u = game::AGameUtils::shared();
  EXPECT_EQ(u.PRODUCT_NAME, "Park & Go");
  EXPECT_EQ(u.PACKAGE_NAME, "com.example.parkandgo");
  EXPECT_EQ(u.Cipher_Passwords, "0123456789abcdef");
  // The config names no version, so this is the value used in its absence.
  EXPECT_EQ(u.EMAIL_VERSION, "1.0");
  EXPECT_EQ(u.EMAIL_ID, "help@example.com");
  EXPECT_EQ(u.MORE_APPS_DN, "Example Games Ltd");

  game::AGameUtils::rateUsLink();
  game::AGameUtils::moreAppsLink();
  game::AGameUtils::SendFeedbackMail(world);
  EXPECT_EQ(log.count("Open link: market://details?id=com.example.parkandgo"), 1);
  // A name with spaces would be refused as a link; encoded it opens the store search.
  EXPECT_EQ(log.count("Open link: market://search?q=pub:Example%20Games%20Ltd"), 1);
  EXPECT_EQ(log.count("Feedback mail: composing to help@example.com about Park & Go 1.0"), 1);
  EXPECT_TRUE(log.contains(
      "Open link: mailto:help@example.com?subject=Park%20%26%20Go%20feedback%20%28version%201.0%29&body="));
  EXPECT_FALSE(log.contains("0123456789abcdef"));

  // The settings outlive the test, so they are emptied here; otherwise a later test in the same
  // process could see this game's names.
  game::AGameUtils::shared() = {};
}

TEST(FeedbackMail, TextsAreEncodedSoNoneCanAddPartsToTheLink) {
  const std::string link =
      platform::os::EmailComposer::feedbackLink("A?b=c&cc=x@y", "pkg", "1.0\n", "me@host&bcc=z");
  // In the address the @ stays, while & and = become %26 and %3D, so the part before the first ?
  // still holds the whole address.
  EXPECT_EQ(link.substr(0, link.find('?')), "mailto:me@host%26bcc%3Dz");
  EXPECT_EQ(link.find("&cc="), std::string::npos);
  EXPECT_EQ(std::count(link.begin(), link.end(), '?'), 1);
  EXPECT_EQ(std::count(link.begin(), link.end(), '&'), 1);
  EXPECT_TRUE(platform::os::isOpenableLink(link));
  // Letters, digits and - _ . ~ pass as they are; é is two bytes in UTF-8 and so gives two
  // escapes.
  EXPECT_EQ(platform::os::percentEncode("a-Z_9.~ é/"), "a-Z_9.~%20%C3%A9%2F");
}

TEST(SensitivityLabel, OneDecimalAndNoLeadingZeroBelowOne) {
  // Rounding comes before the leading zero is dropped: 0.96 becomes 1.0 and keeps its digit, 0.04
  // becomes 0.0 and loses it. The float nearest 2.45 lies slightly above it, so it rounds up to
  // 2.5.
  const std::pair<float, const char*> cases[] = {{0.3f, ".3"},   {0.5f, ".5"},  {2.0f, "2.0"}, {1.0f, "1.0"},
                                                 {0.96f, "1.0"}, {0.04f, ".0"}, {2.45f, "2.5"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(menu::sensitivityText(value), text) << value;
}

}  // namespace
