/*
 * Tells whether a network seems available: a fixed answer if one is set, else what the browser or
 * the list of network interfaces says. Nothing is sent, so a positive answer does not prove that a
 * host responds. Each call asks again.
 */
#include "platform/net/Reachability.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#endif

namespace platform::net {
namespace {

std::optional<Reachability>& fixedReport() {
  static std::optional<Reachability> fixed;
  return fixed;
}

}  // namespace

Reachability reachability() {
  if (fixedReport()) return *fixedReport();
#ifdef __EMSCRIPTEN__
  // The browser knows whether it has a network; it does not say which kind.
  const bool online = EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0;
  return online ? Reachability::ViaLocalAreaNetwork : Reachability::NotReachable;
#else
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return Reachability::NotReachable;
  bool up = false;
  for (const ifaddrs* a = list; a && !up; a = a->ifa_next) {
    // An entry may have no address, so the null test must come before sa_family is read below.
    if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP) ||
        !(a->ifa_flags & IFF_RUNNING))
      continue;
    up = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
  }
  freeifaddrs(list);
  return up ? Reachability::ViaLocalAreaNetwork : Reachability::NotReachable;
#endif
}

// Passing nullopt brings the platform's own answer back from the next call.
void setReachabilityOverride(std::optional<Reachability> fixed) {
  fixedReport() = fixed;
}

}  // namespace platform::net
