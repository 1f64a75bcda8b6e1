#pragma once
// The software mixer behind the audio system: voices read their clips at their pitch, scaled by their
// volume and the listener's, summed into interleaved stereo. No SDL here, so it runs in tests; the
// audio system calls mixVoices from SDL's audio thread with the voices locked.
#include <memory>
#include <span>

namespace platform {

class AudioClip;

struct Voice {
  std::shared_ptr<const AudioClip> clip;
  double cursor = 0.0;  // position in clip frames
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;   // playback speed, 0..3
  bool loop = false;
  bool playing = false;
  float appliedVolume = -1.0f;  // the gain reached at the end of the last buffer; -1 = not started
};

// Adds the playing voices into `stereo` (interleaved left, right; frames = size / 2) at `outputRate`.
// Gain changes glide over one buffer so they do not click. A non-looping voice that passes its clip's
// end stops (playing false, cursor 0); a looping one wraps. The output is soft-limited to -1..1.
void mixVoices(std::span<Voice> voices, float listenerVolume, std::span<float> stereo, int outputRate);
// The two steps of mixVoices: add one voice (no limiting), then limit the sum once.
void mixVoice(Voice& voice, float listenerVolume, std::span<float> stereo, int outputRate);
void limitOutput(std::span<float> stereo);

// Moves a voice on by `seconds` of play without producing sound (runs without an audio device).
void advanceVoice(Voice& voice, double seconds);
// The same for a voice's parts held elsewhere (an AudioSource's own clip, cursor and playing flag),
// with no clip handle copied.
void advancePlayhead(const AudioClip* clip, float pitch, bool loop, double seconds, double& cursor,
                     bool& playing);

}  // namespace platform
