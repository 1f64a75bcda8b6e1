/*
 * Runs two timed behaviours for promotion icons: one blinks its first child, the other asks the ad
 * facade to show its object and repeats the request at intervals. Each starts an endless routine
 * when enabled and stops it when disabled, so enabling again begins a fresh cycle. The facade is
 * looked up at each use, and a step that finds none is skipped.
 */
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/scene/World.hpp"
#include "publisher/ads/VelmorantAds.hpp"
#include "publisher/crosspromo/SwapIcon.hpp"
#include "publisher/crosspromo/VelmorantIconAd.hpp"

namespace crosspromo {

// ---------------------------------------------------------------- SwapIcon

void SwapIcon::onEnable() {
  auto* facade = ads::VelmorantAds::Instance(world());
  if (facade && facade->IsHideAds()) {
    gameObject().setActive(false);
    return;
  }
  startRoutine(blink());
}

void SwapIcon::onDisable() {
  stopAllRoutines();
}

void SwapIcon::onDestroy() {
  if (ads::VelmorantAds::Instance(world())) setChildShown(false);
}

void SwapIcon::setChildShown(bool shown) {
  if (platform::Transform* child = transform().child(0)) child->gameObject().setActive(shown);
}

// After a first wait that leaves the child as it was, a cycle lasts 3 s: 0.5 s hidden, 2.5 s
// shown.
platform::Routine SwapIcon::blink() {
  for (;;) {
    co_await platform::wait(2.5f);
    // The facade may come and go with scene loads: asked again at every step.
    if (ads::VelmorantAds::Instance(world())) setChildShown(false);
    co_await platform::wait(0.5f);
    if (ads::VelmorantAds::Instance(world())) setChildShown(true);
  }
}

// ---------------------------------------------------------------- VelmorantIconAd

void VelmorantIconAd::show() {
  if (auto* facade = ads::VelmorantAds::Instance(world())) facade->ShowAdIcon(gameObject(), sceneIndex);
}

void VelmorantIconAd::hide() {
  if (auto* facade = ads::VelmorantAds::Instance(world())) facade->HideAdIcon(gameObject(), sceneIndex);
}

void VelmorantIconAd::onEnable() {
  show();
  startRoutine(refresh());
}

void VelmorantIconAd::onDisable() {
  hide();
  stopAllRoutines();
}

void VelmorantIconAd::onDestroy() {
  hide();
}

platform::Routine VelmorantIconAd::refresh() {
  for (;;) {
    co_await platform::wait(5.0f);
    hide();
    co_await platform::wait(0.5f);
    show();
  }
}

}  // namespace crosspromo
