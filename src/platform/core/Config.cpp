/*
 * Holds one JSON object of settings and answers lookups from the environment first, then from that
 * object. Every way of loading ends in loadFromJson, also after a failure, so values and secret
 * names are replaced together and nothing of an earlier load remains. Overrides are read from the
 * environment at each lookup, not stored.
 */
#include "platform/core/Config.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/core/JsonDepth.hpp"
#include "platform/core/Log.hpp"

namespace platform {

bool Config::load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    log::error("Config not found: " + file.string());
    loadFromJson(nlohmann::json::object());
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return loadText(text.str(), file.string());
}

bool Config::loadText(std::string_view text, std::string_view origin) {
  // Checked on the text: a parsed document that deep would overflow the stack when it is copied.
  if (jsonNestingDepth(text, kMaxDepth) > kMaxDepth) {
    log::error("Config nests deeper than " + std::to_string(kMaxDepth) + " levels: " + std::string(origin));
    loadFromJson(nlohmann::json::object());
    return false;
  }
  // With exceptions off, a syntax error comes back as a discarded value, which the next check
  // turns into the error line.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    log::error("Config is not a JSON object: " + std::string(origin));
    loadFromJson(nlohmann::json::object());
    return false;
  }
  loadFromJson(doc);
  return true;
}

void Config::loadFromJson(const nlohmann::json& doc) {
  doc_ = doc.is_object() ? doc : nlohmann::json::object();
  secrets_.clear();
  if (auto it = doc_.find("secret_names"); it != doc_.end() && it->is_array()) {
    for (const auto& n : *it)
      if (n.is_string()) secrets_.push_back(n.get<std::string>());
  }
}

std::string Config::envName(std::string_view name) {
  std::string env = "PARKING_";
  // toupper is undefined for negative values, hence the unsigned char. Only letters change: "a-b"
  // gives PARKING_A-B.
  for (char c : name) env.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return env;
}

std::optional<std::string> Config::text(std::string_view name) const {
  // A variable that is set but empty still counts as a value and hides the one in the document.
  if (const char* env = std::getenv(envName(name).c_str())) return std::string(env);
  auto it = doc_.find(std::string(name));
  if (it == doc_.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number() || it->is_boolean()) return it->dump();
  return std::nullopt;
}

std::string Config::textOr(std::string_view name, std::string_view fallback) const {
  return text(name).value_or(std::string(fallback));
}

std::vector<std::string> Config::list(std::string_view name) const {
  std::vector<std::string> out;
  // The variable replaces the document's array as a whole; the two are not merged. "a,,b" gives
  // "a" and "b", as empty items are dropped.
  if (const char* env = std::getenv(envName(name).c_str())) {
    std::string_view rest(env);
    while (!rest.empty()) {
      const auto comma = rest.find(',');
      const auto item = rest.substr(0, comma);
      if (!item.empty()) out.emplace_back(item);
      // Must come before the step below: npos + 1 wraps to 0, so nothing would be removed and the
      // loop would not end.
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    return out;
  }
  auto it = doc_.find(std::string(name));
  if (it != doc_.end() && it->is_array()) {
    for (const auto& v : *it)
      if (v.is_string()) out.push_back(v.get<std::string>());
  }
  return out;
}

bool Config::isSecret(std::string_view name) const {
  return std::ranges::find(secrets_, name) != secrets_.end();
}

// Walks the document's names, so a variable whose name is not in the document gets no line.
std::vector<std::string> Config::describe() const {
  std::vector<std::string> lines;
  for (const auto& [name, value] : doc_.items()) {
    if (name == "secret_names") continue;
    // Tested before the kind of value, so a secret array shows no entry count either.
    if (isSecret(name)) {
      lines.push_back(name + " = " + (text(name) ? "(set)" : "(unset)"));
    } else if (value.is_array()) {
      lines.push_back(name + " = " + std::to_string(list(name).size()) + " entries");
    } else {
      lines.push_back(name + " = " + textOr(name, ""));
    }
  }
  return lines;
}

}  // namespace platform
