#pragma once
// What a finished transfer hands to its request (internal to platform/net, shared by the desktop's and
// the web's WebClient).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/WebRequest.hpp"

namespace platform::net {

struct Outcome {
  long status = 0;
  std::string body;
  std::string error;
};

using FinishedTransfers = std::vector<std::pair<std::shared_ptr<WebRequest::State>, Outcome>>;

// Marks each request of `batch` done with its outcome (main thread). Returns how many there were.
inline int deliver(FinishedTransfers& batch) {
  for (auto& [state, outcome] : batch) {
    state->status = outcome.status;
    state->body = std::move(outcome.body);
    state->error = std::move(outcome.error);
    state->done = true;
  }
  return static_cast<int>(batch.size());
}

// The error text of a response over the size cap.
inline std::string overCapError(std::size_t cap) {
  return "response larger than " + std::to_string(cap) + " bytes";
}

}  // namespace platform::net
