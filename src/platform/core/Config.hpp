#pragma once
// Configuration values of the game: assets/config.json (a flat object of names to strings, numbers or
// arrays of strings), each overridable by the environment variable PARKING_<NAME> (the name upper-cased,
// e.g. "cipher_passphrase" -> PARKING_CIPHER_PASSPHRASE). Names listed in the file's "secret_names" array
// are secrets: they are never written to the log, and describe() masks them. The game's configuration
// is its world's (world.service<Config>()), which the program loads once at start-up.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

class Config {
 public:
  // Reads the file; a missing or malformed file, or one nested deeper than kMaxDepth, writes one error
  // line and leaves an empty config.
  bool load(const std::filesystem::path& file);
  // The same for the file's text; `origin` names it in the error line.
  bool loadText(std::string_view text, std::string_view origin);
  // For tests and tools: use this document instead of a file.
  void loadFromJson(const nlohmann::json& doc);

  // The value as text (numbers are printed, arrays give nullopt), after the environment override.
  std::optional<std::string> text(std::string_view name) const;
  std::string textOr(std::string_view name, std::string_view fallback) const;
  // An array of strings (the environment override is a comma-separated list).
  std::vector<std::string> list(std::string_view name) const;
  bool isSecret(std::string_view name) const;

  // One line per value for the start-up log; secrets read "(set)" or "(unset)".
  std::vector<std::string> describe() const;

  static std::string envName(std::string_view name);

  // The configuration is a flat object with arrays of strings: two levels. Anything nested deeper than
  // this is not a configuration the game wrote.
  static constexpr std::size_t kMaxDepth = 16;

 private:
  nlohmann::json doc_ = nlohmann::json::object();
  std::vector<std::string> secrets_;
};

}  // namespace platform
