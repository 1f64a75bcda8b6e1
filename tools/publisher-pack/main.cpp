// publisher-pack: encrypts publisher files with the game's configured cipher passphrase.
//   publisher-pack [--config FILE] INPUT OUTPUT
// The passphrase is the configuration value "cipher_passphrase" (assets/config.json, or the environment
// variable PARKING_CIPHER_PASSPHRASE); it is never printed. Exit 0 when OUTPUT was written, 1 when it
// could not be, 2 for bad arguments.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "Pack.hpp"
#include "platform/core/Config.hpp"
#include "platform/core/Log.hpp"

int main(int argc, char** argv) {
  CLI::App cli{"publisher-pack: encrypts a publisher file with the configured cipher passphrase"};
  std::string config = PG_CONFIG_FILE;
  std::string input, output;
  cli.add_option("--config", config, "Configuration file holding cipher_passphrase")->capture_default_str();
  cli.add_option("INPUT", input, "Plain file (an ad-configuration document, a text)")->required();
  cli.add_option("OUTPUT", output, "Encrypted file to write")->required();
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e) == 0 ? 0 : 2;
  }
  platform::Config settings;
  settings.load(config);
  const auto written = publisher_pack::packFile(input, output, settings.textOr("cipher_passphrase", ""));
  if (!written) {
    std::fprintf(stderr, "publisher-pack: %s\n", written.error().c_str());
    return 1;
  }
  std::printf("publisher-pack: wrote %s\n", output.c_str());
  return 0;
}
