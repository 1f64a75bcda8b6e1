// The start-up loader in a small world: the local document, the remote chain as the local server
// answers it, the start-up window, the names of the shipped files and what a second loader does.
#include "publisher/startup/Quorvanelocal.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "PackCipher.hpp"
#include "game/AGameUtils.hpp"
#include "game/StoredKeys.hpp"
#include "platform/core/Config.hpp"
#include "platform/core/Log.hpp"
#include "platform/crypto/StringCipher.hpp"
#include "platform/files/Files.hpp"
#include "platform/net/LocalServer.hpp"
#include "platform/net/Reachability.hpp"
#include "platform/net/WebRequest.hpp"
#include "platform/os/Os.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/CraftedPictures.hpp"
#include "platform/render/OutsidePictures.hpp"
#include "platform/scene/World.hpp"
#include "platform/sdk/JournalFixture.hpp"
#include "publisher/crosspromo/IconCache.hpp"
#include "publisher/crosspromo/LoadAdIcon.hpp"
#include "publisher/documents/PublisherFiles.hpp"
#include "publisher/documents/QuorvaneAds.hpp"

using namespace std::chrono_literals;
using platform::net::Reachability;
using publisher::QuorvaneAds;
using publisher::Quorvanelocal;
using publisher::XML;

namespace {

constexpr const char* kPassphrase = "Hk6qB9oA0cL7iP0y";
constexpr float kFrame = 1.0f / 60.0f;

// The passphrase must match the hook set on the shared QuorvaneAds, or the loader could not read
// what the tests ship and serve.
std::string encrypt(const std::string& plain) {
  std::array<std::uint8_t, 32> salt{}, iv{};
  salt[0] = 7;
  return publisher_pack::encryptText(plain, kPassphrase, salt, iv);
}

// The loader works on process-wide state: the shared QuorvaneAds, two static flags, the
// shipped-asset folder, reachability and the sleep setting. The constructor puts all of it in a
// known state and the destructor resets it, so tests do not depend on their order.
class LoaderTest : public ::testing::Test {
 protected:
  LoaderTest() {
    publisher::files::setShippedAssetFolder(shipped());
    platform::files::ensureDir(shipped());
    QuorvaneAds::shared() = QuorvaneAds{};
    // Has to follow the line above, since replacing the shared object also drops its hooks.
    QuorvaneAds::shared().cipherPassphrase = [] { return std::string(kPassphrase); };
    // True while the chain is still open. It is cleared when the chain settles or when the
    // start-up window closes, and a loader that starts with it false reads no document.
    Quorvanelocal::onetimecall = true;
    // True while the start-up window is open; cleared only when the window closes.
    Quorvanelocal::onetimetimer = true;
    platform::net::setReachabilityOverride(Reachability::ViaLocalAreaNetwork);
    platform::os::setNeverSleep(false);
    // Keeps fetched icons inside the temporary folder, so no icon from an earlier run can be
    // found.
    crosspromo::setIconCacheFolder(dir.path() / "icons");

    auto& s = local.server;
    s.Get("/account", [this](const httplib::Request&, httplib::Response& res) {
      ++accountRequests;
      res.set_content(encrypt("<A><IDs NativePopupCount='1' Package1='" +
                              local.url("/icons/com.pub.acc.png") + "'/></A>"),
                      "text/plain");
    });
    s.Get("/global", [this](const httplib::Request&, httplib::Response& res) {
      ++globalRequests;
      // UR and AUR are filled but never requested, because no stage follows the global one.
      res.set_content(
          encrypt("<G><IDs NativePopupCount='1' Package1='" + local.url("/icons/com.pub.glo.png") +
                  "' DN='Global Pub' UR='unused' AUR='unused'/></G>"),
          "text/plain");
    });
    s.Get("/missing", [this](const httplib::Request&, httplib::Response& res) {
      ++missingRequests;
      res.status = 404;
    });
    // The request itself succeeds with this body; the failure comes later, when init tries to
    // decrypt it.
    s.Get("/garbage", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("bm90IGEgZG9j", "text/plain");
    });
    s.Get("/probe",
          [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    // One request per connection, so stopping the server never waits out a kept-alive one.
    local.server.set_keep_alive_max_count(1);
    local.start();
    // Answers arrive in the frame after their request, as in the game's headless runs, so the
    // checks do not depend on how fast a loaded machine answers.
    world.addSystem(std::make_unique<platform::net::WebRequests>(true));
  }
  ~LoaderTest() override {
    platform::net::setReachabilityOverride(std::nullopt);
    publisher::files::setShippedAssetFolder(std::nullopt);
    QuorvaneAds::shared() = QuorvaneAds{};
    Quorvanelocal::onetimecall = true;
    Quorvanelocal::onetimetimer = true;
    game::AGameUtils::shared() = {};
    platform::os::setNeverSleep(false);
  }

  std::filesystem::path shipped() const { return dir.path() / "shipped"; }
  // A failed ASSERT in a helper ends only the helper. The test is marked as failed but carries on.
  void ship(const std::string& name, const std::string& content) {
    ASSERT_TRUE(platform::files::writeWholeFileAtomic(shipped() / name, content));
  }
  // The local document with these remote addresses (paths on the local server, or empty).
  void shipLocalDocument(const std::string& accountPath, const std::string& globalPath,
                         const std::string& prefix = "") {
    // An empty path stays an empty address instead of becoming the server's root, which is how a
    // test leaves a stage with nothing to fetch.
    const auto address = [&](const std::string& path) {
      return path.empty() ? std::string() : local.url(path);
    };
    // All three attributes are written even when an address is empty, because the local stage
    // refuses a document that lacks one of them.
    ship(prefix + "UserDetails.xml",
         encrypt("<Root><IDs NativePopupCount='1' Package1='" + local.url("/icons/com.pub.loc.png") +
                 "' DN='Local Pub' UR='" + address(globalPath) + "' AUR='" + address(accountPath) +
                 "'/></Root>"));
  }

  // The scene as the start-up scene makes it: the icon pre-fetcher and the loader.
  Quorvanelocal& startLoader() {
    // Created before the loader, so the pre-fetcher already exists when the loader starts. The
    // world owns it, and each call points icons at the newest one.
    icons = &world.createObject("LoadAdIcon").addComponent<crosspromo::LoadAdIcon>();
    return world.createObject("Quorvanelocal").addComponent<Quorvanelocal>();
  }
  // Frames of 1/60 s with a little real time between them, so answers from the server arrive while the
  // window is open as they would on a device.
  void run(float seconds) {
    // The small deduction keeps rounding in the summed frame times from adding a frame: run(0.5f)
    // is meant to be 30 frames.
    const double until = world.time().time + seconds - 1e-6;
    while (world.time().time < until) {
      world.frame(kFrame);
      std::this_thread::sleep_for(1ms);
    }
  }
  // Runs until the chain has settled (or `limit` seconds of game time).
  void runUntilSettled(float limit = 9.0f) {
    // The default limit of 9 s stays below the 10 s window, so a cleared flag afterwards means
    // that the chain settled and not that time ran out.
    const double until = world.time().time + limit;
    while (Quorvanelocal::onetimecall && world.time().time < until) {
      world.frame(kFrame);
      std::this_thread::sleep_for(1ms);
    }
  }

  // Members are destroyed in reverse order: the world with its components goes before the server
  // it talks to, and the temporary folder goes last.
  sdktest::TempDataDir dir;
  platform::log::Capture log;
  net_test::LocalServer local;
  platform::World world;
  crosspromo::LoadAdIcon* icons = nullptr;
  // Atomic because the server counts on its own threads while the test reads and resets on this
  // one.
  std::atomic<int> accountRequests{0}, globalRequests{0}, missingRequests{0};
};

TEST_F(LoaderTest, TheChainReadsTheLocalDocumentFetchesAccountThenGlobalAndStartsThePrefetch) {
  QuorvaneAds::shared().android = true;  // so the documents build the cross-promotion list
  // Gives the connectivity probe an address that answers. Without one the probe reports False.
  world.service<platform::Config>().loadFromJson({{"connectivity_probe_url", local.url("/probe")}});
  game::AGameUtils::shared().PACKAGE_NAME = "com.quietlane.test";
  shipLocalDocument("/account", "/global");
  Quorvanelocal& loader = startLoader();
  // The path is already set when the component has been created, before any frame runs.
  EXPECT_EQ(loader.filePath, (shipped() / "UserDetails.xml").string());

  runUntilSettled();
  // Stops the test here, since the checks below describe a settled chain and would only add noise.
  ASSERT_FALSE(Quorvanelocal::onetimecall) << "the chain did not settle within the window";
  const QuorvaneAds& ads = QuorvaneAds::shared();
  EXPECT_EQ(accountRequests.load(), 1);
  EXPECT_EQ(globalRequests.load(), 1);
  EXPECT_EQ(ads.xmltype, XML::Global);
  // The counter goes to 2 and back to 0 for the account document, then to 2 again for the global
  // one. That last 2 is the value the pre-fetch line reports.
  EXPECT_EQ(ads.isadIDS_loadcounter, 2);
  EXPECT_EQ(ads.packageName, "com.quietlane.test");
  // One success for each remote document; the local one is read from disk and does not pass
  // through the handler.
  EXPECT_EQ(log.count("NetworkCallSuccess"), 2);
  EXPECT_EQ(log.count("LoadAdIcon Call loadAddsicon "), 1);
  EXPECT_EQ(log.count("QuorvaneAds.isadIDS_loadcounter 2 loadstart_upads 2"), 1);
  EXPECT_EQ(log.count("Ads Not Initialized"), 0);
  // The pre-fetch walks the list the global document left.
  ASSERT_EQ(ads.arlist, std::vector<std::string>{local.url("/icons/com.pub.glo.png")});
  EXPECT_EQ(icons->url, ads.arlist.front());
  // The loader pointed the SDK's hooks at the app settings.
  EXPECT_EQ(game::AGameUtils::shared().MORE_APPS_DN, "Global Pub");
  EXPECT_TRUE(platform::os::neverSleep());
  EXPECT_TRUE(loader.NetConnected);
  EXPECT_EQ(log.count("NET (((((((((((((((((((((((((    = True"), 1);
  // With debug off the handler writes none of its own lines.
  EXPECT_EQ(log.count("URL is: " + local.url("/account")), 0);

  // Carries the scene past the end of the 10 s window, to show that closing it after a settled
  // chain starts no new request.
  run(11.0f);
  EXPECT_FALSE(Quorvanelocal::onetimetimer);
  EXPECT_EQ(accountRequests.load() + globalRequests.load(), 2) << "nothing is fetched again";
}

TEST_F(LoaderTest, RemoteFailuresEndTheChainAsTheStageSays) {
  struct Case {
    const char* name;
    const char* account;
    const char* global;
    bool offline;
    XML type;  // after the chain settled or the window closed
    int counter;
    bool settledInWindow;  // onetimecall cleared before the window closed
    bool prefetchLine;     // the pre-fetch starts with the counter at 1
    int notInitialized;
  };
  // A failed fetch leaves the counter at 1, and the type tells at which stage. At AGlobal nothing
  // more follows; at Global the pre-fetch still starts. Text that does not decrypt leaves 2 at
  // AGlobal, which matches neither ending, so only the closing window ends that chain and logs
  // that ads are not initialized. Offline gives the same type and counter as a failed account
  // fetch, but without a request.
  const Case cases[] = {
      {"account fails", "/missing", "/global", false, XML::AGlobal, 1, true, false, 0},
      {"global fails", "/account", "/missing", false, XML::Global, 1, true, true, 0},
      {"account does not decrypt", "/garbage", "/global", false, XML::AGlobal, 2, false, false, 1},
      {"offline at the account stage", "/account", "/global", true, XML::AGlobal, 1, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object per case, so that type, counter and halt flag do not carry over. The hook has
    // to be set again after it.
    QuorvaneAds::shared() = QuorvaneAds{};
    QuorvaneAds::shared().cipherPassphrase = [] { return std::string(kPassphrase); };
    Quorvanelocal::onetimecall = Quorvanelocal::onetimetimer = true;
    log.clear();
    accountRequests = globalRequests = missingRequests = 0;
    platform::net::setReachabilityOverride(c.offline ? Reachability::NotReachable
                                                     : Reachability::ViaLocalAreaNetwork);
    shipLocalDocument(c.account, c.global);
    startLoader();

    // Ends half a second before the window closes, which leaves the chain as the only thing that
    // can have cleared the flag.
    runUntilSettled(9.5f);
    // Has to be read before the next loop, because closing the window clears the same flag.
    EXPECT_EQ(!Quorvanelocal::onetimecall, c.settledInWindow);
    while (Quorvanelocal::onetimetimer) run(0.5f);  // the window closes
    const QuorvaneAds& ads = QuorvaneAds::shared();
    EXPECT_EQ(ads.xmltype, c.type);
    EXPECT_EQ(ads.isadIDS_loadcounter, c.counter);
    EXPECT_FALSE(Quorvanelocal::onetimecall);
    if (c.offline) {
      EXPECT_EQ(accountRequests + globalRequests + missingRequests, 0) << "no request offline";
    }
    // Covers both the failed request and the answer that does not decrypt.
    if (std::string(c.account) != "/account") {
      EXPECT_EQ(globalRequests.load(), 0) << "no global fetch after the account stage failed";
    }
    EXPECT_EQ(log.count("LoadAdIcon Call loadAddsicon "), 0);
    EXPECT_EQ(log.count("LoadAdIcon QuorvaneAds.isadIDS_loadcounter  loadstart_upads 1"),
              c.prefetchLine ? 1 : 0);
    EXPECT_EQ(log.count("Ads Not Initialized"), c.notInitialized);
    // Removes the old loader before the next case resets the flags, so that two loaders never
    // share them.
    for (platform::GameObject* o : world.objects()) world.destroy(*o);
    world.frame(kFrame);
  }
}

TEST_F(LoaderTest, TheWindowClosesAfterSceneTimeAndSetnextscentimerLengthensIt) {
  for (const float extra : {0.0f, 5.0f}) {
    SCOPED_TRACE(extra);
    Quorvanelocal::onetimecall = Quorvanelocal::onetimetimer = true;
    QuorvaneAds::shared() = QuorvaneAds{};
    QuorvaneAds::shared().cipherPassphrase = [] { return std::string(kPassphrase); };
    accountRequests = globalRequests = 0;
    shipLocalDocument("", "/global");  // no account address: nothing to fetch
    Quorvanelocal& loader = startLoader();
    // Called after the loader has started: the extra time is added to the running window, giving
    // 10 s for the first pass and 15 s for the second.
    loader.setnextscentimer(extra);
    const double began = world.time().time;
    while (Quorvanelocal::onetimetimer && world.time().time - began < 30.0) world.frame(kFrame);
    const double closed = world.time().time - began;
    // The window closes on a frame boundary, so a tolerance of three frames of 1/60 s is allowed.
    EXPECT_NEAR(closed, 10.0 + extra, 0.05);
    EXPECT_FALSE(Quorvanelocal::onetimecall);
    // The empty account address stops the chain, and the global address is not tried in its place
    // although the server would answer it.
    EXPECT_EQ(accountRequests + globalRequests, 0);
    EXPECT_EQ(QuorvaneAds::shared().xmltype, XML::AGlobal);
    for (platform::GameObject* o : world.objects()) world.destroy(*o);
    world.frame(kFrame);
  }
}

TEST_F(LoaderTest, ShippedFileNamesCarryTheGameIdExceptTheDesktopLoadingText) {
  struct Case {
    const char* gameId;
    bool android;
  };
  for (const Case& c : {Case{"", false}, Case{"G7", false}, Case{"G7", true}}) {
    SCOPED_TRACE(std::string(c.gameId) + (c.android ? " android" : " desktop"));
    Quorvanelocal::onetimecall = Quorvanelocal::onetimetimer = true;
    QuorvaneAds::shared() = QuorvaneAds{};
    QuorvaneAds::shared().cipherPassphrase = [] { return std::string(kPassphrase); };
    QuorvaneAds::shared().android = c.android;
    // Written before the loader is created, because the loader builds its file names from the id
    // as it starts.
    game::write(world, game::kGameId, c.gameId);
    const std::string id = c.gameId;
    // For the id G7 the documents are G7UserDetails.xml and G7Disclaimer.png on both platforms,
    // but the loading text is G7LoadText.txt on Android and plain LoadText.txt on the desktop.
    const std::string loadText = c.android ? id + "LoadText.txt" : "LoadText.txt";
    shipLocalDocument("", "", id);
    // The loading text is encrypted with the same passphrase as the documents and split at line
    // feeds after decryption.
    ship(loadText, encrypt("first\nsecond\nthird\n"));
    log.clear();

    Quorvanelocal& loader = startLoader();
    EXPECT_EQ(loader.filePath, (shipped() / (id + "UserDetails.xml")).string());
    run(0.5f);
    // This path and the picture's carry a file scheme because they are fetched as requests,
    // whereas filePath is a plain path.
    EXPECT_EQ(loader.loadtextPath, "file://" + (shipped() / loadText).string());
    EXPECT_EQ(loader.imagePath, "file://" + (shipped() / (id + "Disclaimer.png")).string());
    EXPECT_EQ(QuorvaneAds::shared().xmltype, XML::AGlobal) << "the local document was found";
    // Three lines and a final line feed: four entries, the last one empty.
    EXPECT_EQ(loader.loading_Words, (std::vector<std::string>{"first", "second", "third", ""}));
    // count compares whole lines, so this looks for the bare word. The picture's line has more
    // text after that word and is counted by its beginning below.
    EXPECT_EQ(log.count("filenotfound"), 0);
    // No disclaimer picture was shipped: its request fails and says so.
    int missingPicture = 0;
    for (const auto& line : log.entries())
      if (line.text.rfind("filenotfound", 0) == 0) ++missingPicture;
    EXPECT_EQ(missingPicture, 1);
    for (platform::GameObject* o : world.objects()) world.destroy(*o);
    world.frame(kFrame);
  }
}

TEST_F(LoaderTest, AMissingOrUnreadableLocalDocumentLeavesTheTypeLocal) {
  struct Case {
    const char* name;
    const char* content;  // nullptr: not shipped
    bool android;
    const char* line;
  };
  // The same missing file is reported differently: the desktop says that ads are not initialized,
  // Android that the file was not found.
  for (const Case& c : {Case{"missing, desktop", nullptr, false, "Ads Not Initialized"},
                        Case{"not encrypted, desktop", "<Root/>", false, "Ads Not Initialized"},
                        Case{"missing, android", nullptr, true, "filenotfound"}}) {
    SCOPED_TRACE(c.name);
    Quorvanelocal::onetimecall = Quorvanelocal::onetimetimer = true;
    QuorvaneAds::shared() = QuorvaneAds{};
    QuorvaneAds::shared().cipherPassphrase = [] { return std::string(kPassphrase); };
    QuorvaneAds::shared().android = c.android;
    // The previous case may have left a file here. Removing one that does not exist is not an
    // error.
    std::filesystem::remove(shipped() / "UserDetails.xml");
    if (c.content) ship("UserDetails.xml", c.content);
    log.clear();
    startLoader();
    run(0.5f);
    EXPECT_EQ(log.count(c.line), 1);
    // The type stays Local, so there is no remote stage to go on to.
    EXPECT_EQ(QuorvaneAds::shared().xmltype, XML::Local);
    EXPECT_TRUE(Quorvanelocal::onetimecall) << "the window still runs out";
    for (platform::GameObject* o : world.objects()) world.destroy(*o);
    world.frame(kFrame);
  }
}

TEST_F(LoaderTest, AGameIdThatIsNotAPlainNameFormsNoPath) {
  game::write(world, game::kGameId, "../../etc/");
  // A file under the name without the id is present on purpose: the loader must not fall back to
  // it after refusing the id.
  ship("UserDetails.xml", "unused");
  Quorvanelocal& loader = startLoader();
  run(0.2f);
  EXPECT_EQ(log.count("XML Not Loaded"), 1);
  EXPECT_EQ(log.count("Publisher file name refused (not a plain file name): ../../etc/UserDetails.xml"), 1);
  EXPECT_TRUE(loader.filePath.empty());
  EXPECT_EQ(QuorvaneAds::shared().xmltype, XML::Local);
}

TEST_F(LoaderTest, AHostileDisclaimerPictureIsRefusedOnceAndNotReadByALaterLoader) {
  // Refused pictures are remembered for the whole process. Forgetting them before and after keeps
  // this test and others from affecting each other.
  platform::forgetRefusedPictures();
  shipLocalDocument("", "");
  // A JPEG whose scan names a Huffman table no segment defines, under the disclaimer's name.
  ship("Disclaimer.png", crafted::text(crafted::jpegNamingAnUndefinedTable()));
  const auto refusals = [&] {
    int n = 0;
    for (const auto& e : log.entries()) n += e.text.rfind("Picture refused: ", 0) == 0 ? 1 : 0;
    return n;
  };
  Quorvanelocal& first = startLoader();
  run(0.3f);
  EXPECT_EQ(refusals(), 1);
  EXPECT_FALSE(first.disclaimer);
  // With the flag cleared the second loader reads no documents, but it would still ask for the
  // picture; only the memory of the refusal keeps the count at 1.
  Quorvanelocal::onetimecall = false;
  Quorvanelocal& later = world.createObject("Quorvanelocal2").addComponent<Quorvanelocal>();
  run(0.3f);
  EXPECT_EQ(refusals(), 1) << "the refused picture is not read again in this run";
  EXPECT_FALSE(later.disclaimer);
  platform::forgetRefusedPictures();
}

TEST_F(LoaderTest, ALaterLoaderReadsNoDocumentButStillProbes) {
  shipLocalDocument("", "");
  startLoader();
  run(0.3f);
  const int parsed = log.count("XML Type Changed Local to AGlobal");
  // The baseline shows that the first loader did parse the local document, so an unchanged count
  // below means the second one did not.
  EXPECT_EQ(parsed, 1);

  Quorvanelocal::onetimecall = false;  // as after the window closed
  Quorvanelocal& later = world.createObject("Quorvanelocal2").addComponent<Quorvanelocal>();
  run(0.3f);
  // An empty path shows that the local document was not even looked up.
  EXPECT_TRUE(later.filePath.empty());
  EXPECT_EQ(log.count("XML Type Changed Local to AGlobal"), parsed);
  EXPECT_EQ(log.count("NET (((((((((((((((((((((((((    = False"), 2)
      << "one probe per loader (no address configured)";
  EXPECT_FALSE(later.firstcheck);
}

}  // namespace
