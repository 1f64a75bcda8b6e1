/*
 * Keeps a list of clips, unique by name, and poses the object from the one that plays. play()
 * picks a clip and rewinds the clock; each evaluate() moves the clock on, poses the parts through
 * the binder, then sends the events passed in that step and stops a finished clip. Attaching
 * registers the player with the AnimationSystem, and detaching removes it.
 */
#include "platform/anim/ClipPlayer.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/anim/AnimationEvents.hpp"
#include "platform/anim/AnimationSystem.hpp"
#include "platform/core/Log.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"

namespace platform {

void ClipPlayer::onAttached() {
  if (auto* system = world().system<AnimationSystem>())
    system->add(*this);
  else
    log::error("ClipPlayer on " + gameObject().name() +
               ": the world has no AnimationSystem, so it will not play");
}

void ClipPlayer::onDetached() {
  if (auto* system = world().system<AnimationSystem>()) system->remove(*this);
}

void ClipPlayer::addClip(std::shared_ptr<const AnimationClip> clip) {
  if (!clip) return;
  if (auto p = clip->problem()) {
    log::error("ClipPlayer: " + *p);
    return;
  }
  // A replaced clip that is playing carries on, since playing_ holds its own reference.
  std::erase_if(clips_, [&](const auto& c) { return c->name == clip->name; });
  clips_.push_back(std::move(clip));
}

const AnimationClip* ClipPlayer::clip(std::string_view name) const {
  for (const auto& c : clips_)
    if (c->name == name) return c.get();
  return nullptr;
}

bool ClipPlayer::play(std::string_view name) {
  for (const auto& c : clips_)
    if (c->name == name) {
      playing_ = c;
      time_ = 0.0;
      return true;
    }
  log::error("ClipPlayer on " + (isDestroyed() ? std::string("?") : gameObject().name()) +
             ": no clip named " + std::string(name));
  return false;
}

void ClipPlayer::stop() {
  playing_.reset();
  time_ = 0.0;
}

void ClipPlayer::evaluate(float dt) {
  if (!playing_) return;
  // The copy also keeps the clip alive until all its events are sent.
  const auto clip = playing_;  // an event may play another clip
  // The negated test also catches NaN. A bad step counts as 0, so time_ can't run backwards or
  // turn into NaN.
  if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;
  const double before = time_;
  time_ += dt;
  std::vector<const AnimationEvent*> events;
  clip->eventsBetween(before, time_, events);
  const PoseBinder::Layer layer{clip.get(), clip->localTime(time_), 1.0f};
  binder_.apply(gameObject(), std::span(&layer, 1), false);
  const bool finished = !clip->loop && time_ >= clip->length;
  for (const AnimationEvent* e : events) {
    // An event's script may destroy the object; the remaining events are then dropped.
    if (isDestroyed()) return;
    if (!sendAnimationEvent(gameObject(), *e))
      log::error("Animation event " + e->operation + " on " + gameObject().name() +
                 ": no script has that operation");
  }
  // If an event switched to another clip, playing_ differs and the new clip keeps running.
  if (finished && playing_ == clip) stop();
}

void ClipPlayer::describe(nlohmann::json& out) const {
  auto& names = out["clips"] = nlohmann::json::array();
  for (const auto& c : clips_) names.push_back(c->name);
  out["playing"] = playing_ ? playing_->name : std::string();
  out["time"] = time_;
}

}  // namespace platform
