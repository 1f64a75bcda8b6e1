// config.json with its PARKING_<NAME> environment overrides: any text loads as a configuration or is
// refused with one line; an override always wins over the file; a secret never shows in the description.
// Input: the file's text, then after a zero byte, override lines "NAME=VALUE".
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Config.hpp"
#include "platform/core/Log.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (platform::log::setStderr(false), true);
  (void)quiet;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto split = input.find('\0');
  const std::string_view text = input.substr(0, split);
  std::string_view overrides = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

  std::vector<std::pair<std::string, std::string>> set;  // environment name, value
  while (!overrides.empty()) {
    const auto end = overrides.find('\n');
    const std::string_view line = overrides.substr(0, end);
    overrides.remove_prefix(end == std::string_view::npos ? overrides.size() : end + 1);
    const auto eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0 || line.find('\0') != std::string_view::npos) continue;
    const std::string name(line.substr(0, eq));
    const std::string env = platform::Config::envName(name);
    if (env.find('=') != std::string::npos) continue;
    const std::string value(line.substr(eq + 1));
    if (::setenv(env.c_str(), value.c_str(), 1) != 0) continue;
    set.emplace_back(name, value);
  }

  platform::Config config;
  const bool loaded = config.loadText(text, "config.json");
  const auto lines = config.describe();
  for (const auto& [name, value] : set) {
    // The value last set for this name is what the environment holds.
    const char* now = std::getenv(platform::Config::envName(name).c_str());
    if (!now || config.text(name) != std::string(now)) std::abort();
    (void)config.list(name);
  }
  // One line per value, in the document's order (names may hold anything, " = " too); a secret's line
  // never shows its value.
  if (!loaded && !lines.empty()) std::abort();
  if (loaded) {
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    std::size_t i = 0;
    for (const auto& [name, value] : doc.items()) {
      if (name == "secret_names") continue;
      if (i >= lines.size() || lines[i].rfind(name + " = ", 0) != 0) std::abort();
      if (config.isSecret(name) && lines[i] != name + " = (set)" && lines[i] != name + " = (unset)")
        std::abort();
      ++i;
    }
    if (i != lines.size()) std::abort();
  }
  for (const auto& [name, value] : set) ::unsetenv(platform::Config::envName(name).c_str());
  return 0;
}
