/*
 * Checks which links may be opened, what is logged and told to the user about them, how a store
 * link turns into a web page, and the sleep setting. The link rules and the page conversion are
 * tested as tables of inputs and results. The rest goes through settings shared by the whole
 * process, so tests choose headless mode themselves and take back the notice and the store
 * pattern.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/core/Log.hpp"
#include "platform/os/Os.hpp"

using namespace platform;

// The scheme is matched in any letter case and needs something after it. A space or line break
// refuses the link; the last matters for the log, where the rest of the address would start a line
// of its own.
TEST(LinkOpener, OnlyWebStoreAndMailLinksAreOpenable) {
  const struct {
    const char* url;
    bool openable;
  } cases[] = {
      {"https://example.org/privacy", true},
      {"http://example.org", true},
      {"HTTPS://EXAMPLE.ORG", true},
      {"market://details?id=com.example.game", true},
      {"mailto:support@example.org?subject=Hello", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"intent://scan/#Intent;end", false},
      {"https:", false},
      {"", false},
      {"--help", false},
      {"-https://example.org", false},
      {"https://example.org/a b", false},
      {"https://example.org/\nINFO forged line", false},
      {"example.org", false},
  };
  for (const auto& c : cases) EXPECT_EQ(os::isOpenableLink(c.url), c.openable) << c.url;
}

TEST(LinkOpener, HeadlessOnlyLogsAndRefusalsAreErrors) {
  os::setHeadless(true);
  log::Capture cap;
  // Headless, an accepted link returns false too, as nothing is opened. What sets it apart from a
  // refused one is the log: a plain line here, an error there.
  EXPECT_FALSE(os::openLink("market://details?id=com.example.game"));
  EXPECT_EQ(cap.count("Open link: market://details?id=com.example.game"), 1);
  EXPECT_FALSE(os::openLink("https://example.org"));
  EXPECT_EQ(cap.count("Open link: https://example.org"), 1);
  EXPECT_EQ(cap.countErrors(), 0);
  EXPECT_FALSE(os::openLink("file:///etc/passwd"));
  EXPECT_EQ(cap.countErrors(), 1);
  EXPECT_FALSE(cap.contains("/etc/passwd")) << "a refused link is not echoed into the log";
}

TEST(NeverSleep, TheSettingIsRemembered) {
  os::setHeadless(true);
  // Both values are set and read back, so the result does not depend on what was stored before.
  os::setNeverSleep(true);
  EXPECT_TRUE(os::neverSleep());
  os::setNeverSleep(false);
  EXPECT_FALSE(os::neverSleep());
}

TEST(LinkOpener, AStorePageLinkBecomesTheConfiguredWebPage) {
  // {package} is replaced by all that follows "id=", percent-encoded: "a&b=c d" becomes
  // "a%26b%3Dc%20d" and cannot add parameters to the page's address. An empty result means there
  // is no page to open.
  const struct {
    const char* url;
    const char* pattern;
    const char* page;
  } cases[] = {
      {"market://details?id=com.pub.game", "https://store.example/app/{package}",
       "https://store.example/app/com.pub.game"},
      {"market://details?id=com.pub.game", "http://store.example/?p={package}&x=1",
       "http://store.example/?p=com.pub.game&x=1"},
      {"market://details?id=a&b=c d", "https://store.example/{package}",
       "https://store.example/a%26b%3Dc%20d"},
      {"market://details?id=com.pub.game", "", ""},                              // none configured
      {"market://details?id=com.pub.game", "https://store.example/", ""},        // no place for the package
      {"market://details?id=com.pub.game", "javascript:{package}", ""},          // not a web address
      {"market://details?id=com.pub.game", "file:///tmp/{package}", ""},         // not a web address
      {"market://search?q=pub:Someone", "https://store.example/{package}", ""},  // not a store page
      {"market://details?id=", "https://store.example/{package}", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(os::storeWebPage(c.url, c.pattern), c.page) << c.url << " " << c.pattern;
}

TEST(LinkOpener, ALinkThatCannotOpenIsToldToTheNotice) {
  os::setHeadless(true);
  std::vector<std::string> told;
  // The notice refers to the local `told`, so it must be removed before this test returns.
  os::setLinkNotice([&](std::string_view message) { told.emplace_back(message); });
  log::Capture cap;
  // With no store pattern set, a market link has nowhere to go and the notice says so.
  os::openLink("market://details?id=com.example.game");
  os::openLink("https://example.org");  // would open: nothing to tell
  os::openLink("file:///etc/passwd");
  EXPECT_EQ(told, (std::vector<std::string>{"No store on this device", "This link cannot be opened"}));

  // The configuration's "store_web_url_pattern", as the program hands it over at start-up.
  os::setStoreWebUrlPattern("https://store.example/app/{package}");
  // Drops the two earlier messages, so the check below sees this link's alone.
  told.clear();
  os::openLink("market://details?id=com.example.game");
  // The pattern would otherwise stay set for later tests, which count on store links having no web
  // page.
  os::setStoreWebUrlPattern("");
  EXPECT_TRUE(told.empty()) << "the store page opens on the web";
  EXPECT_EQ(cap.count("Open link: the store page on the web, https://store.example/app/com.example.game"), 1);
  os::setLinkNotice({});
}
