#include "platform/net/Reachability.hpp"

#include <gtest/gtest.h>

using platform::net::Reachability;

TEST(Reachability, FixedReportWinsUntilCleared) {
  for (const Reachability r :
       {Reachability::NotReachable, Reachability::ViaCarrierDataNetwork, Reachability::ViaLocalAreaNetwork}) {
    platform::net::setReachabilityOverride(r);
    EXPECT_EQ(platform::net::reachability(), r);
  }
  platform::net::setReachabilityOverride(std::nullopt);
  // The system's answer on this machine is never the carrier network.
  EXPECT_NE(platform::net::reachability(), Reachability::ViaCarrierDataNetwork);
}
