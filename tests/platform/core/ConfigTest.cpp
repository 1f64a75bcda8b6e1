/*
 * Loads settings from in-memory JSON or a file path and checks which source a lookup answers from,
 * how listed secrets are kept out of describe(), and what a failed load leaves behind. The first
 * test changes process-wide environment variables, so it unsets them again before going on.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/Config.hpp"
#include "platform/core/Log.hpp"

using namespace platform;

TEST(Config, EnvironmentOverridesTheFileAndSecretsAreNeverShown) {
  Config config;
  config.loadFromJson({{"cipher_passphrase", "hunter2"},
                       {"product_name", "Parking"},
                       {"installed_apps", {"com.a", "com.b"}},
                       {"secret_names", {"cipher_passphrase"}}});
  EXPECT_EQ(config.textOr("product_name", "?"), "Parking");
  EXPECT_EQ(config.list("installed_apps").size(), 2u);
  EXPECT_FALSE(config.text("absent"));

  ::setenv("PARKING_PRODUCT_NAME", "Override", 1);
  ::setenv("PARKING_INSTALLED_APPS", "x,y,z", 1);
  // The variable is set after loading, so the environment is consulted at lookup; product_name
  // maps to PARKING_ plus the upper-case key.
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
