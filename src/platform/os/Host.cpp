#include "platform/os/Host.hpp"

namespace platform::os {

void runFrameLoop(std::function<bool()> frame) {
  while (frame()) {
  }
}

bool hostPacesFrames() {
  return false;
}

bool hostWaitsForGpu() {
  return true;
}

bool threadsAvailable() {
  return true;
}

bool hostTouchScreen() {
  return false;
}

bool hostCanQuit() {
  return true;
}

void setStateReporter(std::function<std::string()>) {
  // No one outside the process asks on the desktop: the state goes out through --dump.
}

}  // namespace platform::os
