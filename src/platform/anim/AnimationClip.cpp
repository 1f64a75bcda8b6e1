/*
 * Samples keyed curves, and works out how far the root moves and which events fall between two
 * playback times. Playback time runs on without wrapping: localTime() folds it into the clip,
 * while rootDelta() and eventsBetween() split a stretch at the cycle boundaries. problem() tests
 * what the others rely on, a positive length to divide by and keys in ascending time for the
 * binary searches.
 */
#include "platform/anim/AnimationClip.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scene/Transform.hpp"

namespace platform {

namespace {

// Bounds the work of one advance when a frame is far longer than a cycle.
constexpr long kMaxCyclesPerAdvance = 1000;

// For keys at 0, 1 and 2 and time 1 the result is 2, the end of the segment that starts at 1. The
// callers deal with times at or beyond both ends first, so for them the index and the one before
// it are valid.
template <class T>
std::size_t segmentAfter(const std::vector<Key<T>>& keys, float time) {
  // The first key later than `time` (keys are in ascending time).
  const auto it =
      std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key<T>& k) { return t < k.time; });
  return static_cast<std::size_t>(it - keys.begin());
}

// Yaw is blended as a plain number of degrees, so keys of 0 and 720 keep both full turns, which a
// quaternion would lose.
RootKey sampleRoot(const std::vector<RootKey>& keys, float time) {
  if (keys.empty()) return {};
  if (time <= keys.front().time) return keys.front();
  if (time >= keys.back().time) return keys.back();
  const auto it =
      std::upper_bound(keys.begin(), keys.end(), time, [](float t, const RootKey& k) { return t < k.time; });
  const RootKey& b = *it;
  const RootKey& a = *(it - 1);
  const float span = b.time - a.time;
  const float f = span > 0.0f ? (time - a.time) / span : 1.0f;
  return {time, glm::mix(a.position, b.position, f), a.yaw + (b.yaw - a.yaw) * f};
}

}  // namespace

glm::quat yawRotation(float degrees) {
  return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f));
}

// The second step is given in the frame the first one leaves, so the order matters. A first step
// of (0, 0, 1) with yaw 90 followed by (0, 0, 1) ends at (1, 0, 1), because the turn carries +Z to
// +X.
RootDelta compose(const RootDelta& first, const RootDelta& second) {
  return {first.position + yawRotation(first.yaw) * second.position, first.yaw + second.yaw};
}

// Times outside the keys hold the nearest end value, and no keys give zero. Where two inner keys
// share a time, the later one counts from that moment, which makes a jump.
glm::vec3 sampleKeys(const std::vector<Key<glm::vec3>>& keys, float time) {
  if (keys.empty()) return glm::vec3(0.0f);
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  const std::size_t i = segmentAfter(keys, time);
  const auto& a = keys[i - 1];
  const auto& b = keys[i];
  const float span = b.time - a.time;
  return span > 0.0f ? glm::mix(a.value, b.value, (time - a.time) / span) : b.value;
}

// No keys give the identity rotation. The blend is normalised so that rounding does not leave a
// quaternion of another length.
glm::quat sampleKeys(const std::vector<Key<glm::quat>>& keys, float time) {
  if (keys.empty()) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  const std::size_t i = segmentAfter(keys, time);
  const auto& a = keys[i - 1];
  const auto& b = keys[i];
  const float span = b.time - a.time;
  return span > 0.0f ? glm::normalize(glm::slerp(a.value, b.value, (time - a.time) / span)) : b.value;
}

// The angles become rotations before any blending, so the path between two keys is the shorter way
// round: neighbouring keys of 0 and 360 degrees about one axis give no turn. Larger turns need
// keys in between.
std::vector<Key<glm::quat>> eulerKeys(const std::vector<Key<glm::vec3>>& eulerDegrees) {
  std::vector<Key<glm::quat>> out;
  out.reserve(eulerDegrees.size());
  for (const auto& k : eulerDegrees) out.push_back({k.time, quatFromEuler(k.value)});
  return out;
}

// The first curve with the name wins. The pointer leads into curves, so it must not be kept across
// a change to them.
const PartCurve* AnimationClip::curve(std::string_view part) const {
  for (const auto& c : curves)
    if (c.part == part) return &c;
  return nullptr;
}

// With length 2, time 5 gives 1 in a looping clip and 2 in one that does not loop. A looping clip
// at exactly 4 gives 0, the start and not the end.
float AnimationClip::localTime(double playbackTime) const {
  if (playbackTime <= 0.0) return 0.0f;
  if (!loop) return static_cast<float>(std::min(playbackTime, static_cast<double>(length)));
  return static_cast<float>(std::fmod(playbackTime, static_cast<double>(length)));
}

// The result is relative to the root's position and facing at `from`, which is what lets compose()
// chain the stretches.
RootDelta AnimationClip::rootDelta(double from, double to) const {
  // A clip without root motion moves the root by exactly nothing, over any stretch and any loops.
  if (!(to > from) || !hasRootMotion()) return {};
  // One stretch within a single cycle, clip times a <= b.
  auto stretch = [&](float a, float b) {
    RootDelta d;
    if (!rootKeys.empty()) {
      const RootKey p0 = sampleRoot(rootKeys, a);
      const RootKey p1 = sampleRoot(rootKeys, b);
      // Undoes the facing at the start of the stretch: a root that faces 90 degrees and moves
      // along +X has moved along its own +Z.
      d.position = glm::inverse(yawRotation(p0.yaw)) * (p1.position - p0.position);
      d.yaw = p1.yaw - p0.yaw;
    }
    const float span = b - a;
    if (span > 0.0f && (rootVelocity != glm::vec3(0.0f) || rootTurnRate != 0.0f)) {
      // Midpoint rule: the walk's direction halfway through the turn of this stretch.
      const float turn = rootTurnRate * span;
      d = sum(d, {yawRotation(turn * 0.5f) * (rootVelocity * span), turn});
    }
    return d;
  };
  const double len = static_cast<double>(length);
  if (!loop) {
    // Only the part inside the clip counts: with length 1, 0.8 to 1.5 moves the root as 0.8 to 1
    // does, and a stretch wholly past the end gives nothing.
    const auto a = static_cast<float>(std::clamp(from, 0.0, len));
    const auto b = static_cast<float>(std::clamp(to, 0.0, len));
    return b > a ? stretch(a, b) : RootDelta{};
  }
  const auto firstCycle = static_cast<long>(std::floor(from / len));
  // Movement in cycles beyond the cap is dropped, not approximated.
  const long lastCycle = std::min(static_cast<long>(std::floor(to / len)), firstCycle + kMaxCyclesPerAdvance);
  RootDelta total;
  // With length 2, 1.5 to 4.5 splits into 1.5 to 2, 0 to 2 and 0 to 0.5, composed in that order so
  // each cycle starts from the facing the last one reached.
  for (long k = firstCycle; k <= lastCycle; ++k) {
    const double base = static_cast<double>(k) * len;
    const auto a = static_cast<float>(std::max(from - base, 0.0));
    const auto b = static_cast<float>(std::min(to - base, len));
    // When `to` falls exactly on a boundary, the last cycle is empty and is skipped here.
    if (b > a) total = compose(total, stretch(a, b));
  }
  return total;
}

// The range includes `from` and excludes `to`, so calls that follow on from each other report an
// event on the seam once. Matches are appended to out, which is not cleared, and point into
// events.
void AnimationClip::eventsBetween(double from, double to, std::vector<const AnimationEvent*>& out) const {
  if (!(to > from) || !hasEvents()) return;
  if (!loop) {
    for (const auto& e : events)
      if (from <= e.time && e.time < to) out.push_back(&e);
    return;
  }
  const double len = static_cast<double>(length);
  const auto firstCycle = static_cast<long>(std::floor(from / len));
  const long lastCycle = std::min(static_cast<long>(std::floor(to / len)), firstCycle + kMaxCyclesPerAdvance);
  for (long k = firstCycle; k <= lastCycle; ++k) {
    const double base = static_cast<double>(k) * len;
    for (const auto& e : events) {
      if (e.time >= length) continue;  // the same moment as the next cycle's start
      // With length 2, an event at 0.5 and the range 1.5 to 4.75, the event is added twice, for
      // the moments 2.5 and 4.5.
      const double t = base + e.time;
      if (from <= t && t < to) out.push_back(&e);
    }
  }
}

std::optional<std::string> AnimationClip::problem() const {
  // The negated comparison also catches a length that is not a number; infinity needs the second
  // test.
  if (!(length > 0.0f) || !std::isfinite(length)) return "clip " + name + " has no positive length";
  auto ascending = [](const auto& keys) {
    // Equal times pass, so a curve may hold two keys at one moment to make a jump.
    return std::is_sorted(keys.begin(), keys.end(),
                          [](const auto& a, const auto& b) { return a.time < b.time; });
  };
  if (!ascending(rootKeys)) return "clip " + name + " has root keys out of order";
  if (!ascending(events)) return "clip " + name + " has events out of order";
  for (const auto& c : curves)
    if (!ascending(c.position) || !ascending(c.rotation))
      return "clip " + name + " has keys of " + c.part + " out of order";
  return std::nullopt;
}

}  // namespace platform
