// Headless runs of the program are repeatable also when they make web requests: three identical runs
// against one local server, which answers each request after a random delay, give the same --dump and
// the same log. The run starts in the start-up scene on Android, so the connectivity probe, the local
// document, the account and global documents, the icon pre-fetch and the menu's cross-promotion icon
// all go over the network (file:// or http://127.0.0.1), and a scripted OK and PLAY go on to a level.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include "PackCipher.hpp"
#include "platform/crypto/StringCipher.hpp"
#include "platform/net/LocalServer.hpp"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPassphrase = "Rp4vN8qT2wX6yZ1a";

std::string encrypt(const std::string& plain) {
  std::array<std::uint8_t, 32> salt{}, iv{};
  return publisher_pack::encryptText(plain, kPassphrase, salt, iv);
}

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

class RepeatableRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("pg-repeatable-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    // Each answer comes after 0 to 120 ms, differently in every run.
    auto slow = [this](const std::string& body) {
      return [this, body](const httplib::Request&, httplib::Response& res) {
        std::uniform_int_distribution<int> ms(0, 120);
        int wait = 0;
        {
          std::lock_guard lock(randomMutex_);
          wait = ms(random_);
        }
        server_.slowly(std::chrono::milliseconds(wait));
        res.set_content(body, "text/plain");
      };
    };
    server_.server.Get("/probe", slow("ok"));
    server_.server.Get("/account", slow(encrypt("<A><IDs NativePopupCount='0'/></A>")));
    const std::string apps = "NativePopupCount='2' Package1='" + server_.url("/icons/com.pub.one.png") +
                             "' Package2='" + server_.url("/icons/com.pub.two.png") + "'";
    server_.server.Get("/global", slow(encrypt("<G><IDs " + apps + " DN='Pub' UR='' AUR=''/></G>")));
    // The shipped disclaimer picture stands in for every picture and icon.
    const std::string png = read(fs::path(PG_REPO_ASSETS) / "StreamingAssets" / "Disclaimer.png");
    server_.server.Get(R"(/icons/(.+)\.png)", slow(png.empty() ? std::string("x") : png));
    server_.server.set_keep_alive_max_count(1);
    server_.start();

    // The game's assets: the test layouts, a configuration with this passphrase and the local server's
    // probe, and the publisher's files naming the local server.
    const fs::path assets = dir_ / "assets";
    fs::create_directories(assets);
    fs::create_directory_symlink(fs::path(PG_FLOW_ASSETS) / "Resources", assets / "Resources");
    write(assets / "config.json", R"({"package_name": "com.quietlane.parkitright", "cipher_passphrase": ")" +
                                      std::string(kPassphrase) + R"(", "connectivity_probe_url": ")" +
                                      server_.url("/probe") +
                                      R"(", "analytics_api_key": "TESTANALYTICSKEY0000",
                                      "secret_names": ["cipher_passphrase", "analytics_api_key"]})");
    const fs::path shipped = assets / "StreamingAssets";
    write(shipped / "UserDetails.xml",
          encrypt("<Root><IDs " + apps + " DN='Local' UR='" + server_.url("/global") + "' AUR='" +
                  server_.url("/account") + "'/></Root>"));
    write(shipped / "LoadText.txt", encrypt("One\nTwo"));
    write(shipped / "UserContent.txt", encrypt("Your progress stays on this device."));
    for (const char* picture : {"ConsentS1.jpg", "ConsentS2.jpg", "UserSplash.jpg", "Disclaimer.png"})
      write(shipped / picture, png);
    write(dir_ / "script.txt",
          "at 0.5 click ButtonTick\nat 0.8 click ButtonConsentOkTicked\n"
          "at 9.0 click ButtonPlay\nat 13.0 click PauseResumeGame\n");
  }
  void TearDown() override {
    server_.stop();
    fs::remove_all(dir_);
  }

  // One run in a fresh data folder at the same path; its dump and log.
  std::pair<std::string, std::string> runOnce() {
    const fs::path data = dir_ / "data";
    fs::remove_all(data);
    fs::create_directories(data);
    const std::string cmd = std::string(PG_GAME_BINARY) +
                            " --headless --platform android --seconds 15 --assets '" +
                            (dir_ / "assets").string() + "' --data-dir '" + data.string() + "' --dump '" +
                            (data / "dump.json").string() + "' --script '" + (dir_ / "script.txt").string() +
                            "' > /dev/null 2> /dev/null";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    return {read(data / "dump.json"), read(data / "game.log")};
  }

  fs::path dir_;
  net_test::LocalServer server_;
  std::mutex randomMutex_;
  std::mt19937 random_{std::random_device{}()};
};

TEST_F(RepeatableRun, ThreeRunsAgainstOneServerGiveTheSameDumpAndLog) {
  const auto first = runOnce();
  ASSERT_FALSE(first.first.empty());
  // The run went where it should: over the network, to the menu's icon and into a level.
  for (const char* line : {"NET (((((((((((((((((((((((((    = True", "LoadAdIcon Call loadAddsicon ",
                           "Scene loaded: 2 GameLeft", "ShowInterstitial"})
    EXPECT_NE(first.second.find(line), std::string::npos) << line;
  for (int run = 2; run <= 3; ++run) {
    const auto again = runOnce();
    EXPECT_EQ(again.first, first.first) << "dump of run " << run;
    EXPECT_EQ(again.second, first.second) << "log of run " << run;
  }
}

}  // namespace
