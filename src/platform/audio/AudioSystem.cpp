#include "platform/audio/AudioSystem.hpp"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/audio/Mixer.hpp"
#include "platform/core/Log.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Resources.hpp"

namespace platform {

namespace {
std::atomic<float> listenerVolume{1.0f};
std::atomic<float> masterGain{1.0f};

struct Slot {
  std::weak_ptr<Component> owner;  // empty for one-shots
  const AudioSource* source = nullptr;
  Voice voice;
};

// The enlisted sources that still play a part (a destroyed one leaves at the end of the frame).
void liveSources(const std::vector<AudioSource*>& all, std::vector<AudioSource*>& out) {
  out.clear();
  for (AudioSource* s : all)
    if (!s->isDestroyed()) out.push_back(s);
}
}  // namespace

float AudioListener::volume() {
  return listenerVolume.load();
}

namespace {
void storeVolume(std::atomic<float>& slot, float volume, const char* which) {
  if (!std::isfinite(volume)) {
    log::error(std::string("Audio: the ") + which + " volume must be a number from 0 to 1");
    return;
  }
  slot.store(std::clamp(volume, 0.0f, 1.0f));
}
}  // namespace

void AudioListener::setVolume(float volume) {
  storeVolume(listenerVolume, volume, "listener");
}

float AudioListener::masterVolume() {
  return masterGain.load();
}

void AudioListener::setMasterVolume(float volume) {
  storeVolume(masterGain, volume, "master");
}

struct AudioSystem::Device {
  SDL_AudioDeviceID id = 0;
  int rate = 48000;
  std::vector<Slot> slots;  // guarded by the device lock
  std::vector<Voice> scratch;
  std::vector<AudioSource*> sources;

  static void callback(void* self, Uint8* stream, int bytes) {
    auto* d = static_cast<Device*>(self);
    auto* out = reinterpret_cast<float*>(stream);
    const std::size_t count = static_cast<std::size_t>(bytes) / sizeof(float);
    std::fill(out, out + count, 0.0f);
    // Mix in place: the voices are the slots' own, so the cursor moves on where the game reads it.
    const float listener = listenerVolume.load() * masterGain.load();
    for (Slot& s : d->slots) mixVoice(s.voice, listener, std::span<float>(out, count), d->rate);
    limitOutput(std::span<float>(out, count));
  }
};

// The device is opened on a thread of its own: the sound system may take a tenth of a second or more to
// find (or not find) an output, and to shut down again when there is none, and the first frame should
// not wait for it.
struct AudioSystem::Opening {
  std::thread thread;
  std::atomic<bool> done{false};
  std::unique_ptr<Device> device;  // written by the thread before `done`
  std::string failure;             // the log line when no device opened

  void open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      failure = std::string("Audio: no sound system (") + SDL_GetError() + "); the game runs silent";
      done.store(true, std::memory_order_release);
      return;
    }
    auto d = std::make_unique<Device>();
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &Device::callback;
    want.userdata = d.get();
    SDL_AudioSpec have{};
    d->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (d->id == 0) {
      failure = std::string("Audio: no output device (") + SDL_GetError() + "); the game runs silent";
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      done.store(true, std::memory_order_release);
      return;
    }
    d->rate = have.freq;
    device = std::move(d);
    done.store(true, std::memory_order_release);
  }
};

AudioSystem::AudioSystem(const AudioOptions& options) {
  // The clips are made now, not in the middle of the first level.
  (void)findClip("click");
  if (options.headless) return;
  opening_ = std::make_unique<Opening>();
#ifdef __EMSCRIPTEN__
  // The browser build has no threads, and the browser's audio opens without waiting.
  opening_->open();
#else
  opening_->thread = std::thread([o = opening_.get()] {
    o->open();
    // SDL keeps its error text per thread: a thread it did not make has to free its own.
    SDL_TLSCleanup();
  });
#endif
}

AudioSystem::~AudioSystem() {
  if (opening_) {
    if (opening_->thread.joinable()) opening_->thread.join();
    device_ = std::move(opening_->device);
  }
  if (device_) {
    SDL_CloseAudioDevice(device_->id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void AudioSystem::waitUntilOpened() {
  if (!opening_) return;
  if (opening_->thread.joinable()) opening_->thread.join();
  adoptDevice();
}

void AudioSystem::adoptDevice() {
  if (opening_->thread.joinable()) opening_->thread.join();  // done: the thread is ending
  if (!opening_->failure.empty()) log::info(opening_->failure);
  device_ = std::move(opening_->device);
  opening_.reset();
  if (!device_) return;
  // From now on every source is synchronised every frame: the list of the stirred ones is not needed.
  for (AudioSource* s : stirred_) s->stirred_ = false;
  stirred_.clear();
  SDL_PauseAudioDevice(device_->id, 0);
}

bool AudioSystem::hasDevice() const {
  return device_ != nullptr;
}

void AudioSystem::present(World& world) {
  if (opening_ && opening_->done.load(std::memory_order_acquire)) adoptDevice();
  if (device_)
    syncWithDevice(world);
  else
    advanceWithoutDevice(world);
}

void AudioSystem::addSource(AudioSource& source) {
  sources_.push_back(&source);
  source.system_ = this;
  sourceStirred(source);  // its awake check is due
}

void AudioSystem::removeSource(AudioSource& source) {
  std::erase(sources_, &source);
  if (source.stirred_) std::erase(stirred_, &source);
  source.stirred_ = false;
  source.system_ = nullptr;
}

void AudioSystem::sourceStirred(AudioSource& source) {
  // With a device every source is synchronised every frame anyway.
  if (device_ || source.stirred_) return;
  source.stirred_ = true;
  stirred_.push_back(&source);
}

void AudioSystem::advanceWithoutDevice(World& world) {
  // Each source is on its own: the order they are seen in makes no difference. A play() from an awake
  // check stirs a source that is listed already, so nothing joins the list while it is walked.
  const double dt = world.time().deltaTime;
  for (std::size_t i = 0; i < stirred_.size();) {
    AudioSource* s = stirred_[i];
    // A destroyed source stays until it leaves at the end of the frame.
    if (!s->isDestroyed()) {
      s->oneShots_.clear();
      if (!s->awakeChecked_) {
        s->awakeChecked_ = true;
        if (s->playOnAwake && s->gameObject().activeInHierarchy() && !s->playing_) s->play();
      }
      if (s->restart_) {
        // Started this frame: the clip's time counts from the next frame.
        s->restart_ = false;
      } else if (s->playing_) {
        advancePlayhead(s->clip_.get(), s->pitch, s->loop, dt, s->cursor_, s->playing_);
      }
      if (!s->playing_) {
        // Idle now: nothing to do until it is stirred again. The last one takes its place.
        s->stirred_ = false;
        stirred_[i] = stirred_.back();
        stirred_.pop_back();
        continue;
      }
    }
    ++i;
  }
}

void AudioSystem::syncWithDevice(World&) {
  Device& d = *device_;
  liveSources(sources_, d.sources);
  SDL_LockAudioDevice(d.id);
  // Slots whose source is gone fall silent and make room.
  std::erase_if(d.slots, [](const Slot& s) {
    if (!s.source) return !s.voice.playing;
    const auto owner = s.owner.lock();
    return !owner || owner->isDestroyed();
  });
  for (AudioSource* s : d.sources) {
    if (!s->awakeChecked_) {
      s->awakeChecked_ = true;
      if (s->playOnAwake && s->gameObject().activeInHierarchy() && !s->playing_) s->play();
    }
    auto it =
        std::find_if(d.slots.begin(), d.slots.end(), [s](const Slot& slot) { return slot.source == s; });
    if (it == d.slots.end()) {
      Slot slot;
      slot.owner = s->weak_from_this();
      slot.source = s;
      d.slots.push_back(std::move(slot));
      it = d.slots.end() - 1;
    }
    Voice& v = it->voice;
    const float gain = s->mute ? 0.0f : s->volume;
    if (s->restart_) {
      v = Voice{};
      v.clip = s->clip_;
      v.playing = s->clip_ != nullptr;
      s->restart_ = false;
    } else if (!s->playing_ || v.clip != s->clip_) {
      v.playing = false;
    }
    v.volume = gain;
    v.pitch = s->pitch;
    v.loop = s->loop;
    s->playing_ = v.playing;
    s->cursor_ = v.cursor;
    for (auto& [clip, scale] : s->oneShots_) {
      Slot shot;
      shot.voice.clip = clip;
      shot.voice.volume = gain * std::clamp(scale, 0.0f, 1.0f);
      shot.voice.pitch = s->pitch;
      shot.voice.playing = true;
      d.slots.push_back(std::move(shot));
    }
    s->oneShots_.clear();
  }
  SDL_UnlockAudioDevice(d.id);
}

void AudioSystem::describe(nlohmann::json& out) const {
  out["device"] = hasDevice();
  out["listenerVolume"] = AudioListener::volume();
  out["masterVolume"] = AudioListener::masterVolume();
  std::size_t voices = 0;
  if (device_) {
    SDL_LockAudioDevice(device_->id);
    for (const Slot& s : device_->slots) voices += s.voice.playing ? 1 : 0;
    SDL_UnlockAudioDevice(device_->id);
  }
  out["voices"] = voices;
}

void registerAudioKinds(World& world) {
  world.service<ComponentKinds>().add(
      "AudioSource", [](GameObject& o, const nlohmann::json& p) -> Result<void> {
        std::shared_ptr<const AudioClip> clip;
        if (p.contains("clip")) {
          if (!p["clip"].is_string()) return Error{"\"clip\" is not a clip name"};
          const std::string name = p["clip"].get<std::string>();
          // Checked first, so a bad name gives the loader's one line and not a second from findClip.
          const auto names = clipNames();
          if (std::find(names.begin(), names.end(), name) == names.end())
            return Error{"no clip named " + name};
          clip = findClip(name);
        }
        const auto number = [&](const char* key, float fallback, float lo, float hi, float& out) -> bool {
          if (!p.contains(key)) {
            out = fallback;
            return true;
          }
          if (!p[key].is_number()) return false;
          out = p[key].get<float>();
          return out >= lo && out <= hi;
        };
        float volume = 1.0f, pitch = 1.0f;
        if (!number("volume", 1.0f, 0.0f, 1.0f, volume))
          return Error{"\"volume\" must be a number from 0 to 1"};
        if (!number("pitch", 1.0f, 0.0f, 3.0f, pitch)) return Error{"\"pitch\" must be a number from 0 to 3"};
        for (const char* key : {"loop", "playOnAwake"})
          if (p.contains(key) && !p[key].is_boolean())
            return Error{std::string("\"") + key + "\" is not true or false"};
        auto& source = o.addComponent<AudioSource>(clip);
        source.volume = volume;
        source.pitch = pitch;
        source.loop = p.value("loop", false);
        source.playOnAwake = p.value("playOnAwake", false);
        return {};
      });
}

}  // namespace platform
