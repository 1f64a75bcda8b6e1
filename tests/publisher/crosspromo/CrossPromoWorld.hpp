#pragma once
// A world with web requests, a local icon server and a fresh icon cache folder. The server serves
// /icons/<package>.png as a small PNG, counts the requests in arrival order and the most that were in
// flight at once, and answers 404 for /icons/missing.png, an HTML page for /icons/portal.png, and the
// bytes of `served` for the paths a test puts there.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.hpp"
#include "platform/net/LocalServer.hpp"
#include "platform/net/WebRequest.hpp"
#include "platform/render/OutsidePictures.hpp"
#include "platform/render/Texture.hpp"
#include "platform/scene/World.hpp"
#include "publisher/crosspromo/IconCache.hpp"
#include "publisher/documents/QuorvaneAds.hpp"

namespace crosspromotest {

inline std::string pngBytes(std::uint8_t shade) {
  platform::Image image;
  image.width = 2;
  image.height = 2;
  image.rgba.assign(16, shade);
  const auto png = platform::encodePng(image);
  return std::string(png.begin(), png.end());
}

struct CrossPromoWorld : ::testing::Test {
  net_test::LocalServer local;
  platform::World world;
  publisher::QuorvaneAds ads;
  std::filesystem::path root;  // the temporary folder; the cache is root/cache
  std::filesystem::path cache;
  std::mutex mutex;
  std::vector<std::string> requested;         // request paths in arrival order
  std::map<std::string, std::string> served;  // path -> response body; set before the requests start
  std::atomic<int> inFlight{0};
  std::atomic<int> maxInFlight{0};
  std::chrono::milliseconds serveDelay{0};

  CrossPromoWorld() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pg-crosspromo-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    root = pattern;
    cache = root / "cache";
    crosspromo::setIconCacheFolder(cache);
    platform::forgetRefusedPictures();  // every test is a fresh run
    ads.android = true;

    local.server.Get(R"(/icons/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      const int now = ++inFlight;
      for (int seen = maxInFlight; now > seen && !maxInFlight.compare_exchange_weak(seen, now);) {
      }
      {
        std::lock_guard lock(mutex);
        requested.push_back(req.path);
      }
      local.slowly(serveDelay);
      if (auto it = served.find(req.path); it != served.end())
        res.set_content(it->second, "image/png");
      else if (req.path == "/icons/missing.png")
        res.status = 404;
      else if (req.path == "/icons/portal.png")
        res.set_content("<html>Sign in to the network</html>", "text/html");
      else
        res.set_content(iconFor(req.matches[1]), "image/png");
      --inFlight;
    });
    local.start();
    world.addSystem(std::make_unique<platform::net::WebRequests>());
  }
  ~CrossPromoWorld() override {
    local.stop();
    crosspromo::setIconCacheFolder({});
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  // The icon the server sends for a file name: a picture whose bytes differ per name.
  static std::string iconFor(const std::string& fileName) {
    return pngBytes(static_cast<std::uint8_t>(std::hash<std::string>{}(fileName) % 200 + 20));
  }
  std::string iconUrl(const std::string& package) const { return local.url("/icons/" + package + ".png"); }
  std::vector<std::string> requests() {
    std::lock_guard lock(mutex);
    return requested;
  }
  // Runs frames of `dt` until `done` or `limit` of real time passed; false on time-out.
  bool runUntil(const std::function<bool()>& done, float dt = 1.0f / 60.0f,
                std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      world.frame(dt);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Lines of `cap` that begin with `prefix`.
  static int linesStartingWith(const platform::log::Capture& cap, const std::string& prefix) {
    int n = 0;
    for (const auto& e : cap.entries()) n += e.text.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  // Every regular file under the temporary folder, relative to it.
  std::vector<std::string> filesWritten() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
      if (e.is_regular_file()) out.push_back(std::filesystem::relative(e.path(), root).string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

}  // namespace crosspromotest
