/*
 * Builds a world in which the publisher's start-up can run without the internet, and gives tests
 * the means to drive it. The constructor resets the process-wide state, sets the passphrase, fills
 * the shipped folder and starts the server. A test then ships its own UserDetails.xml, calls
 * start(), lets frames pass with the runLive functions and clicks controls by name. The document
 * has to be shipped before start(), because the scene reads it from there. The destructor takes
 * the overrides back, so nothing carries over to the next test.
 */
#pragma once
// The start-up scene and what follows it, headless and in-process, with the publisher's files in a
// shipped-asset folder of the test's own (every picture an 8 x 8 PNG, the texts encrypted with the test
// passphrase) and a local server on 127.0.0.1 for the remote documents and the icons.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include "FlowWorld.hpp"
#include "PackCipher.hpp"
#include "game/AGameUtils.hpp"
#include "game/StoredKeys.hpp"
#include "platform/crypto/StringCipher.hpp"
#include "platform/files/Files.hpp"
#include "platform/input/Input.hpp"
#include "platform/net/LocalServer.hpp"
#include "platform/net/Reachability.hpp"
#include "platform/render/Texture.hpp"
#include "platform/ui/Widgets.hpp"
#include "publisher/crosspromo/LoadAdIcon.hpp"
#include "publisher/documents/PublisherFiles.hpp"
#include "publisher/documents/QuorvaneAds.hpp"
#include "publisher/startup/Quorvanelocal.hpp"
#include "scenes/MenuScene.hpp"
#include "scenes/StartupScene.hpp"

namespace flowtest {

using namespace std::chrono_literals;
using platform::net::Reachability;
using publisher::QuorvaneAds;
using publisher::Quorvanelocal;
using publisher::XML;

// Must be the value the constructor puts into Cipher_Passwords, or the game could not read the
// texts that encrypt() makes.
inline constexpr const char* kPassphrase = "Fw0jL4lE8pV6uL3x";

inline std::string encrypt(const std::string& plain) {
  std::array<std::uint8_t, 32> salt{}, iv{};
  return publisher_pack::encryptText(plain, kPassphrase, salt, iv);
}

// The buffer holds 8 x 8 pixels of 4 bytes, 256 in all, each byte 180.
inline std::string picture() {
  const auto png = platform::encodePng(platform::Image{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 180)});
  return std::string(png.begin(), png.end());
}

class StartupFlow : public FlowWorld {
 protected:
  StartupFlow() {
    resetProcessState();
    game::AGameUtils::shared().Cipher_Passwords = kPassphrase;
    // The override comes before the first ship(), so files and game use the same folder.
    // UserDetails.xml is left to each test.
    publisher::files::setShippedAssetFolder(shipped());
    platform::files::ensureDir(shipped());
    for (const char* name : {"ConsentS1.jpg", "ConsentS2.jpg", "UserSplash.jpg", "Disclaimer.png"})
      ship(name, picture());
    ship("UserContent.txt", encrypt("Your progress stays on this device."));
    ship("LoadText.txt", encrypt("One\nTwo"));
    platform::net::setReachabilityOverride(Reachability::ViaLocalAreaNetwork);

    // The handlers run on the server's threads while the test reads the counters, which is why
    // those are atomic.
    local.server.Get("/account", [this](const httplib::Request&, httplib::Response& res) {
      ++accountRequests;
      res.set_content(encrypt("<A><IDs NativePopupCount='0'/></A>"), "text/plain");
    });
    local.server.Get("/global", [this](const httplib::Request&, httplib::Response& res) {
      ++globalRequests;
      res.set_content(encrypt("<G><IDs NativePopupCount='0' DN='Global Pub' UR='x' AUR='y'/></G>"),
                      "text/plain");
    });
    local.server.Get(R"(/icons/(.+)\.png)", [this](const httplib::Request&, httplib::Response& res) {
      ++iconRequests;
      res.set_content(picture(), "image/png");
    });
    // One request per connection, so stopping the server never waits out a kept-alive one.
    local.server.set_keep_alive_max_count(1);
    // Started last, when all routes are registered.
    local.start();
  }
  ~StartupFlow() override {
    platform::net::setReachabilityOverride(std::nullopt);
    publisher::files::setShippedAssetFolder(std::nullopt);
    resetProcessState();
    game::AGameUtils::shared() = {};
  }
  // These statics outlive a world, so without the reset a later test in the same process would not
  // count as a first start.
  static void resetProcessState() {
    QuorvaneAds::shared() = QuorvaneAds{};
    Quorvanelocal::onetimecall = true;
    Quorvanelocal::onetimetimer = true;
  }

  std::filesystem::path shipped() const { return data.path() / "shipped"; }
  void ship(const std::string& name, const std::string& content) {
    ASSERT_TRUE(platform::files::writeWholeFileAtomic(shipped() / name, content));
  }
  // The account address goes into AUR and the global one into UR, in the reverse order of the
  // parameters. Two empty strings name no remote document.
  void shipLocalDocument(const std::string& account, const std::string& global) {
    ship("UserDetails.xml", encrypt("<Root><IDs NativePopupCount='0' DN='Local Pub' UR='" + global +
                                    "' AUR='" + account + "'/></Root>"));
  }
  // A program start: scene 0 and its first frame.
  void start() {
    world.loadSceneNow(scenes::kStartupScene);
    world.frame(kFrame);
  }
  // Frames with a little real time between them for the web requests' worker.
  void runLive(float seconds) {
    // The small amount taken off keeps rounding in the summed frame times from adding an extra
    // frame.
    const double until = world.time().time + seconds - 1e-6;
    while (world.time().time < until) {
      world.frame(kFrame);
      std::this_thread::sleep_for(1ms);
    }
  }
  // Tests the condition after each frame, so at least one frame runs even if it already holds.
  // Returns the world time of the first frame that met it, or nothing once the limit has passed.
  std::optional<double> runLiveUntil(const std::function<bool()>& done, float limit) {
    const double until = world.time().time + limit;
    while (world.time().time < until) {
      world.frame(kFrame);
      std::this_thread::sleep_for(1ms);
      if (done()) return world.time().time;
    }
    return std::nullopt;
  }
  // Two frames, because a queued click is pressed in one and takes effect at its release in the
  // next.
  void click(std::string name) {
    platform::Input::of(world).queueClick(std::move(name));
    world.frame(kFrame);
    world.frame(kFrame);
  }
  std::string scene() const { return world.activeScene()->name; }

  net_test::LocalServer local;
  std::atomic<int> accountRequests{0}, globalRequests{0}, iconRequests{0};
};

}  // namespace flowtest
