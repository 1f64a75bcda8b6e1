/*
 * Covers the operating system services: which links may be opened, what opening does in headless
 * mode, and the never-sleep setting. Headless mode is switched on first, so no browser or store is
 * started during a run.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.hpp"
#include "platform/os/Os.hpp"

using namespace platform;

// The scheme is compared without regard to case and needs something after it. Spaces and line
// breaks are refused, the latter because a link is written to the log and could add a line of its
// own there.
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

// False alone does not mean refused: in headless mode an allowed link returns it too, and only a
// refused one logs an error.
TEST(LinkOpener, HeadlessOnlyLogsAndRefusalsAreErrors) {
  os::setHeadless(true);
  log::Capture cap;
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
  os::setNeverSleep(true);
  EXPECT_TRUE(os::neverSleep());
  os::setNeverSleep(false);
  EXPECT_FALSE(os::neverSleep());
}
