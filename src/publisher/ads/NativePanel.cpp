#include "publisher/ads/NativePanel.hpp"

#include <string>

#include "platform/core/Log.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"
#include "platform/sdk/EventAnalyticsSdk.hpp"

namespace ads {

void NativePanel::onEnable() {
  startRoutine(showCrossLater());
}

void NativePanel::onDisable() {
  if (auto* cross = Cross.get()) cross->setActive(false);
}

platform::Routine NativePanel::showCrossLater() {
  co_await platform::wait(5.0f);
  if (auto* cross = Cross.get()) cross->setActive(true);
  const platform::SceneInfo* scene = world().activeScene();
  const int buildIndex = scene ? scene->buildIndex : -1;
  // Sent straight to the SDK, unguarded: a refusal shows up only as the SDK's error text in the log.
  auto sent = world().service<platform::sdk::EventAnalyticsSdk>().logEvent("NativeAd_OnScene" +
                                                                           std::to_string(buildIndex));
  if (!sent) platform::log::error(sent.error());
}

}  // namespace ads
