/*
 * Synthesises the built-in sounds as mono samples at 44100 Hz and hands them out by name. The
 * generators sum sine tones and, except for the beep, seeded noise, shaped by low-pass filters and
 * decaying envelopes, then scale the result to a chosen peak. One-shots also get faded ends; the
 * engine loop does not, as a fade would be heard at each repeat. The first lookup through
 * findClip() or clipNames() runs all the generators, and later ones read the finished table.
 */
#include "platform/audio/AudioClip.hpp"

#include <cmath>
#include <functional>
#include <map>
#include <mutex>

#include <glm/gtc/constants.hpp>

#include "platform/core/Log.hpp"
#include "platform/core/Random.hpp"

namespace platform {

// A rate of zero or less becomes 44100, so length() can't divide by zero.
AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)),
      sampleRate_(sampleRate > 0 ? sampleRate : 44100),
      samples_(std::move(samples)) {}

double AudioClip::length() const {
  return static_cast<double>(samples_.size()) / static_cast<double>(sampleRate_);
}

namespace {

constexpr int kRate = 44100;
constexpr float kTwoPi = glm::two_pi<float>();

// Drops any fraction of a frame; 1.0 second gives 44100 zeros.
std::vector<float> buffer(double seconds) {
  return std::vector<float>(static_cast<std::size_t>(seconds * kRate), 0.0f);
}
float timeOf(std::size_t i) {
  return static_cast<float>(i) / static_cast<float>(kRate);
}

// One-pole low-pass filter; `cutoff` in Hz.
struct LowPass {
  float state = 0.0f;
  float k;
  // k is the share of the gap to the input that is closed per sample: a 420 Hz cutoff gives 1 -
  // exp(-0.0598), about 0.058. As state carries over, a filter must be fed its samples in time
  // order.
  explicit LowPass(float cutoff) : k(1.0f - std::exp(-kTwoPi * cutoff / static_cast<float>(kRate))) {}
  float operator()(float x) {
    state += k * (x - state);
    return state;
  }
};

// Scales the loudest sample to `peak`: a top of 2.0 and a peak of 0.7 multiply everything by 0.35.
// A silent buffer is left alone, which avoids dividing by zero.
void normalise(std::vector<float>& s, float peak) {
  float top = 0.0f;
  for (float v : s) top = std::max(top, std::abs(v));
  if (top > 0.0f)
    for (float& v : s) v *= peak / top;
}

// Short fades at both ends so a one-shot starts and stops without a click.
void fadeEnds(std::vector<float>& s, float inSeconds, float outSeconds) {
  const std::size_t in = static_cast<std::size_t>(inSeconds * kRate),
                    out = static_cast<std::size_t>(outSeconds * kRate);
  // The gain is 0 at the outermost sample and climbs to just under 1; 0.005 seconds is 220
  // samples. A fade of no samples skips its loop, so the division by its length is never reached.
  for (std::size_t i = 0; i < in && i < s.size(); ++i) s[i] *= static_cast<float>(i) / static_cast<float>(in);
  for (std::size_t i = 0; i < out && i < s.size(); ++i)
    s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

std::vector<float> engineLoop() {
  // 40 firing pulses a second, each a decaying burst of filtered noise over a low tone; the pattern of
  // four slightly different cylinders repeats exactly, so the one-second loop joins without a seam.
  Random random(7);
  const double seconds = 1.0;
  auto s = buffer(seconds);
  const float firing = 40.0f;
  const float cylinder[4] = {1.0f, 0.86f, 0.95f, 0.8f};
  LowPass body(420.0f), rumble(90.0f);
  for (int pass = 0; pass < 2; ++pass) {  // the second pass starts from the filters' settled state
    for (std::size_t i = 0; i < s.size(); ++i) {
      const float t = timeOf(i);
      const float phase = t * firing;
      const int pulse = static_cast<int>(std::floor(phase));
      const float within = phase - static_cast<float>(pulse);
      // The burst decays to exp(-5), under 1% of its start, before the next pulse. 40 pulses are
      // ten full rounds of the four cylinders, so the last pulse uses cylinder 3 and the repeat
      // begins at cylinder 0 again.
      const float envelope = std::exp(-within * 5.0f) * cylinder[pulse & 3];
      const float noise = random.value01() * 2.0f - 1.0f;
      // The tones are 40, 80, 20 and 120 Hz. Each fits whole cycles into one second, which the
      // seamless loop depends on; a changed firing rate must keep that true for the half-rate tone
      // too.
      const float tone = std::sin(kTwoPi * firing * t) * 0.6f + std::sin(kTwoPi * firing * 2.0f * t) * 0.3f +
                         std::sin(kTwoPi * firing * 0.5f * t) * 0.35f +
                         std::sin(kTwoPi * firing * 3.0f * t) * 0.12f;
      const float v = body(noise * envelope * 1.4f) + rumble(tone * (0.5f + 0.5f * envelope)) * 1.6f;
      if (pass == 1) s[i] = v;
    }
  }
  normalise(s, 0.7f);
  return s;
}

std::vector<float> engineStart() {
  Random random(11);
  auto s = buffer(1.3);
  LowPass starterFilter(900.0f), catchFilter(500.0f);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = timeOf(i);
    const float noise = random.value01() * 2.0f - 1.0f;
    // Starter motor: a whine with the compression strokes thumping at about 9 Hz.
    const float crank = t < 0.75f ? 1.0f : std::max(0.0f, 1.0f - (t - 0.75f) * 6.0f);
    // Swings between 0.1 and 1.0, so the starter never goes fully quiet between strokes.
    const float strokes = 0.55f + 0.45f * std::sin(kTwoPi * 9.0f * t);
    const float whine = std::sin(kTwoPi * (210.0f + 40.0f * t) * t) * 0.25f;
    // crank stays at 1 until 0.75 s and reaches 0 about 0.17 s later, so the starter overlaps the
    // engine, which comes in at 0.62 s.
    float v = (starterFilter(noise) * 1.5f + whine) * strokes * crank * 0.7f;
    // The engine catches and revs up a little before settling.
    if (t > 0.62f) {
      const float run = t - 0.62f;
      // Starts at 40 pulses a second, rises to about 62 at run = 0.1, then falls back towards 40,
      // the rate of the engine loop.
      const float rev = 40.0f + 35.0f * std::exp(-run * 3.0f) * (1.0f - std::exp(-run * 20.0f));
      const float firingPhase = std::fmod(run * rev, 1.0f);
      const float env = std::exp(-firingPhase * 5.0f);
      // The last factor brings the engine in over 0.125 s instead of with a jump.
      v += (catchFilter(noise * env) * 2.0f + std::sin(kTwoPi * rev * run) * 0.5f) *
           std::min(1.0f, run * 8.0f);
    }
    s[i] = v;
  }
  normalise(s, 0.8f);
  fadeEnds(s, 0.005f, 0.12f);
  return s;
}

std::vector<float> crash() {
  Random random(3);
  auto s = buffer(1.4);
  LowPass crunch(2500.0f), thudNoise(160.0f);
  const float ring[] = {417.0f, 733.0f, 1187.0f, 1622.0f, 2311.0f};
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = timeOf(i);
    const float noise = random.value01() * 2.0f - 1.0f;
    // The thud: a sine that drops from 85 Hz and settles at 55 Hz while it dies away.
    float v = std::sin(kTwoPi * (55.0f + 30.0f * std::exp(-t * 20.0f)) * t) * std::exp(-t * 9.0f) * 1.2f;
    v += thudNoise(noise) * std::exp(-t * 14.0f) * 3.0f;
    v += crunch(noise) * std::exp(-t * 7.0f) * (0.8f + 0.2f * std::sin(kTwoPi * 31.0f * t));
    // The metallic ring. Higher partials die faster, with decay rates from 3 for the first to 9
    // for the fifth, and k also shifts each one's phase so they don't all start from zero
    // together.
    for (std::size_t k = 0; k < std::size(ring); ++k)
      v += std::sin(kTwoPi * ring[k] * t + static_cast<float>(k)) *
           std::exp(-t * (3.0f + static_cast<float>(k) * 1.5f)) * 0.18f;
    // Bits of glass and plastic settling.
    if (t > 0.08f && random.value01() < 0.0009f * std::exp(-t * 2.5f)) v += (random.value01() - 0.5f) * 1.2f;
    s[i] = v;
  }
  normalise(s, 0.95f);
  fadeEnds(s, 0.001f, 0.2f);
  return s;
}

// Both doors share the latch clicks; the seed, length, body sound and peak depend on `opening`.
std::vector<float> door(bool opening) {
  Random random(opening ? 5 : 6);
  auto s = buffer(opening ? 0.55 : 0.45);
  LowPass latch(3000.0f), thud(120.0f), creak(700.0f);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = timeOf(i);
    const float noise = random.value01() * 2.0f - 1.0f;
    float v = 0.0f;
    // The latch: two sharp clicks close together.
    for (float at : {0.0f, 0.035f})
      if (t >= at) v += latch(noise) * std::exp(-(t - at) * 180.0f) * 1.5f;
    if (opening) {
      // The hinge: a soft rising creak as the door swings.
      const float swing = std::max(0.0f, t - 0.06f);
      const float f = 260.0f + 180.0f * swing;
      // The min() factor is 0 until 0.06 s, so the creak waits until both clicks have begun, then
      // swells in over a twelfth of a second.
      v += creak(std::sin(kTwoPi * f * swing + 3.0f * std::sin(kTwoPi * 23.0f * swing)) * noise * 0.5f +
                 noise * 0.1f) *
           std::min(1.0f, swing * 12.0f) * std::exp(-swing * 5.0f) * 0.8f;
    } else {
      // The panel landing: a dull thump.
      v += (std::sin(kTwoPi * 78.0f * t) * 0.9f + thud(noise) * 4.0f) * std::exp(-t * 16.0f);
    }
    s[i] = v;
  }
  normalise(s, opening ? 0.6f : 0.8f);
  fadeEnds(s, 0.001f, 0.06f);
  return s;
}

std::vector<float> click() {
  Random random(9);
  auto s = buffer(0.07);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = timeOf(i);
    const float noise = random.value01() * 2.0f - 1.0f;
    // By the end of the buffer the decay has reached exp(-6.3), about 0.002, so the closing fade
    // has little left to remove.
    s[i] = (std::sin(kTwoPi * 1850.0f * t) * 0.8f + std::sin(kTwoPi * 3700.0f * t) * 0.2f + noise * 0.15f) *
           std::exp(-t * 90.0f);
  }
  normalise(s, 0.5f);
  fadeEnds(s, 0.0005f, 0.01f);
  return s;
}

// The parking sensor's short tone.
std::vector<float> beep() {
  auto s = buffer(0.06);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = std::sin(kTwoPi * 2200.0f * timeOf(i));
  normalise(s, 0.45f);
  fadeEnds(s, 0.003f, 0.01f);
  return s;
}

// The static is initialised once, even if several threads ask at the same time. std::less<> lets
// find() take a string_view without building a string.
const std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>>& library() {
  static const auto clips = [] {
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> m;
    const auto add = [&](const std::string& name, std::vector<float> samples) {
      m.emplace(name, std::make_shared<const AudioClip>(name, kRate, std::move(samples)));
    };
    add("engine", engineLoop());
    add("engineStart", engineStart());
    add("crash", crash());
    add("doorOpen", door(true));
    add("doorClose", door(false));
    add("click", click());
    add("beep", beep());
    return m;
  }();
  return clips;
}

}  // namespace

std::shared_ptr<const AudioClip> findClip(std::string_view name) {
  const auto& clips = library();
  const auto it = clips.find(name);
  if (it == clips.end()) {
    log::error("Audio: no clip named " + std::string(name));
    return nullptr;
  }
  return it->second;
}

// Names come in the map's sorted order, from "beep" to "engineStart".
std::vector<std::string> clipNames() {
  std::vector<std::string> names;
  for (const auto& [name, clip] : library()) names.push_back(name);
  return names;
}

}  // namespace platform
