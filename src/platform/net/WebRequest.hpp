#pragma once
// Web requests (GET) on libcurl. One worker thread drives every transfer through curl's multi interface;
// finished transfers are handed back on the main thread by WebClient::deliverFinished(), which the
// WebRequests world system calls each frame while polling input, so a routine can wait for one:
//   auto request = world.system<net::WebRequests>()->get(url);
//   co_await net::untilDone(request);
//   if (request.failed()) ... else use(request.text());
//
// Safety: only http and https (and file, where a request asks for it to read the game's own assets),
// also for every redirect; TLS peer and host verification on; a connect time-out, a low-speed abort and
// a total time-out; a redirect limit; a cap on the response size. No headers, query or body are added.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/Routine.hpp"
#include "platform/scene/World.hpp"

namespace platform::net {

struct RequestOptions {
  std::chrono::milliseconds connectTimeout{10'000};
  std::chrono::milliseconds totalTimeout{30'000};
  // Aborted when fewer than lowSpeedBytesPerSecond arrive for lowSpeedTime.
  long lowSpeedBytesPerSecond = 1;
  std::chrono::seconds lowSpeedTime{15};
  long maxRedirects = 5;
  std::size_t maxResponseBytes = 4 * 1024 * 1024;
  // file:// addresses (never reachable through a redirect). Off for anything named by outside data.
  bool allowFileAddresses = false;
};

// The outcome of a request, filled once on the main thread. Copies share one request.
class WebRequest {
 public:
  WebRequest() = default;

  bool valid() const { return static_cast<bool>(state_); }
  bool done() const { return state_ && state_->done; }
  // After done(): an error text (transport failure, refused address, HTTP status 400 or more, response
  // over the cap); empty on success.
  bool failed() const { return done() && !state_->error.empty(); }
  const std::string& error() const { return state_ ? state_->error : empty(); }
  // The response body (also the body of an error status); empty until done.
  const std::string& text() const { return state_ ? state_->body : empty(); }
  // HTTP status, 0 when none was received (and for file addresses).
  long status() const { return state_ ? state_->status : 0; }
  const std::string& url() const { return state_ ? state_->url : empty(); }

  struct State {
    std::string url;
    bool done = false;
    long status = 0;
    std::string body;
    std::string error;
  };
  explicit WebRequest(std::shared_ptr<State> state) : state_(std::move(state)) {}

 private:
  static const std::string& empty() {
    static const std::string none;
    return none;
  }
  std::shared_ptr<State> state_;
};

// Whether `url` may be requested: scheme http or https (file when allowed), case-insensitive, then
// "://" and at least one more character, and no control characters or spaces.
bool isRequestableAddress(std::string_view url, bool allowFile);

// Owns the worker thread that runs every transfer, started (and libcurl opened) by the first request
// that passes the address check; without libcurl every request fails with an error. get, deliverFinished and
// pending are called on one thread (the main thread). The destructor aborts every transfer still running;
// their requests never finish.
class WebClient {
 public:
  WebClient();
  ~WebClient();
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  // Starts a GET. A refused address finishes at the next deliverFinished with an error.
  WebRequest get(std::string url, const RequestOptions& options = {});
  // Marks finished requests done. Returns how many were delivered.
  int deliverFinished();
  // Blocks until every request handed out so far has finished (delivered or waiting to be), so that
  // the next deliverFinished() delivers them all. Returns at once when none is out.
  void waitUntilAllFinished();
  // Requests submitted and not yet delivered.
  int pending() const { return outstanding_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int outstanding_ = 0;  // main thread only: what get() handed out and deliverFinished() has not
};

// The world system: a WebClient delivered to in pollInput. With no request out (most frames) the poll
// takes no lock.
//
// Repeatable runs (headless): with `answerNextFrame`, the input step of each frame waits until every
// request made before it has finished and delivers them all. A request made in frame N is therefore
// done in frame N + 1 and a routine waiting for it resumes in that frame, whatever the host's or the
// server's speed: game time stands still while the answer is awaited. Windowed runs never wait: a
// request is delivered in the first frame after its answer arrived.
class WebRequests final : public WorldSystem {
 public:
  explicit WebRequests(bool answerNextFrame = false) : answerNextFrame_(answerNextFrame) {}
  WebRequest get(std::string url, const RequestOptions& options = {}) {
    return client_.get(std::move(url), options);
  }
  WebClient& client() { return client_; }
  bool answersNextFrame() const { return answerNextFrame_; }
  void pollInput(World&) override {
    if (client_.pending() == 0) return;
    if (answerNextFrame_) client_.waitUntilAllFinished();
    client_.deliverFinished();
  }

 private:
  WebClient client_;
  bool answerNextFrame_;
};

// For routines: resumes in the first frame after the request is done (an invalid request never is).
inline RoutineWait untilDone(WebRequest request) {
  return until([request = std::move(request)] { return request.done(); });
}

}  // namespace platform::net
