#include "app/Options.hpp"
#include "app/Program.hpp"
#include "platform/core/Log.hpp"
#include "platform/os/Host.hpp"

int main(int argc, char** argv) {
  int exitCode = 0;
  auto options = app::parseOptions(argc, argv, exitCode);
  if (!options) return exitCode;
  exitCode = app::run(*options);
  // In a browser the game goes on in the page's frames after run() has returned: nothing closes.
  if (platform::os::hostPacesFrames()) return exitCode;
  // The world and its settings store are gone (run() closed the store): the log closes last.
  platform::log::closeFile();
  return exitCode;
}
