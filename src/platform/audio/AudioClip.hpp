#pragma once
// Sound clips: mono samples in -1..1 at a sample rate. The game's clips are synthesised in code when
// first asked for (a few milliseconds, once per process) and shared read-only by every source.
//   "engine"       a seamless one-second loop of an idling four-cylinder engine; raise the source's
//                  pitch with the engine's speed (1 = idle, about 3 = high revs)
//   "engineStart"  the starter motor turning and the engine catching
//   "crash"        a bodywork impact with a metallic ring
//   "doorOpen", "doorClose", "click" (a short UI tick), "beep" (the parking sensor's tone)
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class AudioClip {
 public:
  AudioClip(std::string name, int sampleRate, std::vector<float> samples);

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  const std::vector<float>& samples() const { return samples_; }
  std::size_t frames() const { return samples_.size(); }
  // Seconds at pitch 1.
  double length() const;

 private:
  std::string name_;
  int sampleRate_;
  std::vector<float> samples_;
};

// The clip of that name, or nullptr (and one error line) when there is none.
std::shared_ptr<const AudioClip> findClip(std::string_view name);
// Names of every generated clip.
std::vector<std::string> clipNames();

}  // namespace platform
