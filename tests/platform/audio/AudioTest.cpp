#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/audio/Mixer.hpp"
#include "platform/core/Log.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/World.hpp"

using namespace platform;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct SilentWorld {
  World world;
  AudioSystem* audio = nullptr;
  SilentWorld() {
    auto system = std::make_unique<AudioSystem>(AudioOptions{true});
    audio = system.get();
    world.addSystem(std::move(system));
  }
  AudioSource& source(const char* name, const char* clip) {
    return world.createObject(name).addComponent<AudioSource>(findClip(clip));
  }
  // Runs frames until `seconds` of game time have passed.
  void run(double seconds) {
    for (int i = 0; i < static_cast<int>(std::round(seconds / kFrame)); ++i) world.frame(kFrame);
  }
};

std::shared_ptr<const AudioClip> constantClip(float value, int frames, int rate = 1000) {
  return std::make_shared<const AudioClip>("constant", rate,
                                           std::vector<float>(static_cast<std::size_t>(frames), value));
}

}  // namespace

TEST(AudioClips, TheGameClipsExistByName) {
  for (const char* name : {"engine", "engineStart", "crash", "doorOpen", "doorClose", "click"}) {
    auto clip = findClip(name);
    ASSERT_NE(clip, nullptr) << name;
    EXPECT_GT(clip->length(), 0.03) << name;
    float peak = 0.0f;
    for (float s : clip->samples()) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.2f) << name << " is audible";
    EXPECT_LE(peak, 1.0f) << name << " does not clip";
  }
  log::Capture cap;
  EXPECT_EQ(findClip("horn"), nullptr);
  EXPECT_EQ(cap.count("Audio: no clip named horn"), 1);

  // The engine loop joins without a click: the step from its last sample to its first is no bigger
  // than the steps inside it.
  const auto& s = findClip("engine")->samples();
  float largestStep = 0.0f;
  for (std::size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
  EXPECT_LE(std::abs(s.front() - s.back()), largestStep);
}

TEST(AudioSource, WithoutADeviceASourceKeepsItsStateInGameTime) {
  SilentWorld w;
  AudioSource& crash = w.source("CrashSound", "crash");
  const double length = crash.clip()->length();
  EXPECT_FALSE(crash.isPlaying());
  crash.play();
  EXPECT_TRUE(crash.isPlaying()) << "at once";
  w.run(length - 0.1);
  EXPECT_TRUE(crash.isPlaying());
  EXPECT_NEAR(crash.time(), length - 0.1 - kFrame, 0.02) << "counted from the frame after play()";
  w.run(0.2);
  EXPECT_FALSE(crash.isPlaying()) << "a non-looping clip ends after its length";
  EXPECT_EQ(crash.time(), 0.0);

  // Play again from the start, then stop.
  crash.play();
  w.run(0.3);
  crash.play();
  EXPECT_EQ(crash.time(), 0.0);
  crash.stop();
  EXPECT_FALSE(crash.isPlaying());

  // Twice the pitch, half the time; a loop never ends.
  AudioSource& fast = w.source("Fast", "doorClose");
  fast.pitch = 2.0f;
  AudioSource& engine = w.source("Engine", "engine");
  engine.loop = true;
  fast.play();
  engine.play();
  w.run(fast.clip()->length() / 2.0 + 0.05);
  EXPECT_FALSE(fast.isPlaying());
  w.run(3.0);
  EXPECT_TRUE(engine.isPlaying());
  EXPECT_LT(engine.time(), engine.clip()->length());

  // Deactivating the object stops its sound.
  engine.gameObject().setActive(false);
  EXPECT_FALSE(engine.isPlaying());
}

// Without a device an idle source is left alone frame after frame; whatever wakes it later (a play, an
// activation with play-on-awake, a new one among idle ones) is picked up in that frame, as the first time.
TEST(AudioSource, WithoutADeviceSourcesLeftIdleStillAnswerLaterPlays) {
  SilentWorld w;
  AudioSource& door = w.source("Door", "doorClose");
  AudioSource& engine = w.source("EngineSound", "engine");
  engine.loop = true;
  engine.playOnAwake = true;
  AudioSource& crash = w.source("CrashSound", "crash");
  w.run(0.5);
  ASSERT_TRUE(engine.isPlaying());
  EXPECT_FALSE(door.isPlaying());

  const double length = door.clip()->length();
  door.play();
  w.run(length / 2);
  EXPECT_TRUE(door.isPlaying());
  EXPECT_NEAR(door.time(), length / 2 - kFrame, 0.02) << "counted from the frame after play()";
  w.run(length / 2 + 0.1);
  EXPECT_FALSE(door.isPlaying());
  w.run(0.5);
  door.play();  // again after a spell of idle frames
  w.world.frame(kFrame);
  w.world.frame(kFrame);
  EXPECT_TRUE(door.isPlaying());
  EXPECT_NEAR(door.time(), kFrame, 1e-6);

  // Switched off and on again: play-on-awake starts it once more at the end of that frame.
  engine.gameObject().setActive(false);
  w.run(0.2);
  EXPECT_FALSE(engine.isPlaying());
  engine.gameObject().setActive(true);
  w.world.frame(kFrame);
  EXPECT_TRUE(engine.isPlaying());

  // A source added among idle ones gets its awake check; one destroyed while it plays just goes.
  AudioSource& late = w.source("Late", "click");
  late.playOnAwake = true;
  crash.play();
  w.world.frame(kFrame);
  EXPECT_TRUE(late.isPlaying());
  w.world.destroy(crash.gameObject());
  w.run(0.2);
  EXPECT_TRUE(engine.isPlaying());
}

TEST(AudioSource, PlayOnAwakeListenerVolumeAndDump) {
  SilentWorld w;
  AudioSource& idle = w.source("EngineSound", "engine");
  idle.loop = true;
  idle.playOnAwake = true;
  w.world.frame(kFrame);
  EXPECT_TRUE(idle.isPlaying()) << "started at the end of its first frame";

  AudioListener::setVolume(0.0f);
  EXPECT_EQ(AudioListener::volume(), 0.0f);
  AudioListener::setVolume(7.0f);
  EXPECT_EQ(AudioListener::volume(), 1.0f);
  log::Capture cap;
  AudioListener::setVolume(std::nanf(""));
  EXPECT_EQ(cap.countErrors(), 1);
  EXPECT_EQ(AudioListener::volume(), 1.0f);

  nlohmann::json source, system;
  idle.describe(source);
  w.audio->describe(system);
  EXPECT_EQ(source["clip"], "engine");
  EXPECT_EQ(source["playing"], true);
  EXPECT_EQ(source["loop"], true);
  EXPECT_EQ(system["device"], false);
  EXPECT_EQ(system["listenerVolume"], 1.0);
}

TEST(Mixer, VolumesPitchLoopsAndEnds) {
  std::vector<float> out(2 * 100, 0.0f);
  Voice quiet;
  quiet.clip = constantClip(0.5f, 1000);
  quiet.volume = 0.5f;
  quiet.playing = true;
  mixVoices(std::span<Voice>(&quiet, 1), 0.5f, out, 1000);
  EXPECT_FLOAT_EQ(out[0], 0.125f) << "clip x volume x listener";
  EXPECT_FLOAT_EQ(out[199], 0.125f);
  EXPECT_DOUBLE_EQ(quiet.cursor, 100.0);

  // Twice the pitch reads twice as far; a short clip ends part-way and leaves silence after it.
  Voice shortVoice;
  shortVoice.clip = constantClip(0.25f, 60);
  shortVoice.pitch = 2.0f;
  shortVoice.playing = true;
  std::fill(out.begin(), out.end(), 0.0f);
  mixVoices(std::span<Voice>(&shortVoice, 1), 1.0f, out, 1000);
  EXPECT_FLOAT_EQ(out[2 * 29], 0.25f);
  EXPECT_FLOAT_EQ(out[2 * 30], 0.0f);
  EXPECT_FALSE(shortVoice.playing);

  // A loop wraps; several loud voices are held below full scale.
  std::vector<Voice> loud(4);
  for (Voice& v : loud) {
    v.clip = constantClip(0.9f, 30);
    v.loop = true;
    v.playing = true;
  }
  std::fill(out.begin(), out.end(), 0.0f);
  mixVoices(loud, 1.0f, out, 1000);
  for (const Voice& v : loud) {
    EXPECT_TRUE(v.playing);
    EXPECT_NEAR(v.cursor, 100.0 - 3 * 30, 1e-9);
  }
  for (float s : out) {
    EXPECT_LE(s, 1.0f);
    EXPECT_GT(s, 0.9f);
  }

  // Without a device: the same clock, no sound.
  Voice silent;
  silent.clip = constantClip(1.0f, 1000);
  silent.playing = true;
  advanceVoice(silent, 0.5);
  EXPECT_DOUBLE_EQ(silent.cursor, 500.0);
  advanceVoice(silent, 0.6);
  EXPECT_FALSE(silent.playing);
}

TEST(AudioKinds, LayoutsCarryAudioSources) {
  World world;
  registerAudioKinds(world);
  log::Capture cap;
  const nlohmann::json layout = R"({"name": "Lot", "children": [
      {"name": "CrashSound", "components": [{"kind": "AudioSource", "clip": "crash", "volume": 0.8}]},
      {"name": "Bad", "components": [{"kind": "AudioSource", "clip": "horn"}]},
      {"name": "Loud", "components": [{"kind": "AudioSource", "clip": "click", "volume": 4}]}]})"_json;
  ASSERT_NE(Resources::instantiateNode(world, layout, nullptr, "test"), nullptr);
  auto* crash = world.find("CrashSound")->getComponent<AudioSource>();
  ASSERT_NE(crash, nullptr);
  EXPECT_EQ(crash->clip()->name(), "crash");
  EXPECT_FLOAT_EQ(crash->volume, 0.8f);
  EXPECT_FALSE(crash->playOnAwake);
  EXPECT_EQ(world.find("Bad")->getComponent<AudioSource>(), nullptr);
  EXPECT_EQ(world.find("Loud")->getComponent<AudioSource>(), nullptr);
  EXPECT_TRUE(cap.contains("volume"));
  EXPECT_EQ(cap.countErrors(), 2) << "one line for each refused component";
}

TEST(AudioSystem, WithADeviceTheMixerPlaysSourcesToTheirEnd) {
  // SDL's dummy output consumes sound at the pace of a real card, on SDL's audio thread.
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  World world;
  auto system = std::make_unique<AudioSystem>(AudioOptions{false});
  AudioSystem* audio = system.get();
  world.addSystem(std::move(system));
  audio->waitUntilOpened();
  if (!audio->hasDevice()) GTEST_SKIP() << "SDL has no dummy audio output here";

  auto& click = world.createObject("Click").addComponent<AudioSource>(findClip("click"));
  auto& engine = world.createObject("Engine").addComponent<AudioSource>(findClip("engine"));
  engine.loop = true;
  click.play();
  engine.play();
  world.frame(kFrame);
  EXPECT_TRUE(click.isPlaying());
  nlohmann::json state;
  audio->describe(state);
  EXPECT_EQ(state["device"], true);
  EXPECT_EQ(state["voices"], 2);

  // The click (0.07 s) ends in the mixer; the engine loop goes on and its position moves.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (click.isPlaying() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    world.frame(kFrame);
  }
  EXPECT_FALSE(click.isPlaying());
  EXPECT_TRUE(engine.isPlaying());
  EXPECT_GT(engine.time(), 0.0);
  engine.stop();
  world.frame(kFrame);
  EXPECT_FALSE(engine.isPlaying());
  audio->describe(state);
  EXPECT_EQ(state["voices"], 0);
}
