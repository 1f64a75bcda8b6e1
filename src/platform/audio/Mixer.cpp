/*
 * Turns playing clips into interleaved stereo by stepping each voice's cursor through its samples,
 * then bends the summed peaks back under full scale. Voices are added to what the buffer holds, so
 * the caller zeroes it first and limits once after the last voice. Without output, the cursor
 * moves by elapsed seconds instead, under the same end-of-clip rule.
 */
#include "platform/audio/Mixer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.hpp"

namespace platform {

namespace {
// Ends or wraps a voice whose cursor went past its clip; false when it stopped.
bool settle(bool loop, double frames, double& cursor, bool& playing) {
  if (cursor < frames) return true;
  if (loop && frames > 0.0) {
    // The remainder keeps the fraction and copes with a step over several loops: cursor 10.5 in a
    // 4-frame clip becomes 2.5.
    cursor = std::fmod(cursor, frames);
    return true;
  }
  playing = false;
  cursor = 0.0;
  return false;
}
bool settle(Voice& v, double frames) {
  return settle(v.loop, frames, v.cursor, v.playing);
}
}  // namespace

void mixVoices(std::span<Voice> voices, float listenerVolume, std::span<float> stereo, int outputRate) {
  for (Voice& v : voices) mixVoice(v, listenerVolume, stereo, outputRate);
  limitOutput(stereo);
}

void mixVoice(Voice& v, float listenerVolume, std::span<float> stereo, int outputRate) {
  const std::size_t frames = stereo.size() / 2;
  if (frames == 0 || outputRate <= 0) return;
  const float listener = std::clamp(listenerVolume, 0.0f, 1.0f);
  if (!v.playing || !v.clip || v.clip->frames() == 0) return;
  const auto& samples = v.clip->samples();
  const double length = static_cast<double>(samples.size());
  // Clip frames per output frame: a 24000 Hz clip at pitch 1 into 48000 Hz output gives 0.5.
  const double step =
      static_cast<double>(std::clamp(v.pitch, 0.0f, 3.0f)) * v.clip->sampleRate() / outputRate;
  const float target = std::clamp(v.volume, 0.0f, 1.0f) * listener;
  const float from = v.appliedVolume < 0.0f ? target : v.appliedVolume;
  for (std::size_t i = 0; i < frames; ++i) {
    const auto index = static_cast<std::size_t>(v.cursor);
    const float fraction = static_cast<float>(v.cursor - static_cast<double>(index));
    // Past the last sample a loop blends into its first one; otherwise the last is held, so the
    // read stays in range.
    const std::size_t next = index + 1 < samples.size() ? index + 1 : (v.loop ? 0 : index);
    const float sample = samples[index] + (samples[next] - samples[index]) * fraction;
    const float gain = from + (target - from) * (static_cast<float>(i) / static_cast<float>(frames));
    stereo[2 * i] += sample * gain;
    stereo[2 * i + 1] += sample * gain;
    v.cursor += step;
    if (!settle(v, length)) break;
  }
  // The ramp stops one step short of the target, and the next buffer starts exactly on it.
  v.appliedVolume = target;
}

void limitOutput(std::span<float> stereo) {
  // Soft limiter: transparent at normal levels, rounds off peaks when several sounds pile up.
  for (float& s : stereo) {
    const float a = std::abs(s);
    // The curve joins at 0.8 without a jump, and tanh stays within 1: a peak of 1.0 becomes about
    // 0.952.
    if (a > 0.8f) s = std::copysign(0.8f + 0.2f * std::tanh((a - 0.8f) / 0.2f), s);
  }
}

void advanceVoice(Voice& v, double seconds) {
  advancePlayhead(v.clip.get(), v.pitch, v.loop, seconds, v.cursor, v.playing);
}

void advancePlayhead(const AudioClip* clip, float pitch, bool loop, double seconds, double& cursor,
                     bool& playing) {
  if (!playing || !clip) return;
  if (clip->frames() == 0) {
    playing = false;
    return;
  }
  cursor += seconds * static_cast<double>(std::clamp(pitch, 0.0f, 3.0f)) * clip->sampleRate();
  settle(loop, static_cast<double>(clip->frames()), cursor, playing);
}

}  // namespace platform
