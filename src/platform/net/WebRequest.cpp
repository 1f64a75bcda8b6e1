#include "platform/net/WebRequest.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/net/RequestOutcome.hpp"

namespace platform::net {
namespace {

// curl_global_init is not thread-safe in every build; once per process, before the first worker.
void initCurlOnce() {
  static const bool initialised = (curl_global_init(CURL_GLOBAL_DEFAULT), true);
  (void)initialised;
}

// One transfer, owned by the worker thread while it runs.
struct Transfer {
  std::shared_ptr<WebRequest::State> state;  // only the main thread reads or writes its fields
  std::string url;
  RequestOptions options;
  CURL* easy = nullptr;
  Outcome outcome;
  bool overCap = false;
  char curlError[CURL_ERROR_SIZE] = {};
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  if (transfer->outcome.body.size() + bytes > transfer->options.maxResponseBytes) {
    transfer->overCap = true;
    return 0;  // curl aborts the transfer with a write error
  }
  transfer->outcome.body.append(data, bytes);
  return bytes;
}

void configure(Transfer& t) {
  CURL* e = t.easy;
  curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
  curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);  // the worker thread must not get SIGALRM from DNS time-outs
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, t.options.allowFileAddresses ? "http,https,file" : "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, t.options.maxRedirects);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.options.connectTimeout.count()));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(t.options.totalTimeout.count()));
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, t.options.lowSpeedBytesPerSecond);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(t.options.lowSpeedTime.count()));
  // Refused up front when the server announces the size; onBody enforces it for every byte.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.options.maxResponseBytes));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.curlError);
  curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
}

void finish(Transfer& t, CURLcode code) {
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  t.outcome.status = status;
  if (t.overCap || code == CURLE_FILESIZE_EXCEEDED) {
    t.outcome.error = overCapError(t.options.maxResponseBytes);
    t.outcome.body.clear();
  } else if (code != CURLE_OK) {
    t.outcome.error =
        t.curlError[0] != '\0' ? std::string(t.curlError) : std::string(curl_easy_strerror(code));
  } else if (status >= 400) {
    t.outcome.error = "HTTP error " + std::to_string(status);
  }
}

}  // namespace

struct WebClient::Impl {
  // Shared between the threads, under `mutex`.
  mutable std::mutex mutex;
  std::condition_variable finishedOne;  // notified whenever `finished` grows
  std::vector<std::unique_ptr<Transfer>> submitted;
  FinishedTransfers finished;
  bool stopping = false;
  CURLM* multi = nullptr;

  std::thread worker;

  void run() {
    std::vector<std::unique_ptr<Transfer>> running;
    for (;;) {
      {
        std::lock_guard lock(mutex);
        if (stopping) break;
        for (auto& t : submitted) {
          t->easy = curl_easy_init();
          configure(*t);
          curl_multi_add_handle(multi, t->easy);
          running.push_back(std::move(t));
        }
        submitted.clear();
      }
      int stillRunning = 0;
      curl_multi_perform(multi, &stillRunning);
      int queued = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        const CURLcode code = msg->data.result;
        Transfer* t = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &t);
        finish(*t, code);
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        {
          std::lock_guard lock(mutex);
          finished.emplace_back(std::move(t->state), std::move(t->outcome));
        }
        finishedOne.notify_all();
        std::erase_if(running, [t](const auto& r) { return r.get() == t; });
      }
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);  // woken by submissions and by the destructor
    }
    for (auto& t : running) {
      curl_multi_remove_handle(multi, t->easy);
      curl_easy_cleanup(t->easy);
    }
  }
};

WebClient::WebClient() : impl_(std::make_unique<Impl>()) {
  initCurlOnce();
  impl_->multi = curl_multi_init();
  impl_->worker = std::thread([impl = impl_.get()] { impl->run(); });
}

WebClient::~WebClient() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  curl_multi_wakeup(impl_->multi);
  impl_->worker.join();
  curl_multi_cleanup(impl_->multi);
}

WebRequest WebClient::get(std::string url, const RequestOptions& options) {
  auto state = std::make_shared<WebRequest::State>();
  state->url = url;
  ++outstanding_;
  if (!isRequestableAddress(url, options.allowFileAddresses)) {
    std::lock_guard lock(impl_->mutex);
    impl_->finished.emplace_back(state,
                                 Outcome{0, {}, "address refused (only http and https are requested)"});
    return WebRequest(state);
  }
  auto transfer = std::make_unique<Transfer>();
  transfer->state = state;
  transfer->url = std::move(url);
  transfer->options = options;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->submitted.push_back(std::move(transfer));
  }
  curl_multi_wakeup(impl_->multi);
  return WebRequest(state);
}

void WebClient::waitUntilAllFinished() {
  if (outstanding_ == 0) return;
  std::unique_lock lock(impl_->mutex);
  const auto out = static_cast<std::size_t>(outstanding_);
  impl_->finishedOne.wait(lock, [&] { return impl_->finished.size() >= out; });
}

int WebClient::deliverFinished() {
  FinishedTransfers batch;
  {
    std::lock_guard lock(impl_->mutex);
    batch.swap(impl_->finished);
  }
  const int delivered = deliver(batch);
  outstanding_ -= delivered;
  return delivered;
}

}  // namespace platform::net
