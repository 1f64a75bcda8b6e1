/*
 * Checks how configuration values are looked up and how loading fails. Values come from a JSON
 * document, and environment variables can replace them at the moment of reading. A load that fails
 * must return false, log exactly one error and leave the looked-up key absent, so a log capture is
 * opened before such a load.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/Config.hpp"
#include "platform/core/Log.hpp"

using namespace platform;

TEST(Config, EnvironmentOverridesTheFileAndSecretsAreNeverShown) {
  Config config;
  // Each outer pair starts with a string, so nlohmann builds an object; {"com.a", "com.b"} holds
  // plain strings and becomes an array.
  config.loadFromJson({{"cipher_passphrase", "hunter2"},
                       {"product_name", "Parking"},
                       {"installed_apps", {"com.a", "com.b"}},
                       {"secret_names", {"cipher_passphrase"}}});
  EXPECT_EQ(config.textOr("product_name", "?"), "Parking");
  EXPECT_EQ(config.list("installed_apps").size(), 2u);
  EXPECT_FALSE(config.text("absent"));

  ::setenv("PARKING_PRODUCT_NAME", "Override", 1);
  ::setenv("PARKING_INSTALLED_APPS", "x,y,z", 1);
  // The variables were set after loading, so this passes only if the lookup consults the
  // environment when called: product_name is overridden by PARKING_PRODUCT_NAME.
  EXPECT_EQ(config.textOr("product_name", "?"), "Override");
  EXPECT_EQ(config.list("installed_apps"), (std::vector<std::string>{"x", "y", "z"}));
  ::unsetenv("PARKING_PRODUCT_NAME");
  ::unsetenv("PARKING_INSTALLED_APPS");

  EXPECT_TRUE(config.isSecret("cipher_passphrase"));
  EXPECT_EQ(config.textOr("cipher_passphrase", ""), "hunter2");
  for (const auto& line : config.describe()) EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
}

TEST(Config, MissingOrMalformedFileLeavesAnEmptyConfigWithOneLine) {
  Config config;
  log::Capture cap;
  EXPECT_FALSE(config.load("/nonexistent/config.json"));
  EXPECT_EQ(cap.countErrors(), 1);
  EXPECT_FALSE(config.text("anything"));
}

TEST(Config, AConfigurationNestedTooDeepIsRefusedWithOneLine) {
  // A value nested 100,000 deep: copying or printing the parsed tree would overflow the stack.
  const struct {
    const char* what;
    std::string text;
    // Null means the text must load without an error.
    const char* fragment;
  } cases[] = {
      {"arrays", R"({"product_name":"P","x":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
       "Config nests deeper than 16 levels: deep.json"},
      {"objects",
       [] {
         std::string t = R"({"product_name":"P","x":)";
         for (int i = 0; i < 100000; ++i) t += R"({"a":)";
         t += "1" + std::string(100000, '}') + "}";
         return t;
       }(),
       "Config nests deeper than 16 levels: deep.json"},
      {"brackets inside a string count for nothing",
       R"({"product_name":"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["})", nullptr},
  };
  for (const auto& c : cases) {
    Config config;
    log::Capture cap;
    const bool loaded = config.loadText(c.text, "deep.json");
    if (c.fragment) {
      EXPECT_FALSE(loaded) << c.what;
      EXPECT_EQ(cap.countErrors(), 1) << c.what;
      EXPECT_TRUE(cap.contains(c.fragment)) << c.what;
      // product_name stands before the deep value in the text, so this shows that nothing ahead of
      // the refused part is kept.
      EXPECT_FALSE(config.text("product_name")) << c.what;
    } else {
      EXPECT_TRUE(loaded) << c.what;
      EXPECT_EQ(cap.countErrors(), 0) << c.what;
    }
  }
}
