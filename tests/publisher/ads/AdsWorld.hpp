#pragma once
// A world with the offline ad-mediation SDK installed, a fresh data folder, and helpers to read back the
// ad requests (ads.jsonl) and the analytics events (analytics.jsonl).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"
#include "platform/sdk/AdMediationSdk.hpp"
#include "platform/sdk/JournalFixture.hpp"
#include "publisher/ads/VelmorantAds.hpp"

namespace adstest {

constexpr float kFrame = 1.0f / 60.0f;

struct AdsWorld : ::testing::Test {
  sdktest::TempDataDir data;
  platform::World world;
  platform::sdk::AdMediationSdk* sdk = nullptr;

  void installSdk(platform::sdk::AdMediationSettings settings = {}) {
    auto system = std::make_unique<platform::sdk::AdMediationSdk>(world, settings);
    sdk = system.get();
    world.addSystem(std::move(system));
  }
  // A facade on its own object, as a scene build would make it.
  static ads::VelmorantAds& addFacade(platform::World& w, const std::string& name = "VelmorantAds") {
    return w.createObject(name).addComponent<ads::VelmorantAds>();
  }
  void frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) world.frame(dt);
  }

  std::vector<nlohmann::json> adLines() const { return data.lines("ads.jsonl"); }
  std::vector<std::string> adKinds() const {
    std::vector<std::string> kinds;
    for (const auto& line : adLines()) kinds.push_back(line.at("kind").get<std::string>());
    return kinds;
  }
  std::vector<std::string> events() const {
    std::vector<std::string> names;
    for (const auto& line : data.lines("analytics.jsonl"))
      if (line.contains("event")) names.push_back(line.at("event").get<std::string>());
    return names;
  }
};

inline std::vector<std::string> texts(const platform::log::Capture& cap) {
  std::vector<std::string> out;
  for (const auto& e : cap.entries()) out.push_back(e.text);
  return out;
}

}  // namespace adstest
