/*
 * Runs NetworkHandler against a local HTTP server and checks what its delegate is told, which
 * address is chosen and what is logged. The fixture starts the server and puts the request system
 * and a Receiver component into a world. A test aims a handler with seturl, sends with setPackage,
 * then steps frames until the Receiver has recorded an outcome. When the Receiver is lent a
 * QuorvaneAds, the answer goes on into init, so the load counter and document type change too.
 * Reachability and the debug switch are process-wide, so SetUp sets both before each test.
 */
#include "publisher/documents/NetworkHandler.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

#include "PackCipher.hpp"
#include "platform/core/Log.hpp"
#include "platform/crypto/StringCipher.hpp"
#include "platform/net/LocalServer.hpp"
#include "platform/net/Reachability.hpp"
#include "platform/net/WebRequest.hpp"
#include "platform/scene/World.hpp"
#include "publisher/documents/QuorvaneAds.hpp"

using namespace std::chrono_literals;
using platform::log::Capture;
using platform::net::Reachability;
using publisher::NetworkHandler;
using publisher::QuorvaneAds;
using publisher::UtilsSdk;
using publisher::XML;

namespace {

// Stands where the start-up loader stands: hands what arrives to the SDK state.
struct Receiver : publisher::VelmorantNetworkHandlerDelegate {
  // Borrowed and optional: with null, outcomes are only recorded. A test that lends a local object
  // has to keep it alive while frames run.
  QuorvaneAds* ads = nullptr;
  // One entry per delegate call, in order. The prefix lets a single string comparison check both
  // which callback ran and its text.
  std::vector<std::string> outcomes;
  void NetworkCallFailure(const std::string& errorMsg) override {
    outcomes.push_back("failure: " + errorMsg);
    // nullopt tells init that the fetch failed, which differs from an empty string, a document
    // that arrived without content.
    if (ads) (void)ads->init(std::nullopt);
  }
  void NetworkCallSuccess(const std::string& data) override {
    outcomes.push_back("success: " + data);
    if (ads) (void)ads->init(data);
  }
};

constexpr const char* kPassphrase = "Hk6qB9oA0cL7iP0y";

class NetworkHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = local.server;
    s.Get("/doc",
          [](const httplib::Request&, httplib::Response& res) { res.set_content("QUJD", "text/plain"); });
    s.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
    // The status here is 200, so only the body can show the handler that this is not a document.
    s.Get("/host-page", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html><div class=\"site-info\">Hosted here</div></html>", "text/html");
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    s.Get("/account", [](const httplib::Request&, httplib::Response& res) {
      std::array<std::uint8_t, 32> salt{}, iv{};
      res.set_content(
          publisher_pack::encryptText(
              "<A><IDs NativePopupCount='1' Package1='https://cdn.example/i/com.pub.acc.png'/></A>",
              kPassphrase, salt, iv),
          "text/plain");
    });
    local.start();
    world.addSystem(std::make_unique<platform::net::WebRequests>());
    // The world owns the component. This pointer is valid only until its object is destroyed.
    receiver = &world.createObject("Quorvanelocal").addComponent<Receiver>();
    // Overrides the real network state, so the result does not depend on the machine running the
    // test.
    platform::net::setReachabilityOverride(Reachability::ViaLocalAreaNetwork);
    UtilsSdk::isDebugOn = false;
  }
  void TearDown() override {
    platform::net::setReachabilityOverride(std::nullopt);
    UtilsSdk::isDebugOn = false;
  }

  // Runs frames until the receiver heard something (or 20 s passed).
  void runUntilAnswered() {
    // The deadline uses the real clock because the server answers in real time, however fast
    // frames are stepped. Running out is not reported here; callers notice the empty outcomes.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (receiver->outcomes.empty() && std::chrono::steady_clock::now() < deadline) {
      world.frame(1.0f / 60.0f);
      std::this_thread::sleep_for(2ms);
    }
  }

  // Fetches `path` through a handler aimed by the account document type.
  std::string fetch(const std::string& url) {
    QuorvaneAds ads;
    // With this type seturl takes AUR, so the address under test can be handed over unchanged.
    ads.xmltype = XML::AGlobal;
    ads.AUR = url;
    NetworkHandler handler(*receiver);
    handler.seturl(ads);
    EXPECT_EQ(handler.url(), url);
    handler.setPackage("com.quietlane.game");
    runUntilAnswered();
    // The handler lets go of its delegate once it has reported, so one handler delivers one
    // answer.
    EXPECT_FALSE(handler.networkDelegate());
    return receiver->outcomes.empty() ? "(nothing)" : receiver->outcomes.front();
  }

  net_test::LocalServer local;
  platform::World world;
  Receiver* receiver = nullptr;
};

TEST_F(NetworkHandlerTest, OutcomesReachTheDelegate) {
  const struct {
    std::string url, outcome;
  } cases[] = {
      {local.url("/doc"), "success: QUJD"},
      {local.url("/empty"), "success: "},
      {local.url("/host-page"), "failure: No Ad File Found"},
      {local.url("/missing"), "failure: HTTP error 404"},
      {"", "failure: address refused (only http and https are requested)"},
      {"file:///etc/passwd", "failure: address refused (only http and https are requested)"},
  };
  for (const auto& c : cases) {
    // An outcome left from the previous case would make runUntilAnswered return at once, before
    // the new request had been answered.
    receiver->outcomes.clear();
    Capture cap;
    EXPECT_EQ(fetch(c.url), c.outcome) << c.url;
    EXPECT_EQ(receiver->outcomes.size(), 1u);
    // Debug lines are off, as the game configures the SDK.
    EXPECT_FALSE(cap.contains("URL is: "));
    EXPECT_FALSE(cap.contains("WWW Error: "));
    EXPECT_FALSE(cap.contains("WWW Ok!: "));
  }
}

TEST_F(NetworkHandlerTest, AFailedFetchLogsTheLoadCounterThenTheAddressAndTheReason) {
  const struct {
    std::string url, reason;
  } cases[] = {
      {local.url("/missing"), "HTTP error 404"},
      {local.url("/host-page"), "No Ad File Found (the host answered with its page for a missing file)"},
      {"http://127.0.0.1:1/account.xml", "Couldn't connect to server"},
      {"file:///etc/passwd", "address refused (only http and https are requested)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    QuorvaneAds ads;
    // The pointer is replaced on each pass and cleared after the loop, because ads lives only for
    // one pass.
    receiver->ads = &ads;
    receiver->outcomes.clear();
    Capture cap;
    fetch(c.url);
    ASSERT_EQ(receiver->outcomes.size(), 1u);
    // The load counter's line as the game writes it, then the one line with the address and why.
    const auto& lines = cap.entries();
    // The counter line comes first because init runs inside the failure callback, and the handler
    // writes the address line after that call.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "1");
    EXPECT_EQ(lines[0].level, platform::log::Level::Error);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(lines[1].text.rfind("Remote document not fetched: " + c.url + ": ", 0), 0u) << lines[1].text;
    // The logged reason can say more than the delegate heard: for the host's page the delegate
    // gets only "No Ad File Found".
    EXPECT_NE(lines[1].text.find(c.reason), std::string::npos) << lines[1].text;
  }
  receiver->ads = nullptr;
}

TEST_F(NetworkHandlerTest, DebugLinesWhenSwitchedOn) {
  UtilsSdk::isDebugOn = true;
  Capture cap;
  fetch(local.url("/doc"));
  EXPECT_EQ(cap.count("URL is: " + local.url("/doc")), 1);
  EXPECT_EQ(cap.count("WWW Ok!: QUJD"), 1);
  receiver->outcomes.clear();
  fetch(local.url("/missing"));
  EXPECT_EQ(cap.count("WWW Error: HTTP error 404"), 1);
  receiver->outcomes.clear();
  fetch(local.url("/host-page"));
  // The host's page makes the handler write the address line twice, against once for /doc.
  EXPECT_EQ(cap.count("URL is: " + local.url("/host-page")), 2);
}

// Global takes UR and AGlobal takes AUR, while Local changes nothing: the address is empty at
// first, and after a Global call the global address stays.
TEST_F(NetworkHandlerTest, AddressFollowsTheDocumentType) {
  QuorvaneAds ads;
  ads.UR = "https://g.example/global";
  ads.AUR = "https://g.example/account";
  NetworkHandler handler(*receiver);
  ads.xmltype = XML::Local;
  handler.seturl(ads);
  EXPECT_EQ(handler.url(), "");
  ads.xmltype = XML::Global;
  handler.seturl(ads);
  EXPECT_EQ(handler.url(), "https://g.example/global");
  ads.xmltype = XML::Local;
  handler.seturl(ads);
  EXPECT_EQ(handler.url(), "https://g.example/global");
  ads.xmltype = XML::AGlobal;
  handler.seturl(ads);
  EXPECT_EQ(handler.url(), "https://g.example/account");
  EXPECT_TRUE(handler.networkDelegate());
}

TEST_F(NetworkHandlerTest, UnreachableDeviceSendsNothing) {
  platform::net::setReachabilityOverride(Reachability::NotReachable);
  EXPECT_FALSE(UtilsSdk::isInternetConnected());
  NetworkHandler handler(*receiver);
  Capture cap;
  // Reachability is checked before sending. The delegate gets neither callback and stays attached,
  // so a caller waiting for an outcome would wait forever.
  handler.setPackage("p");
  EXPECT_EQ(cap.count("Internet Not Available..."), 1);
  for (int i = 0; i < 30; ++i) world.frame(1.0f / 60.0f);
  EXPECT_TRUE(receiver->outcomes.empty());
  EXPECT_TRUE(handler.networkDelegate());
  platform::net::setReachabilityOverride(Reachability::ViaCarrierDataNetwork);
  EXPECT_TRUE(UtilsSdk::isInternetConnected());
}

TEST_F(NetworkHandlerTest, DestroyedDelegateHearsNothing) {
  QuorvaneAds ads;
  ads.xmltype = XML::AGlobal;
  ads.AUR = local.url("/doc");
  NetworkHandler handler(*receiver);
  handler.seturl(ads);
  handler.setPackage("p");
  EXPECT_EQ(world.routineCount(), 1u);
  // The handler outlives its delegate here. From this line on the receiver pointer dangles, so no
  // later check reads it.
  world.destroy(receiver->gameObject());
  // Sixty passes give the server at least 120 ms of real time, enough for an answer to arrive with
  // nobody left to hear it.
  for (int i = 0; i < 60; ++i) {
    world.frame(1.0f / 60.0f);
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_EQ(world.routineCount(), 0u);
  EXPECT_FALSE(handler.networkDelegate());
}

// setConfig at the account stage: the account document is fetched from AUR and parsed.
TEST_F(NetworkHandlerTest, SetConfigFetchesTheAccountDocument) {
  QuorvaneAds ads;
  ads.android = true;
  ads.cipherPassphrase = [] { return std::string(kPassphrase); };
  ads.xmltype = XML::AGlobal;
  ads.AUR = local.url("/account");
  receiver->ads = &ads;
  NetworkHandler handler(*receiver);
  Capture cap;
  // setConfig stores the names, aims the handler and sends, which is why the names can be checked
  // before any frame has run.
  ads.setConfig(false, "com.quietlane.game", "Park", "1", handler, QuorvaneAds::ScreenOrientation_Landscape);
  EXPECT_EQ(cap.count("ZRT SDK::Version 1.10 Updated on 30/11/2019"), 1);
  EXPECT_EQ(ads.packageName, "com.quietlane.game");
  EXPECT_EQ(ads.adIDs.AppName, "Park");
  EXPECT_EQ(ads.adIDs.AppBundleID, "1");
  runUntilAnswered();
  ASSERT_EQ(receiver->outcomes.size(), 1u);
  EXPECT_EQ(ads.xmltype, XML::Global);
  EXPECT_EQ(ads.isadIDS_loadcounter, 0);
  EXPECT_EQ(ads.arlist, std::vector<std::string>{"https://cdn.example/i/com.pub.acc.png"});
}

TEST_F(NetworkHandlerTest, SetConfigOfflineHaltsTheSdk) {
  platform::net::setReachabilityOverride(Reachability::NotReachable);
  QuorvaneAds ads;
  ads.xmltype = XML::AGlobal;
  ads.AUR = local.url("/account");
  NetworkHandler handler(*receiver);
  Capture cap;
  ads.setConfig(false, "com.quietlane.game", "Park", "1", handler, 2);
  // Offline, setConfig stops early: the counter takes the failed-fetch value 1 and the orientation
  // is stored, but the handler is never aimed and the app name stays empty.
  EXPECT_TRUE(ads.HaltEverything);
  EXPECT_EQ(ads.isadIDS_loadcounter, 1);
  EXPECT_EQ(ads.Current_ScreenOrientation, 2);
  EXPECT_EQ(cap.count("ZRT SDK::Internet not Available. Dont Expect any ads."), 1);
  EXPECT_EQ(handler.url(), "");
  EXPECT_EQ(ads.adIDs.AppName, "");
  EXPECT_EQ(world.routineCount(), 0u);
}

}  // namespace
