#pragma once
// The keys that drive the car, one set per world (world.service<DrivingKeys>()): for each action the
// key names (Input's names) any of which works. CarInput reads them every frame; the game replaces them
// with the player's stored key map. Defaults: arrows or W A S D, Space for the handbrake. Main thread.
#include <string>
#include <vector>

namespace platform::vehicle {

struct DrivingKeys {
  std::vector<std::string> steerLeft{"left", "a"};
  std::vector<std::string> steerRight{"right", "d"};
  std::vector<std::string> gas{"up", "w"};
  std::vector<std::string> brake{"down", "s"};
  std::vector<std::string> handbrake{"space"};
};

}  // namespace platform::vehicle
