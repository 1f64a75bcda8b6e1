#pragma once
// The platform's internet-reachability report, as a phone gives it: not reachable, reachable through
// the carrier's data network, or through a local-area network. It sends no request. On a desktop the
// report is "local area" while any network interface other than loopback is up with an address, else
// "not reachable". Tests and the command line may fix the answer. Main thread only.
#include <optional>

namespace platform::net {

enum class Reachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

Reachability reachability();
// Fixes the report (nullopt: back to asking the system).
void setReachabilityOverride(std::optional<Reachability> fixed);

}  // namespace platform::net
