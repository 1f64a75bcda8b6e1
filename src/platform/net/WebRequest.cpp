/*
 * Runs GET transfers on a worker thread through a libcurl opened at run time. get() checks the
 * address on the calling thread and queues a Transfer; the worker's loop takes it, drives it
 * through one multi handle and queues its outcome, which deliverFinished() moves into the
 * request's state. The threads share both queues and a stop flag under one mutex, and curl's
 * wakeup call ends the worker's wait early. Curl must be open before the worker starts, and the
 * worker joined before the multi handle is freed.
 */
#include "platform/net/WebRequest.hpp"

#include <curl/curl.h>
#include <dlfcn.h>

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

// libcurl is opened at the first request rather than linked: with it come TLS, Kerberos, LDAP and SSH
// libraries, about 7 MiB resident from the start, while most runs never make a request.
struct Curl {
  // True only when every pointer below was found and the global init succeeded; until then some of
  // them may be null.
  bool loaded = false;
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_easy_init) easyInit = nullptr;
  decltype(&curl_easy_setopt) easySetopt = nullptr;
  decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
  decltype(&curl_easy_strerror) easyStrerror = nullptr;
  decltype(&curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&curl_multi_init) multiInit = nullptr;
  decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
  decltype(&curl_multi_perform) multiPerform = nullptr;
  decltype(&curl_multi_info_read) multiInfoRead = nullptr;
  decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
  decltype(&curl_multi_poll) multiPoll = nullptr;
  decltype(&curl_multi_wakeup) multiWakeup = nullptr;
  decltype(&curl_multi_cleanup) multiCleanup = nullptr;
};

template <typename F>
bool bind(void* library, const char* name, F& function) {
  // F is deduced from the field, so the untyped symbol gets the exact signature that curl's header
  // declares.
  function = reinterpret_cast<F>(::dlsym(library, name));
  return function != nullptr;
}

Curl openCurl() {
  Curl c;
  void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);  // never closed: curl keeps state
  if (library == nullptr) return c;
  // The chain stops at the first missing symbol and leaves the later pointers null, so one absent
  // function makes the whole library count as not loaded.
  c.loaded =
      bind(library, "curl_global_init", c.globalInit) && bind(library, "curl_easy_init", c.easyInit) &&
      bind(library, "curl_easy_setopt", c.easySetopt) && bind(library, "curl_easy_getinfo", c.easyGetinfo) &&
      bind(library, "curl_easy_strerror", c.easyStrerror) &&
      bind(library, "curl_easy_cleanup", c.easyCleanup) && bind(library, "curl_multi_init", c.multiInit) &&
      bind(library, "curl_multi_add_handle", c.multiAddHandle) &&
      bind(library, "curl_multi_perform", c.multiPerform) &&
      bind(library, "curl_multi_info_read", c.multiInfoRead) &&
      bind(library, "curl_multi_remove_handle", c.multiRemoveHandle) &&
      bind(library, "curl_multi_poll", c.multiPoll) && bind(library, "curl_multi_wakeup", c.multiWakeup) &&
      bind(library, "curl_multi_cleanup", c.multiCleanup);
  // curl_global_init is not thread-safe in every build: once per process, before the first worker.
  if (c.loaded) c.loaded = c.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return c;
}

// Opened on the first call (from the thread that makes the first request); the same afterwards.
const Curl& curl() {
  // A failed opening is kept too: it is not tried again in this process.
  static const Curl c = openCurl();
  return c;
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

// Curl calls this on the worker for each piece of the body. A body that exactly fills the cap
// passes: with a cap of 1000 and 900 bytes held, 100 more are appended, while 101 set overCap and
// end the transfer.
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

// The handle keeps pointers into `t` (write data, error buffer, private pointer), so the Transfer
// must stay at its address until the handle is cleaned up.
void configure(Transfer& t) {
  CURL* e = t.easy;
  const auto set = curl().easySetopt;
  set(e, CURLOPT_URL, t.url.c_str());
  set(e, CURLOPT_HTTPGET, 1L);
  set(e, CURLOPT_NOSIGNAL, 1L);  // the worker thread must not get SIGALRM from DNS time-outs
  set(e, CURLOPT_PROTOCOLS_STR, t.options.allowFileAddresses ? "http,https,file" : "http,https");
  set(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(e, CURLOPT_FOLLOWLOCATION, 1L);
  set(e, CURLOPT_MAXREDIRS, t.options.maxRedirects);
  set(e, CURLOPT_SSL_VERIFYPEER, 1L);
  set(e, CURLOPT_SSL_VERIFYHOST, 2L);
  set(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.options.connectTimeout.count()));
  set(e, CURLOPT_TIMEOUT_MS, static_cast<long>(t.options.totalTimeout.count()));
  set(e, CURLOPT_LOW_SPEED_LIMIT, t.options.lowSpeedBytesPerSecond);
  set(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(t.options.lowSpeedTime.count()));
  // Refused up front when the server announces the size; onBody enforces it for every byte.
  set(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.options.maxResponseBytes));
  set(e, CURLOPT_WRITEFUNCTION, &onBody);
  set(e, CURLOPT_WRITEDATA, &t);
  set(e, CURLOPT_ERRORBUFFER, t.curlError);
  set(e, CURLOPT_PRIVATE, &t);
}

void finish(Transfer& t, CURLcode code) {
  long status = 0;
  curl().easyGetinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  t.outcome.status = status;
  // Tested before the general failure branch, since an abort by onBody arrives here as a plain
  // write error. The part already received is dropped.
  if (t.overCap || code == CURLE_FILESIZE_EXCEEDED) {
    t.outcome.error = overCapError(t.options.maxResponseBytes);
    t.outcome.body.clear();
  } else if (code != CURLE_OK) {
    // The error buffer holds the more detailed text but may be empty; then curl's generic text for
    // the code is used, so a failed transfer still has an error.
    t.outcome.error =
        t.curlError[0] != '\0' ? std::string(t.curlError) : std::string(curl().easyStrerror(code));
  } else if (status >= 400) {
    // The body stays: a 404 gives "HTTP error 404" together with the server's page.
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
  // Null until the first accepted request; get() and the destructor read it as "has the worker
  // been started".
  CURLM* multi = nullptr;

  std::thread worker;

  void run() {
    std::vector<std::unique_ptr<Transfer>> running;
    for (;;) {
      {
        std::lock_guard lock(mutex);
        if (stopping) break;
        for (auto& t : submitted) {
          t->easy = curl().easyInit();
          configure(*t);
          curl().multiAddHandle(multi, t->easy);
          // Only the unique_ptr moves; the Transfer keeps its address, so the pointers configure()
          // gave to curl stay valid.
          running.push_back(std::move(t));
        }
        submitted.clear();
      }
      int stillRunning = 0;
      curl().multiPerform(multi, &stillRunning);
      int queued = 0;
      while (CURLMsg* msg = curl().multiInfoRead(multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // Handle and result are copied out because `msg` does not survive
        // curl_multi_remove_handle.
        CURL* easy = msg->easy_handle;
        const CURLcode code = msg->data.result;
        Transfer* t = nullptr;
        curl().easyGetinfo(easy, CURLINFO_PRIVATE, &t);
        // Needs the easy handle for the status, so it runs before the cleanup.
        finish(*t, code);
        curl().multiRemoveHandle(multi, easy);
        curl().easyCleanup(easy);
        {
          std::lock_guard lock(mutex);
          finished.emplace_back(std::move(t->state), std::move(t->outcome));
        }
        finishedOne.notify_all();
        // Destroys the Transfer, so `t` must not be used after this.
        std::erase_if(running, [t](const auto& r) { return r.get() == t; });
      }
      // A wakeup sent before the poll begins makes it return at once, so a request queued after
      // the lock above was released does not wait out the 1000 ms.
      curl().multiPoll(multi, nullptr, 0, 1000, nullptr);  // woken by submissions and by the destructor
    }
    // Transfers cut off by stopping: their handles must leave the multi handle before the
    // destructor frees it. Those still in `submitted` have no handle yet.
    for (auto& t : running) {
      curl().multiRemoveHandle(multi, t->easy);
      curl().easyCleanup(t->easy);
    }
  }
};

WebClient::WebClient() : impl_(std::make_unique<Impl>()) {}

WebClient::~WebClient() {
  if (impl_->multi == nullptr) return;  // no request ever started the worker
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  curl().multiWakeup(impl_->multi);
  // The worker uses the multi handle until run() returns, so the join has to precede the cleanup.
  impl_->worker.join();
  curl().multiCleanup(impl_->multi);
}

WebRequest WebClient::get(std::string url, const RequestOptions& options) {
  auto state = std::make_shared<WebRequest::State>();
  state->url = url;
  ++outstanding_;
  const char* refusal = nullptr;
  // The address is checked first, so a refused one does not cause libcurl to be opened.
  if (!isRequestableAddress(url, options.allowFileAddresses))
    refusal = "address refused (only http and https are requested)";
  else if (!curl().loaded)
    refusal = "no web access: libcurl.so.4 could not be opened";
  if (refusal != nullptr) {
    std::lock_guard lock(impl_->mutex);
    // Refusals take the same queue as real outcomes: the request is not done before the next
    // deliverFinished(), and outstanding_ balances.
    impl_->finished.emplace_back(state, Outcome{0, {}, refusal});
    return WebRequest(state);
  }
  // The worker starts with the first request: most runs never make one.
  if (impl_->multi == nullptr) {
    impl_->multi = curl().multiInit();
    // The raw pointer holds because the destructor joins the worker before impl_ is released.
    impl_->worker = std::thread([impl = impl_.get()] { impl->run(); });
  }
  auto transfer = std::make_unique<Transfer>();
  transfer->state = state;
  transfer->url = std::move(url);
  transfer->options = options;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->submitted.push_back(std::move(transfer));
  }
  curl().multiWakeup(impl_->multi);
  return WebRequest(state);
}

void WebClient::waitUntilAllFinished() {
  if (outstanding_ == 0) return;
  std::unique_lock lock(impl_->mutex);
  const auto out = static_cast<std::size_t>(outstanding_);
  // Each undelivered request ends up in `finished` once, so sizes can be compared: with three out
  // and one refused, the wait ends after two transfers finish. Outcomes already queued satisfy the
  // test without blocking.
  impl_->finishedOne.wait(lock, [&] { return impl_->finished.size() >= out; });
}

int WebClient::deliverFinished() {
  FinishedTransfers batch;
  {
    std::lock_guard lock(impl_->mutex);
    // Swapping keeps the lock short; the states are then filled without holding up the worker.
    batch.swap(impl_->finished);
  }
  const int delivered = deliver(batch);
  outstanding_ -= delivered;
  return delivered;
}

}  // namespace platform::net
