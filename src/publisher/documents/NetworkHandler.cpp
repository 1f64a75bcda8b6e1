#include "publisher/documents/NetworkHandler.hpp"

#include "platform/core/Log.hpp"
#include "platform/net/Reachability.hpp"
#include "platform/net/WebRequest.hpp"
#include "platform/scene/World.hpp"
#include "publisher/documents/QuorvaneAds.hpp"

namespace publisher {

struct NetworkHandler::State {
  std::string url;
  platform::Ref<VelmorantNetworkHandlerDelegate> networkDelegate;
};

namespace {

// A web host answers a missing file with its own page, which names this.
constexpr std::string_view kMissingFilePageMark = "site-info";

// After the delegate has written its own lines for the failure (the load counter's), the one line that
// says which address failed and why: curl's error text or the HTTP status.
void logFailure(const std::string& url, const std::string& reason) {
  platform::log::error("Remote document not fetched: " + url + ": " + reason);
}

platform::Routine WaitForRequest(std::shared_ptr<NetworkHandler::State> state,
                                 platform::net::WebRequest request) {
  co_await platform::net::untilDone(request);
  // The routine lives on the delegate's script, so the delegate is alive whenever this resumes.
  VelmorantNetworkHandlerDelegate* delegate = state->networkDelegate.get();
  if (!delegate) co_return;
  if (request.failed()) {
    UtilsSdk::Log("WWW Error: " + request.error());
    delegate->NetworkCallFailure(request.error());
    logFailure(state->url, request.error());
  } else if (request.text().find(kMissingFilePageMark) != std::string::npos) {
    UtilsSdk::Log("URL is: " + state->url);
    delegate->NetworkCallFailure("No Ad File Found");
    logFailure(state->url, "No Ad File Found (the host answered with its page for a missing file)");
  } else {
    UtilsSdk::Log("WWW Ok!: " + request.text());
    delegate->NetworkCallSuccess(request.text());
  }
  state->networkDelegate.reset();
}

}  // namespace

NetworkHandler::NetworkHandler(VelmorantNetworkHandlerDelegate& delegate)
    : state_(std::make_shared<State>()) {
  state_->networkDelegate = platform::Ref<VelmorantNetworkHandlerDelegate>(
      std::static_pointer_cast<VelmorantNetworkHandlerDelegate>(delegate.shared_from_this()));
}

const std::string& NetworkHandler::url() const {
  return state_->url;
}

platform::Ref<VelmorantNetworkHandlerDelegate> NetworkHandler::networkDelegate() const {
  return state_->networkDelegate;
}

void NetworkHandler::seturl(const QuorvaneAds& ads) {
  if (ads.xmltype == XML::Global)
    state_->url = ads.UR;
  else if (ads.xmltype == XML::AGlobal)
    state_->url = ads.AUR;
}

void NetworkHandler::setPackage(std::string_view /*package*/) {
  if (UtilsSdk::isInternetConnected())
    SendRequest();
  else
    platform::log::info("Internet Not Available...");
}

void NetworkHandler::SendRequest() {
  VelmorantNetworkHandlerDelegate* delegate = state_->networkDelegate.get();
  if (!delegate) return;
  auto* web = delegate->world().system<platform::net::WebRequests>();
  if (!web) {
    state_->networkDelegate.reset();
    delegate->NetworkCallFailure("Web requests are not available");
    logFailure(state_->url, "Web requests are not available");
    return;
  }
  platform::net::WebRequest request = web->get(state_->url);
  UtilsSdk::Log("URL is: " + state_->url);
  delegate->startRoutine(WaitForRequest(state_, std::move(request)));
}

bool UtilsSdk::isInternetConnected() {
  return platform::net::reachability() != platform::net::Reachability::NotReachable;
}

void UtilsSdk::Log(std::string_view msg) {
  if (isDebugOn) platform::log::info(msg);
}

}  // namespace publisher
