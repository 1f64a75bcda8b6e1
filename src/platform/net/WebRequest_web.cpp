// Web requests in the browser: each GET is one fetch (emscripten_fetch, an XMLHttpRequest underneath),
// whose callbacks run on the main thread between frames; deliverFinished hands the outcomes over in the
// same frame step as on the desktop. The browser follows redirects itself (only to http and https) and
// verifies TLS; the total time-out and the size cap are ours. file:// addresses name files of the page's
// own packed file system and are read from it directly.
#include <emscripten/fetch.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/net/RequestOutcome.hpp"
#include "platform/net/WebRequest.hpp"

namespace platform::net {
namespace {

struct Transfer {
  std::shared_ptr<WebRequest::State> state;
  std::size_t maxBytes = 0;
  FinishedTransfers* finished = nullptr;  // the owning client's queue
  emscripten_fetch_t* fetch = nullptr;
};

// Transfers in flight by their key. A callback whose key is gone (its client was destroyed) does nothing.
std::unordered_map<std::uintptr_t, Transfer>& inFlight() {
  static std::unordered_map<std::uintptr_t, Transfer> transfers;
  return transfers;
}
std::uintptr_t nextKey = 1;

std::uintptr_t keyOf(emscripten_fetch_t* fetch) {
  return reinterpret_cast<std::uintptr_t>(fetch->userData);
}

// Ends a transfer with `outcome` (when its client still exists) and frees the fetch.
void complete(emscripten_fetch_t* fetch, Outcome outcome) {
  auto& transfers = inFlight();
  const auto it = transfers.find(keyOf(fetch));
  if (it != transfers.end()) {
    it->second.finished->emplace_back(std::move(it->second.state), std::move(outcome));
    transfers.erase(it);
  }
  emscripten_fetch_close(fetch);
}

void onSuccess(emscripten_fetch_t* fetch) {
  const auto it = inFlight().find(keyOf(fetch));
  const std::size_t cap = it != inFlight().end() ? it->second.maxBytes : 0;
  Outcome outcome;
  outcome.status = fetch->status;
  if (fetch->numBytes > cap) {
    outcome.error = overCapError(cap);
  } else {
    outcome.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    if (outcome.status >= 400) outcome.error = "HTTP error " + std::to_string(outcome.status);
  }
  complete(fetch, std::move(outcome));
}

void onError(emscripten_fetch_t* fetch) {
  Outcome outcome;
  outcome.status = fetch->status;
  if (fetch->status >= 400) {
    outcome.error = "HTTP error " + std::to_string(fetch->status);
    outcome.body.assign(fetch->data ? fetch->data : "",
                        fetch->data ? static_cast<std::size_t>(fetch->numBytes) : 0);
  } else {
    // Status 0: no answer (network failure, refused by the browser's cross-origin rules, or time-out).
    outcome.error = fetch->status == 0 ? "no response (network error or time-out)" : "request failed";
  }
  complete(fetch, std::move(outcome));
}

// Stops a download as soon as the announced or received size passes the cap.
void onProgress(emscripten_fetch_t* fetch) {
  const auto it = inFlight().find(keyOf(fetch));
  if (it == inFlight().end()) return;
  const std::size_t cap = it->second.maxBytes;
  if (fetch->totalBytes > cap || fetch->dataOffset + fetch->numBytes > cap)
    complete(fetch, Outcome{fetch->status, {}, overCapError(cap)});
}

// A file of the page's packed file system, as a file:// address names it.
Outcome readPackedFile(std::string_view url, std::size_t cap) {
  const std::filesystem::path file(std::string(url.substr(7)));
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return Outcome{0, {}, "file not found: " + file.string()};
  if (size > cap) return Outcome{0, {}, overCapError(cap)};
  std::ifstream in(file, std::ios::binary);
  std::string body(static_cast<std::size_t>(size), '\0');
  if (!in.read(body.data(), static_cast<std::streamsize>(body.size())))
    return Outcome{0, {}, "file not readable: " + file.string()};
  return Outcome{0, std::move(body), {}};
}

bool isFileAddress(std::string_view url) {
  return url.size() > 7 && (url.substr(0, 7) == "file://" || url.substr(0, 7) == "FILE://");
}

}  // namespace

struct WebClient::Impl {
  FinishedTransfers finished;
  std::vector<std::uintptr_t> keys;  // of this client's transfers, some perhaps already completed
};

WebClient::WebClient() : impl_(std::make_unique<Impl>()) {}

WebClient::~WebClient() {
  // Transfers still running are aborted; their callbacks find no entry and do nothing.
  for (const std::uintptr_t key : impl_->keys) {
    const auto it = inFlight().find(key);
    if (it == inFlight().end()) continue;
    emscripten_fetch_t* fetch = it->second.fetch;
    inFlight().erase(it);
    emscripten_fetch_close(fetch);
  }
}

WebRequest WebClient::get(std::string url, const RequestOptions& options) {
  auto state = std::make_shared<WebRequest::State>();
  state->url = url;
  ++outstanding_;
  if (!isRequestableAddress(url, options.allowFileAddresses)) {
    impl_->finished.emplace_back(state,
                                 Outcome{0, {}, "address refused (only http and https are requested)"});
    return WebRequest(state);
  }
  if (isFileAddress(url)) {
    impl_->finished.emplace_back(state, readPackedFile(url, options.maxResponseBytes));
    return WebRequest(state);
  }
  const std::uintptr_t key = nextKey++;
  std::erase_if(impl_->keys, [](std::uintptr_t k) { return !inFlight().contains(k); });
  impl_->keys.push_back(key);
  inFlight()[key] = Transfer{state, options.maxResponseBytes, &impl_->finished, nullptr};

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned>(options.totalTimeout.count());
  attr.userData = reinterpret_cast<void*>(key);
  attr.onsuccess = onSuccess;
  attr.onerror = onError;
  attr.onprogress = onProgress;
  // The fetch may fail at once and complete from inside emscripten_fetch, so the entry is found again.
  emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
  if (const auto it = inFlight().find(key); it != inFlight().end()) it->second.fetch = fetch;
  return WebRequest(state);
}

void WebClient::waitUntilAllFinished() {
  // A page cannot wait for its own fetches: their answers arrive between frames, when the frame has
  // returned to the browser. Requests are delivered in the first frame after they finish.
}

int WebClient::deliverFinished() {
  FinishedTransfers batch;
  batch.swap(impl_->finished);
  const int delivered = deliver(batch);
  outstanding_ -= delivered;
  return delivered;
}

}  // namespace platform::net
