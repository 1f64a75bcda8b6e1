#pragma once
// The audio system: an SDL2 output device fed by a mixer on SDL's audio thread, and the game-side
// state of every AudioSource, brought together once per frame (present()). Headless, or when no device
// opens, the sources keep their state in game time and nothing is heard. Main thread, except the mixer.
#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/scene/World.hpp"

namespace platform {

class AudioSource;

// The global listener volume: every sound is scaled by it. 0..1, default 1; process-wide.
class AudioListener {
 public:
  static float volume();
  static void setVolume(float volume);
};

struct AudioOptions {
  bool headless = true;
};

class AudioSystem : public WorldSystem {
 public:
  explicit AudioSystem(const AudioOptions& options);
  ~AudioSystem() override;

  bool hasDevice() const;
  void present(World& world) override;
  // {"device": bool, "listenerVolume": v, "voices": n}
  void describe(nlohmann::json& out) const;

  // Sources enlist as they attach (the system is added before any source) and leave as they go.
  void addSource(AudioSource& source) { sources_.push_back(&source); }
  void removeSource(AudioSource& source) { std::erase(sources_, &source); }

 private:
  void syncWithDevice(World& world);
  void advanceWithoutDevice(World& world);

  struct Device;
  std::unique_ptr<Device> device_;
  std::vector<AudioSource*> sources_;  // in the order they attached
};

// Registers the layout kind {"kind": "AudioSource", "clip": "crash", "volume": 1, "pitch": 1,
// "loop": false, "playOnAwake": false}.
void registerAudioKinds();

}  // namespace platform
