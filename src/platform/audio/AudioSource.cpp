/*
 * Holds the playback state of one source and makes no sound itself. play(), playOneShot() and
 * activation changes record what is wanted and then stir the source, which reports it to the
 * AudioSystem; stop() just clears the state.
 */
#include "platform/audio/AudioSource.hpp"

#include <nlohmann/json.hpp>

#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSystem.hpp"

namespace platform {

void AudioSource::setClip(std::shared_ptr<const AudioClip> clip) {
  // Setting the current clip again leaves its playback running.
  if (clip == clip_) return;
  clip_ = std::move(clip);
  stop();
}

void AudioSource::stir() {
  // Does nothing while detached from a system or already on its list.
  if (system_ && !stirred_) system_->sourceStirred(*this);
}

void AudioSource::play() {
  if (!clip_) return;
  playing_ = true;
  // Calling play() on a playing source starts it over.
  restart_ = true;
  cursor_ = 0.0;
  stir();
}

void AudioSource::stop() {
  playing_ = false;
  restart_ = false;
  cursor_ = 0.0;
}

double AudioSource::time() const {
  // The cursor counts clip frames: 22050 at 44100 Hz is 0.5 seconds.
  return clip_ ? cursor_ / static_cast<double>(clip_->sampleRate()) : 0.0;
}

void AudioSource::playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
  if (!clip) return;
  oneShots_.emplace_back(std::move(clip), volumeScale);
  stir();
}

void AudioSource::onActiveInHierarchyChanged(bool active) {
  if (!active) {
    stop();
    oneShots_.clear();
  }
  awakeChecked_ = false;
  stir();
}

void AudioSource::onAttached() {
  if (auto* system = world().system<AudioSystem>()) system->addSource(*this);
}

void AudioSource::onDetached() {
  if (auto* system = world().system<AudioSystem>()) system->removeSource(*this);
}

void AudioSource::describe(nlohmann::json& out) const {
  out["clip"] = clip_ ? nlohmann::json(clip_->name()) : nlohmann::json(nullptr);
  out["volume"] = volume;
  out["pitch"] = pitch;
  out["loop"] = loop;
  out["mute"] = mute;
  out["playing"] = playing_;
  out["time"] = time();
}

}  // namespace platform
