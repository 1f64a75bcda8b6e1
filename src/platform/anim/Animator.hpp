#pragma once
// The animator: plays an AnimatorController on its object (one layer, layer 0), poses the object's parts
// from the clips, fires animation events and produces root motion. Advanced by the AnimationSystem in
// frame step 6 (see World.hpp), while the animator is enabled and its object active; the world must
// have an AnimationSystem when the animator is added (otherwise an error line, and it never plays).
//
// One frame of an animator (evaluate(dt)):
//  1. playback advances by dt x the state's speed x the animator's speed: during a cross-fade both states
//     advance and the fade moves on; otherwise the current state advances and then its transitions are
//     checked (rules in AnimatorController.hpp); a transition that fires begins its cross-fade (or, with
//     duration 0, switches at once to the target's start);
//  2. the parts are posed from the playing clips; bound parts that no playing clip animates return to
//     their rest pose;
//  3. the root motion of the frame is computed: deltaPosition() in world space (the clip's change in the
//     object's frame at the start of the frame), deltaRotation() (a turn about the object's up axis, to
//     be applied as rotation * deltaRotation), velocity() = deltaPosition / dt (zero when dt is 0);
//  4. animation events passed in step 1 call their operation, in order, on every active, enabled script
//     of the animator's object whose OperationTable has it (an operation no script has writes one error
//     line per name);
//  5. the scripts of the object get onAnimatorMove. If one of them is a RootMotionReceiver it takes the
//     root motion and the engine applies none; otherwise, with applyRootMotion on (the default), the
//     engine moves the object by the deltas (a move of exactly nothing leaves its pose untouched).
//
// Parameters are looked up by name (or by index, for scripts that set them every frame); an unknown name
// or a parameter of another type writes one error line per name and reads as 0 / false. Main thread only.
//
// Culling (when the parts are posed, step 2):
//   AlwaysAnimate (the default): evaluate writes the pose at once, as above.
//   PoseWhenDrawn: states, transitions, events and root motion advance every frame as above, but the
//     pose is only kept (the mix of the frame's layers, a pure function of them and the rest poses) and
//     written when something is about to look at it: World::prepareDraw (the windowed renderer, just
//     before it draws the 3D view; a state dump, before it describes the scene), and writePose() on
//     request. A frame in which nothing is drawn (headless) writes none, so between evaluate and the
//     next draw the parts hold the last pose written. Scripts that read or write the parts' transforms
//     (the animated object's own, when a clip poses it), or colliders on the parts, need AlwaysAnimate.
//     A new controller, or switching back to AlwaysAnimate, writes the pending pose first, so no pose
//     is lost.
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/anim/AnimatorController.hpp"
#include "platform/anim/PoseBinder.hpp"
#include "platform/scene/Component.hpp"

namespace platform {

// Marks a script that takes its object's root motion in onAnimatorMove (reading the animator's deltas);
// the animator then leaves the object where it is.
class RootMotionReceiver {
 public:
  virtual ~RootMotionReceiver() = default;
};

class Animator : public Behaviour {
 public:
  Animator() = default;
  explicit Animator(std::shared_ptr<const AnimatorController> controller);

  // Replaces the controller: parameters take their defaults, playback starts in the default state.
  void setController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* controller() const { return controller_.get(); }

  // ---- parameters
  void setFloat(std::string_view name, float value);
  // Moves the parameter toward `value` as a critically damped spring that would take about `dampTime`
  // seconds to get there, advanced by `deltaTime` seconds (the caller's frame time). A damp time of 0
  // sets the value at once; a delta time of 0 changes nothing.
  void setFloat(std::string_view name, float value, float dampTime, float deltaTime);
  float getFloat(std::string_view name) const;
  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  // A trigger stays set until a transition that tests it fires, or until reset.
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  bool isTriggerSet(std::string_view name) const;
  bool hasParameter(std::string_view name) const;

  // ---- parameters by index, for scripts that set the same ones every frame and would rather not look
  // their names up each time. parameterIndex gives a name's place in the controller's list (-1 for an
  // unknown name); an index holds while controllerSerial() is unchanged, a number no other controller of
  // this or any animator ever has. The calls act as those by name do; an index out of range or of another
  // type writes one error line and changes nothing.
  int parameterIndex(std::string_view name) const {
    return controller_ ? controller_->findParameter(name) : -1;
  }
  std::uint64_t controllerSerial() const { return controllerSerial_; }
  void setFloatAt(int index, float value, float dampTime, float deltaTime);
  void setBoolAt(int index, bool value);

  // ---- state of layer 0. During a cross-fade the current state is still the one being left.
  const std::string& currentStateName() const;
  bool isInState(std::string_view name) const { return currentStateName() == name; }
  // Time in the current state in units of its length (1.5 = halfway through the second pass).
  float currentNormalizedTime() const { return static_cast<float>(current_.time); }
  bool isInTransition() const { return next_.has_value(); }
  // The state being faded into, or "" when not in a transition.
  const std::string& nextStateName() const;
  // Jumps to a state at once (no cross-fade); an unknown name writes an error line and changes nothing.
  void play(std::string_view state, float normalizedTime = 0.0f);

  // ---- root motion of the last evaluation
  glm::vec3 deltaPosition() const { return deltaPosition_; }
  glm::quat deltaRotation() const { return deltaRotation_; }
  glm::vec3 velocity() const { return velocity_; }
  // Whether that root motion is anything but exactly nothing (a move or a turn): one flag for the
  // receivers that have nothing to do otherwise.
  bool rootMoves() const { return rootMoves_; }
  bool applyRootMotion() const { return applyRootMotion_; }
  void setApplyRootMotion(bool apply) { applyRootMotion_ = apply; }

  float speed() const { return speed_; }
  void setSpeed(float speed);

  // ---- culling (see the top of this file)
  enum class Culling { AlwaysAnimate, PoseWhenDrawn };
  Culling culling() const { return culling_; }
  void setCulling(Culling culling);
  // True when an evaluation's pose has not been written yet (PoseWhenDrawn only).
  bool posePending() const { return posePending_; }
  // Writes the pending pose, if any; O(parts x layers) when there is one, nothing otherwise.
  void writePose();

  // One frame; called by the AnimationSystem (tests may call it directly).
  void evaluate(float dt);

  // {"controller", "state", "normalizedTime", "next", "parameters": {name: value}}
  void describe(nlohmann::json& out) const override;

 protected:
  void onAttached() override;
  void onDetached() override;

 private:
  struct Playback {
    int state = -1;
    double time = 0.0;  // normalized, counting every pass
  };
  // A parameter's value with its type (copied from the controller's definition).
  struct ParameterValue {
    float value = 0.0f;
    float velocity = 0.0f;  // of the damping spring
    bool flag = false;
    ParameterType type = ParameterType::Float;
    bool tested = false;  // some transition's condition reads it (as of conditionsRevision_)
  };
  struct Weighted {
    const AnimationClip* clip = nullptr;
    float weight = 0.0f;
  };
  // A clip's share of the frame's pose, at its playback time (seconds, counting every pass); the time
  // within the clip is worked out only when the pose is written.
  struct PlayedLayer {
    const AnimationClip* clip = nullptr;
    double playbackTime = 0.0;
    float weight = 0.0f;
  };
  struct FrameWork {
    RootDelta root;
    std::vector<const AnimationEvent*> events;
    std::vector<PlayedLayer> layers;
    std::vector<Weighted> weights;
  };

  ParameterValue* parameter(std::string_view name, ParameterType type, const char* use);
  // The parameter at index i (in range), or nullptr and an error line when it is not of the type.
  const ParameterValue* typedParameter(int i, ParameterType type, const char* use) const;
  ParameterValue* parameterAt(int index, ParameterType type, const char* use);
  std::string ownerLabel() const;
  // The error lines of the parameter calls.
  void warnWrongType(const std::string& name, const char* use) const;
  void warnNoIndex(int index) const;
  void warnNotANumberAt(int index) const;
  // The spring's step (see setFloat).
  void setDamped(ParameterValue& p, float value, float dampTime, float deltaTime);
  // Every write of a parameter goes through these: a change to a tested one moves conditionsVersion_.
  void writeValue(ParameterValue& p, float value) {
    if (p.tested && !sameBits(p.value, value)) ++conditionsVersion_;
    p.value = value;
  }
  void writeFlag(ParameterValue& p, bool flag) {
    if (p.tested && p.flag != flag) ++conditionsVersion_;
    p.flag = flag;
  }
  // The transition of the current state that fires this frame, if any; skips the check when the
  // state's transitions have no exit time and no tested parameter changed since it last found none.
  const AnimatorController::Transition* firingTransition(double before, double after);
  const ParameterValue* parameter(std::string_view name, ParameterType type, const char* use) const;
  void motionWeights(const AnimatorController::State& state, std::vector<Weighted>& out) const;
  // motionWeights' simple directional 2D blend at `input` (out is empty), apart from the 1D blend that
  // the seated driver runs every frame.
  static void directionalWeights(const std::vector<BlendChild>& children, glm::vec2 input,
                                 std::vector<Weighted>& out);
  bool stateLoops(int state) const;
  void step(Playback& playback, float dt, float stateWeight, FrameWork& work);
  const AnimatorController::Transition* transitionToTake(double before, double after) const;
  bool conditionsHold(const AnimatorController::Transition& transition) const;
  void consumeTriggers(const AnimatorController::Transition& transition);
  // Whether an active, enabled script of the object is a RootMotionReceiver (step 5).
  bool rootMotionTaken();
  void fireEvents(const std::vector<const AnimationEvent*>& events);
  // evaluate's rarer steps: binding every clip's parts (the first frame of a controller), taking a
  // transition that fires, the root deltas of a frame with root motion, the frame's events, and the
  // root motion applied to the object.
  void bindParts();
  void take(const AnimatorController::Transition& transition);
  void rootDeltas(const Transform& self, float dt);
  void fireFrameEvents();
  void applyRoot(Transform& self);
  // Poses the parts from `layers` (step 2).
  void writeLayers(const std::vector<PlayedLayer>& layers);
  void warnOnce(const std::string& what) const;

  std::shared_ptr<const AnimatorController> controller_;
  std::uint64_t controllerSerial_ = 0;
  std::vector<ParameterValue> parameters_;
  Playback current_;
  std::optional<Playback> next_;
  float fadeElapsed_ = 0.0f;
  float fadeDuration_ = 0.0f;
  // What firingTransition knows: the controller's revision its tested flags are from, the number of
  // changes to tested parameters, and the state and that number when no transition was found.
  std::uint64_t conditionsRevision_ = 0;
  std::uint64_t conditionsVersion_ = 0;
  int quietState_ = -1;
  std::uint64_t quietVersion_ = 0;
  bool partsBound_ = false;  // every clip's parts were bound (on the first frame of a controller)
  bool posePending_ = false;
  bool rootMoves_ = false;
  bool applyRootMotion_ = true;
  Culling culling_ = Culling::AlwaysAnimate;
  float speed_ = 1.0f;
  glm::vec3 deltaPosition_{0.0f};
  glm::quat deltaRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 velocity_{0.0f};
  FrameWork work_;
  // The layers of the last evaluation whose pose is still to be written (PoseWhenDrawn); their clips
  // belong to controller_, which a new controller writes before it lets go of.
  std::vector<PlayedLayer> pendingLayers_;
  PoseBinder binder_;
  std::vector<PoseBinder::Layer> binderLayers_;  // writeLayers' scratch
  // The object's components at the last look for receivers (their owners), and the scripts among them
  // that are receivers: a list that rarely changes, so the scan's dynamic_casts are made only when it
  // does, and each frame asks only the receivers whether they are active.
  std::vector<std::weak_ptr<Component>> receiverScan_;
  std::vector<const Behaviour*> receivers_;
  mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace platform
