// The icon pre-fetcher: its walk through the cross-promotion list into the icon cache.
#include <gtest/gtest.h>

#include <fstream>

#include "CrossPromoWorld.hpp"
#include "platform/core/Log.hpp"
#include "platform/files/Files.hpp"
#include "platform/render/CraftedPictures.hpp"
#include "publisher/crosspromo/LoadAdIcon.hpp"

using namespace std::chrono_literals;
using crosspromo::LoadAdIcon;
using platform::log::Capture;

namespace {

// Adds the pre-fetcher to the shared world and points it at the fixture's list. The constructor
// does not start the walk, so a test can fill the list and the cache first.
struct LoadAdIconTest : crosspromotest::CrossPromoWorld {
  LoadAdIcon* loader = nullptr;
  LoadAdIconTest() {
    loader = &world.createObject("LoadAdIcon").addComponent<LoadAdIcon>();
    loader->ads = &ads;
  }
  void put(const std::string& package, const std::string& bytes) {
    // The fixture only names the cache folder without creating it, so it has to be made before a
    // file can be put there.
    ASSERT_TRUE(platform::files::ensureDir(cache));
    ASSERT_TRUE(platform::files::writeWholeFileAtomic(cache / (package + ".png"), bytes));
  }
  std::optional<std::string> cached(const std::string& package) const {
    return platform::files::readWholeFile(cache / (package + ".png"));
  }
  // Runs until the walk has stopped asking for anything: no request pending and no routine left.
  void runWalk(int expectedIndex) {
    // iterateicon is the index of the entry the walk is on, so a walk that went through the whole
    // list ends with it equal to the list's size.
    ASSERT_TRUE(runUntil([&] { return loader->iterateicon == expectedIndex; })) << loader->iterateicon;
    for (int i = 0; i < 30; ++i) world.frame(1.0f / 60.0f);  // anything more would show up now
  }
};

TEST_F(LoadAdIconTest, FetchesUncachedIconsInOrderOneAtATimeAndSkipsCachedOnes) {
  serveDelay = 150ms;  // long enough that a second request sent early would overlap the first
  put("com.pub.second", "already here");
  ads.arlist = {iconUrl("com.pub.first"), iconUrl("com.pub.second"), iconUrl("com.pub.third"),
                iconUrl("com.pub.fourth")};
  Capture cap;
  loader->loadAddsicon();
  runWalk(4);

  EXPECT_EQ(requests(), (std::vector<std::string>{"/icons/com.pub.first.png", "/icons/com.pub.third.png",
                                                  "/icons/com.pub.fourth.png"}));
  // The server saw no two requests overlap: the next icon is asked for only after the previous one
  // has been answered.
  EXPECT_EQ(maxInFlight.load(), 1);
  EXPECT_EQ(cached("com.pub.first"), iconFor("com.pub.first.png"));
  EXPECT_EQ(cached("com.pub.third"), iconFor("com.pub.third.png"));
  EXPECT_EQ(cached("com.pub.second"), "already here");  // a cached file is never refreshed
  EXPECT_EQ(cap.count("LoadAdIcon   iterateicon    1tempaddpackage   com.pub.second"), 1);
  EXPECT_EQ(cap.count("Internet not connected-- couldnot find icon"), 0);
}

TEST_F(LoadAdIconTest, CachedIconCostsOneFrameAndNoRequest) {
  // These bytes are not pictures. The walk passes over an entry because its file exists, without a
  // request.
  put("com.pub.a", "a");
  put("com.pub.b", "b");
  ads.arlist = {iconUrl("com.pub.a"), iconUrl("com.pub.b")};
  loader->loadAddsicon();
  // The call itself does not move the index. Each cached entry then takes one frame, so two
  // entries end at index 2 after two frames.
  EXPECT_EQ(loader->iterateicon, 0);
  world.frame(1.0f / 60.0f);
  EXPECT_EQ(loader->iterateicon, 1);
  world.frame(1.0f / 60.0f);
  EXPECT_EQ(loader->iterateicon, 2);
  EXPECT_TRUE(requests().empty());
}

// For "...png" the last dot is the third one, so the name in front of it is "..", the parent
// folder.
TEST_F(LoadAdIconTest, UnsafePackageNamesAreRefusedAndNothingLandsOutsideTheCache) {
  // Each address's package name (the last segment up to its last '.') would leave the cache folder or
  // is no name at all; the walk refuses it, asks for nothing and goes on.
  const std::vector<std::pair<std::string, std::string>> unsafe = {
      {local.url("/icons/...png"), ".."},
      {local.url("/icons/..\\..\\evil.png"), "..\\..\\evil"},
      {local.url("/icons/we ird.png"), "we ird"},
  };
  for (const auto& [address, name] : unsafe) ads.arlist.push_back(address);
  // Without a dot the name comes out empty, which is refused with a pair of empty quotes in the
  // log line.
  ads.arlist.push_back(local.url("/icons/noextension"));  // no package name at all
  ads.arlist.push_back(iconUrl("com.pub.good"));
  Capture cap;
  loader->loadAddsicon();
  runWalk(static_cast<int>(ads.arlist.size()));

  for (const auto& [address, name] : unsafe)
    EXPECT_EQ(cap.count("Icon cache: refused unsafe package name \"" + name + "\""), 1) << name;
  EXPECT_EQ(cap.count("Icon cache: refused unsafe package name \"\""), 1);
  EXPECT_EQ(requests(), std::vector<std::string>{"/icons/com.pub.good.png"});
  // The listing covers the temporary folder above the cache too, so a file that landed one level
  // up would show here.
  EXPECT_EQ(filesWritten(), std::vector<std::string>{"cache/com.pub.good.png"});
}

TEST_F(LoadAdIconTest, FailedDownloadEndsTheWalkOnItAndLeavesNoFile) {
  struct Case {
    const char* what;
    std::string address;
    std::string package;
  };
  const std::vector<Case> cases = {
      {"error status", local.url("/icons/missing.png"), "missing"},
      {"nobody listening", "http://127.0.0.1:1/icons/com.pub.offline.png", "com.pub.offline"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both cases share one loader and one server, so the cache, the list of requests and the index
    // are all reset by hand.
    std::filesystem::remove_all(cache);
    {
      // The server's handler adds to this list from its own thread.
      std::lock_guard lock(mutex);
      requested.clear();
    }
    ads.arlist = {iconUrl("com.pub.before"), c.address, iconUrl("com.pub.after")};
    loader->iterateicon = 0;
    Capture cap;
    loader->loadAddsicon();
    // Waits for the log line because the index cannot show the end here: it stays at 1, the failed
    // entry, and never reaches 3.
    ASSERT_TRUE(runUntil([&] { return cap.count("Internet not connected-- couldnot find icon") == 1; }));
    for (int i = 0; i < 30; ++i) world.frame(1.0f / 60.0f);

    EXPECT_EQ(loader->iterateicon, 1);  // left on the failed entry
    EXPECT_EQ(filesWritten(), std::vector<std::string>{"cache/com.pub.before.png"});
    for (const auto& path : requests()) EXPECT_EQ(path.find("com.pub.after"), std::string::npos);
  }
}

TEST_F(LoadAdIconTest, PicturesThatDoNotDecodeAreRefusedNeverCachedAndNotFetchedAgain) {
  // The truncated case keeps 40 bytes of this PNG. The signature and header chunk take 33, so the
  // size is readable but the pixel data is missing.
  const auto png = platform::encodePng(crafted::blocks({{1, 2, 3, 255}}, 8));
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"com.pub.huffman", crafted::text(crafted::jpegWithOversizedHuffmanTable())},
      {"com.pub.undefinedtable", crafted::text(crafted::jpegNamingAnUndefinedTable())},
      {"com.pub.huge", crafted::text(crafted::pngHeaderClaiming(100000, 100000))},
      {"com.pub.truncated", crafted::text(std::vector<std::uint8_t>(png.begin(), png.begin() + 40))},
      {"com.pub.garbage", std::string(300, '\x5A')},
      {"com.pub.portal", "<html>Sign in to the network</html>"},
  };
  for (const auto& [package, bytes] : bad) {
    // Filled before the walk starts, because the handler reads the map without the lock. These
    // bodies are sent as image/png, so only their bytes can give them away.
    served["/icons/" + package + ".png"] = bytes;
    ads.arlist.push_back(iconUrl(package));
  }
  ads.arlist.push_back(iconUrl("com.pub.good"));
  Capture cap;
  loader->loadAddsicon();
  runWalk(static_cast<int>(ads.arlist.size()));

  // Each refused with one line naming its address; the walk went on to the good icon.
  for (const auto& [package, bytes] : bad)
    EXPECT_EQ(linesStartingWith(cap, "Picture refused: " + iconUrl(package) + ": "), 1) << package;
  // The total equals the sum of the single checks, so neither the good icon nor a repeat added a
  // line.
  EXPECT_EQ(linesStartingWith(cap, "Picture refused: "), static_cast<int>(bad.size()));
  EXPECT_EQ(filesWritten(), std::vector<std::string>{"cache/com.pub.good.png"});
  const auto firstWalk = requests();
  // Six bad pictures and one good one make seven requests, so each address was asked for once.
  EXPECT_EQ(firstWalk.size(), bad.size() + 1);

  // A second walk in the same run asks for none of them again, and writes no more lines.
  cap.clear();
  // The walk resumes from the index, so it must be set back to 0 to pass the same entries again.
  // This time the good icon is cached and the others are remembered as refused.
  loader->iterateicon = 0;
  loader->loadAddsicon();
  runWalk(static_cast<int>(ads.arlist.size()));
  EXPECT_EQ(requests(), firstWalk);
  EXPECT_EQ(linesStartingWith(cap, "Picture refused: "), 0);
}

TEST_F(LoadAdIconTest, NothingToFetchWithAnEmptyListOrOffAndroid) {
  loader->loadAddsicon();  // empty list
  // The second case has an entry to fetch but is off Android, so the platform alone must stop it.
  // Neither call may even create the cache folder.
  ads.android = false;
  ads.arlist = {iconUrl("com.pub.a")};
  loader->loadAddsicon();
  for (int i = 0; i < 30; ++i) world.frame(1.0f / 60.0f);
  EXPECT_TRUE(requests().empty());
  EXPECT_EQ(loader->iterateicon, 0);
  EXPECT_FALSE(std::filesystem::exists(cache));
}

TEST_F(LoadAdIconTest, SurvivesSceneLoadsAndStartsAtTheFirstEntry) {
  world.registerScene(0, "Empty", [](platform::World&) {});
  // Any value other than 0 would do: it shows that a new loader begins at the first entry whatever
  // another one has reached.
  loader->iterateicon = 5;
  auto& other = world.createObject("LoadAdIcon2").addComponent<LoadAdIcon>();
  EXPECT_EQ(other.iterateicon, 0);
  world.loadScene(0);
  world.frame(1.0f / 60.0f);
  EXPECT_EQ(world.find("LoadAdIcon"), &loader->gameObject());
}

}  // namespace
