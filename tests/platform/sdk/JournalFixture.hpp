#pragma once
// A fresh data folder for the offline SDKs per test, and the journal lines read back as JSON.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/sdk/Journal.hpp"

namespace sdktest {

class TempDataDir {
 public:
  TempDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pg-sdk-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    dir_ = pattern;
    platform::sdk::setDataDir(dir_);
  }
  ~TempDataDir() {
    platform::sdk::setDataDir({});
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TempDataDir(const TempDataDir&) = delete;
  TempDataDir& operator=(const TempDataDir&) = delete;

  const std::filesystem::path& path() const { return dir_; }

  std::string text(std::string_view file) const {
    std::ifstream in(dir_ / file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Every line of the file, each parsed; a line that is not JSON fails the test.
  std::vector<nlohmann::json> lines(std::string_view file) const {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir_ / file);
    for (std::string line; std::getline(in, line);) {
      auto parsed = nlohmann::json::parse(line, nullptr, false);
      EXPECT_FALSE(parsed.is_discarded()) << "not a JSON line: " << line;
      out.push_back(std::move(parsed));
    }
    return out;
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace sdktest
