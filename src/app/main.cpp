/*
 * Without options, exits with the code parseOptions() left in exitCode.
 */
#include "app/Options.hpp"
#include "app/Program.hpp"

int main(int argc, char** argv) {
  int exitCode = 0;
  auto options = app::parseOptions(argc, argv, exitCode);
  if (!options) return exitCode;
  return app::run(*options);
}
