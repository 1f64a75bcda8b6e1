#pragma once
// Animation clips: keyframed poses of an object's parts, the root's motion and timed events.
//
// A clip is an immutable definition, built once and shared by every animator and clip player that plays
// it (std::shared_ptr<const AnimationClip>). Times are seconds from the clip's start, angles degrees,
// distances scene units. Keys of a curve are in ascending time; between keys values are interpolated
// linearly (rotations by spherical interpolation); before the first key a curve holds its first value,
// after the last key its last one.
//
// Root motion. A clip moves the root of the animated model in two ways, which add up:
//   - a constant `rootVelocity` (in the root's own frame: +z forward) and `rootTurnRate` (degrees per
//     second about the up axis, positive turns +z toward +x), as a walk cycle does;
//   - `rootKeys`: the root's pose relative to where it stood when the clip began (position in that
//     starting frame, yaw about up), as a one-off move into a car seat does.
// The animator turns either into per-frame changes of the root (RootDelta), expressed in the frame of
// the root at the start of the frame, and hands them to scripts or applies them (see Animator.hpp).
//
// Events fire when playback passes their time: an event at t fires in the frame whose advance covers
// [t_before, t_after) with t_before <= t < t_after; looping clips fire their events once per cycle.
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

template <class T>
struct Key {
  float time = 0.0f;
  T value{};
};

// The keys of one part: the object found by exact name among the descendants of the animated object
// ("" names the animated object itself). Values are local to the part's parent; an empty list leaves
// that property to other clips (or the part's rest pose).
struct PartCurve {
  std::string part;
  std::vector<Key<glm::vec3>> position;
  std::vector<Key<glm::quat>> rotation;
};

// The root's pose relative to the clip's start.
struct RootKey {
  float time = 0.0f;
  glm::vec3 position{0.0f};  // in the frame the root had when the clip began
  float yaw = 0.0f;          // degrees about up
};

// A change of the root's pose, in the frame of the root before the change.
struct RootDelta {
  glm::vec3 position{0.0f};
  float yaw = 0.0f;  // degrees about up
};
// `first`, then `second` (whose position is in the frame left by `first`).
RootDelta compose(const RootDelta& first, const RootDelta& second);
inline RootDelta scaled(const RootDelta& delta, float weight) {
  return {delta.position * weight, delta.yaw * weight};
}
inline RootDelta sum(const RootDelta& a, const RootDelta& b) {
  return {a.position + b.position, a.yaw + b.yaw};
}
// A turn of `degrees` about the up axis.
glm::quat yawRotation(float degrees);

struct AnimationEvent {
  float time = 0.0f;
  std::string operation;  // the name of a call in a script's OperationTable
};

struct AnimationClip {
  std::string name;
  float length = 1.0f;  // seconds, > 0
  bool loop = false;
  glm::vec3 rootVelocity{0.0f};
  float rootTurnRate = 0.0f;
  std::vector<RootKey> rootKeys;
  std::vector<PartCurve> curves;
  std::vector<AnimationEvent> events;

  // The curve of a part, or nullptr.
  const PartCurve* curve(std::string_view part) const;
  // Playback time (seconds since the clip started, counting every loop) to a time within the clip:
  // wrapped for looping clips, clamped to [0, length] otherwise.
  float localTime(double playbackTime) const;
  // Whether the clip moves the root at all, and whether it has events: a cheap test that lets a caller
  // pass over rootDelta (exactly no change without root motion) and eventsBetween (none).
  bool hasRootMotion() const {
    return !rootKeys.empty() || rootTurnRate != 0.0f || rootVelocity != glm::vec3(0.0f);
  }
  bool hasEvents() const { return !events.empty(); }
  // The root's change between two playback times (from <= to), loops included.
  RootDelta rootDelta(double from, double to) const;
  // Appends the events in [from, to) of playback time, in order.
  void eventsBetween(double from, double to, std::vector<const AnimationEvent*>& out) const;
  // What makes the clip unusable (length not positive or not finite, keys out of order), or nullopt.
  std::optional<std::string> problem() const;
};

glm::vec3 sampleKeys(const std::vector<Key<glm::vec3>>& keys, float time);
glm::quat sampleKeys(const std::vector<Key<glm::quat>>& keys, float time);

// Convenience for building clips: rotation keys from Euler angles in degrees (pitch x, yaw y, roll z,
// the engine's convention, see Transform.hpp).
std::vector<Key<glm::quat>> eulerKeys(const std::vector<Key<glm::vec3>>& eulerDegrees);

// A local pose (position and rotation relative to the parent).
struct LocalPose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace platform
