#pragma once
// A sound player on a scene object. play() starts the clip from its start, stop() ends it; isPlaying()
// stays true until stop(), the object is deactivated, or a non-looping clip has played to its end.
// The audio system picks changes up at the end of each frame. With a sound device the end is the
// mixer's; without one (headless, or no device) it comes when the clip's length, divided by the pitch,
// has passed in game time, counted from the frame after play().
#include <memory>
#include <utility>
#include <vector>

#include "platform/scene/Component.hpp"

namespace platform {

class AudioClip;
class AudioSystem;

class AudioSource : public Component {
 public:
  AudioSource() = default;
  explicit AudioSource(std::shared_ptr<const AudioClip> clip) : clip_(std::move(clip)) {}

  const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
  // A new clip stops the current one.
  void setClip(std::shared_ptr<const AudioClip> clip);

  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;   // playback speed, 0..3
  bool loop = false;
  bool mute = false;
  // Plays when the object first becomes active (checked at the end of that frame).
  bool playOnAwake = false;

  void play();
  void stop();
  bool isPlaying() const { return playing_; }
  // Seconds into the clip at pitch 1.
  double time() const;
  // Plays `clip` once over whatever this source plays, at volume x volumeScale; isPlaying() does not
  // change. Silent without a device.
  void playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);

  // {"clip", "volume", "pitch", "loop", "mute", "playing", "time"}
  void describe(nlohmann::json& out) const override;

 protected:
  void onActiveInHierarchyChanged(bool active) override;
  void onAttached() override;
  void onDetached() override;

 private:
  friend class AudioSystem;
  std::shared_ptr<const AudioClip> clip_;
  bool playing_ = false;
  bool restart_ = false;
  bool awakeChecked_ = false;
  double cursor_ = 0.0;  // clip frames
  std::vector<std::pair<std::shared_ptr<const AudioClip>, float>> oneShots_;
  AudioSystem* system_ = nullptr;  // the world's, while attached
  bool stirred_ = false;           // on the system's list of sources with something to do
  void stir();
};

}  // namespace platform
