#pragma once
// A web server on 127.0.0.1 at a free port, for tests of the request code. Routes are added before
// start(); stop() (or the destructor) ends it.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace net_test {

class LocalServer {
 public:
  httplib::Server server;
  std::atomic<bool> stopping{false};

  void start() {
    port_ = server.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server.listen_after_bind(); });
    // A stop() that came before the thread entered its accept loop would leave it listening for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void stop() {
    stopping = true;
    server.stop();
    if (thread_.joinable()) thread_.join();
  }
  ~LocalServer() { stop(); }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // Sleeps up to `total` in small steps, so stop() does not wait for a slow handler.
  void slowly(std::chrono::milliseconds total) {
    const auto end = std::chrono::steady_clock::now() + total;
    while (!stopping && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

 private:
  int port_ = 0;
  std::thread thread_;
};

}  // namespace net_test
