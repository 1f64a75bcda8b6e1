#pragma once
// The audio system: an SDL2 output device fed by a mixer on SDL's audio thread, and the game-side
// state of every AudioSource, brought together once per frame (present()). Headless, or when no device
// opens, the sources keep their state in game time and nothing is heard, and a frame costs O(sources
// that play or were stirred since the last one). Windowed, the device opens on a thread of its own so
// that no frame waits for the sound system; the first present() after it opened takes it over (a
// sound still playing then starts to be heard from its next play()). Main thread, except the mixer and
// the opening.
#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/scene/World.hpp"

namespace platform {

class AudioSource;

// The global listener volume: every sound is scaled by it. 0..1, default 1; process-wide.
// The master volume is the player's sound setting, a second factor kept apart from the listener volume
// (which the game scene uses as its pause state): 0..1, default 1.
class AudioListener {
 public:
  static float volume();
  static void setVolume(float volume);
  static float masterVolume();
  static void setMasterVolume(float volume);
};

struct AudioOptions {
  bool headless = true;
};

class AudioSystem : public WorldSystem {
 public:
  explicit AudioSystem(const AudioOptions& options);
  ~AudioSystem() override;

  bool hasDevice() const;
  // Waits for the device's opening to end and takes the device over (tests).
  void waitUntilOpened();
  void present(World& world) override;
  // {"device": bool, "listenerVolume": v, "voices": n}
  void describe(nlohmann::json& out) const;

  // Sources enlist as they attach (the system is added before any source) and leave as they go.
  void addSource(AudioSource& source);
  void removeSource(AudioSource& source);
  // The source may have something to do at the end of this frame (it was played, given a one-shot or
  // (re)activated): without a device only such sources are looked at. Cheap; called by AudioSource.
  void sourceStirred(AudioSource& source);

 private:
  void syncWithDevice(World& world);
  void advanceWithoutDevice(World& world);

  // Takes the device over once the opening has ended (or writes why there is none).
  void adoptDevice();

  struct Device;
  struct Opening;
  std::unique_ptr<Device> device_;
  std::unique_ptr<Opening> opening_;   // while the device is being opened
  std::vector<AudioSource*> sources_;  // in the order they attached
  // Without a device: the sources that play, wait for their awake check or hold one-shots; a source
  // that has none of these leaves at the end of the frame and comes back when stirred. The rest are
  // idle, and the frame has nothing to do for them.
  std::vector<AudioSource*> stirred_;
};

// Registers the layout kind {"kind": "AudioSource", "clip": "crash", "volume": 1, "pitch": 1,
// "loop": false, "playOnAwake": false} with the world's ComponentKinds.
void registerAudioKinds(World& world);

}  // namespace platform
