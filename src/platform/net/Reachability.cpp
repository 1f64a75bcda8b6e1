#include "platform/net/Reachability.hpp"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace platform::net {
namespace {

std::optional<Reachability>& fixedReport() {
  static std::optional<Reachability> fixed;
  return fixed;
}

}  // namespace

Reachability reachability() {
  if (fixedReport()) return *fixedReport();
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return Reachability::NotReachable;
  bool up = false;
  for (const ifaddrs* a = list; a && !up; a = a->ifa_next) {
    if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP) ||
        !(a->ifa_flags & IFF_RUNNING))
      continue;
    up = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
  }
  freeifaddrs(list);
  return up ? Reachability::ViaLocalAreaNetwork : Reachability::NotReachable;
}

void setReachabilityOverride(std::optional<Reachability> fixed) {
  fixedReport() = fixed;
}

}  // namespace platform::net
