#pragma once
// The request handler: fetches one remote ad-configuration document with one GET and tells a script
// that implements VelmorantNetworkHandlerDelegate how it went; plus the SDK's reachability test and its
// debug log. Main thread only.
//
// The address comes from the publisher's documents (QuorvaneAds::AUR or UR by document type); only http
// and https addresses are requested (anything else fails with the refusal's text), with TLS
// verification, time-outs, a redirect limit and a response cap (platform/net/WebRequest.hpp).
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/Component.hpp"
#include "platform/scene/Handle.hpp"

namespace publisher {

class QuorvaneAds;

// A scene script that receives the outcome of a fetch, on the main thread. A script destroyed or
// deactivated while the request runs hears nothing.
class VelmorantNetworkHandlerDelegate : public platform::Behaviour {
 public:
  virtual void NetworkCallFailure(const std::string& errorMsg) = 0;
  virtual void NetworkCallSuccess(const std::string& data) = 0;
};

// One fetch. Copies share the fetch; the handler may be dropped once the request is sent (the waiting
// routine runs on the delegate's script and keeps what it needs).
class NetworkHandler {
 public:
  explicit NetworkHandler(VelmorantNetworkHandlerDelegate& delegate);

  const std::string& url() const;
  // Who hears the outcome; empty once it was delivered.
  platform::Ref<VelmorantNetworkHandlerDelegate> networkDelegate() const;

  // The address for the current document type: Global -> UR, AGlobal -> AUR, Local leaves it.
  void seturl(const QuorvaneAds& ads);
  // Setting the package sends the request when the internet is reachable; otherwise one line
  // "Internet Not Available..." and no outcome. The value itself is not used.
  void setPackage(std::string_view package);
  // Starts the GET and the waiting routine on the delegate's script. Without the world's web-request
  // system the delegate hears NetworkCallFailure("Web requests are not available").
  void SendRequest();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// The SDK's small utilities (process-wide).
struct UtilsSdk {
  static inline bool isDebugOn = false;
  static inline const std::string appRateKey = "ZRTAppRatedOrNot";  // a key name the game never uses

  // True when the platform reports the internet reachable through a local-area or carrier network.
  // Sends no request.
  static bool isInternetConnected();
  // An information line, only while isDebugOn.
  static void Log(std::string_view msg);
};

}  // namespace publisher
