#include "app/StopSignals.hpp"

#include <csignal>

namespace app {
namespace {

volatile std::sig_atomic_t received = 0;

extern "C" void noteSignal(int signal) {
  received = signal;
}

}  // namespace

void installStopSignals() {
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  // Calls under way (a file write, a socket read) go on: the loop checks the flag between frames.
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

int stopSignal() {
  return received;
}

}  // namespace app
