#include "app/Options.hpp"
#include "app/Program.hpp"
#include "platform/core/Log.hpp"
#include "platform/prefs/Prefs.hpp"

int main(int argc, char** argv) {
  int exitCode = 0;
  auto options = app::parseOptions(argc, argv, exitCode);
  if (!options) return exitCode;
  exitCode = app::run(*options);
  // The world is gone: what the settings store still owes its file gets a last chance, then the log
  // closes.
  platform::prefs().close();
  platform::log::closeFile();
  return exitCode;
}
