#pragma once
// Animator controllers: the definition an Animator plays (parameters, states, transitions). Built once
// in code and shared by every animator that uses it (std::shared_ptr<const AnimatorController>); the
// animator keeps the per-object state (parameter values, current state, times).
//
//   auto c = std::make_shared<AnimatorController>("Door");
//   c->addBool("Open");
//   c->addState({.name = "Shut", .motion = Motion::single(shutClip)});
//   c->addState({.name = "Opening", .motion = Motion::single(openClip)});
//   c->addTransition("Shut", "Opening", {.conditions = {Condition::isTrue("Open")}, .duration = 0.2f});
//
// Mistakes in a definition (an unknown state or parameter, a condition of the wrong type, a broken clip)
// write one error line when they are added, and the faulty piece is left out.
//
// Rules the animator follows (see Animator.hpp for the frame step):
//  - the first state added is the default state, where playback begins;
//  - transitions from any state are checked before those of the current state, each list in the order
//    added; the first whose conditions all hold (and whose exit time has come, when it has one) fires;
//    a transition from any state never leads into the state it starts from;
//  - a transition's triggers are consumed when it fires; a trigger that no transition uses stays set;
//  - exit time is in normalized time (1 = the end of the state's first pass). For a looping state and an
//    exit time below 1, the transition may fire only in a frame that passes that point of a cycle; else
//    it may fire in any frame once the state's normalized time has reached the exit time;
//  - a transition cross-fades over `duration` seconds (0 switches at once) and cannot be interrupted.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/anim/AnimationClip.hpp"

namespace platform {

// One byte: an animator keeps it with each parameter's value, which its scripts write every frame.
enum class ParameterType : std::uint8_t { Float, Bool, Trigger };

struct ParameterDef {
  std::string name;
  ParameterType type = ParameterType::Float;
  float defaultFloat = 0.0f;
  bool defaultBool = false;
};

struct BlendChild {
  std::shared_ptr<const AnimationClip> clip;
  glm::vec2 position{0.0f};  // the child's place in parameter space (1D blends read x only)
};

// What a state plays: one clip, or a blend of clips weighted by one or two float parameters.
//  - 1D: children sorted by position.x; the parameter picks the two neighbours and mixes them linearly,
//    holding the first or last child outside their range.
//  - 2D (simple directional): a child at (0, 0) is the centre (standing); the others are directions.
//    The input's direction mixes the two directions around it by angle, and its length (relative to
//    theirs, up to 1) mixes that with the centre.
// Children play in step: they share one normalized time, advanced by the weighted mean of their lengths.
struct Motion {
  std::shared_ptr<const AnimationClip> clip;
  std::string blendX;
  std::string blendY;  // empty for a 1D blend
  std::vector<BlendChild> children;

  static Motion single(std::shared_ptr<const AnimationClip> clip);
  static Motion blend1D(std::string parameter, std::vector<BlendChild> children);
  static Motion blend2D(std::string parameterX, std::string parameterY, std::vector<BlendChild> children);
  bool isBlend() const { return !children.empty(); }
  bool empty() const { return !clip && children.empty(); }
};

struct Condition {
  enum class Kind { Greater, Less, If, IfNot, Trigger };
  Kind kind = Kind::If;
  std::string parameter;
  float threshold = 0.0f;

  static Condition greater(std::string parameter, float threshold);
  static Condition less(std::string parameter, float threshold);
  static Condition isTrue(std::string parameter);
  static Condition isFalse(std::string parameter);
  static Condition trigger(std::string parameter);
};

struct TransitionDef {
  std::vector<Condition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;  // normalized time of the source state
  float duration = 0.1f;  // seconds of cross-fade
};

struct StateDef {
  std::string name;
  Motion motion;
  float speed = 1.0f;  // playback rate
};

class AnimatorController {
 public:
  // Parameter names are resolved to indices in parameters() when a state or transition is added
  // (parameters are only ever appended, so an index stays right), sparing the animator a lookup by
  // name every frame.
  struct Transition {
    int target = -1;
    TransitionDef def;
    std::vector<int> conditionParameters;  // def.conditions[i] tests parameters()[conditionParameters[i]]
  };
  struct State {
    StateDef def;
    std::vector<Transition> transitions;
    bool timeless = true;      // no transition of its own has an exit time
    int blendXParameter = -1;  // a blend's parameters; -1 when the motion is no blend (or no 2D one)
    int blendYParameter = -1;
    // No clip of the motion moves the root or has events: playing it yields a pose and nothing else,
    // so the animator passes over the clips' root and event checks (a seated driver's states).
    bool still = true;
  };

  explicit AnimatorController(std::string name = "Controller");

  const std::string& name() const { return name_; }

  void addFloat(std::string name, float defaultValue = 0.0f);
  void addBool(std::string name, bool defaultValue = false);
  void addTrigger(std::string name);

  // Returns the state's index, or -1 (and an error line) for a duplicate or empty name.
  int addState(StateDef state);
  bool setDefaultState(std::string_view name);
  bool addTransition(std::string_view from, std::string_view to, TransitionDef transition);
  bool addAnyStateTransition(std::string_view to, TransitionDef transition);

  const std::vector<ParameterDef>& parameters() const { return parameters_; }
  int findParameter(std::string_view name) const;
  const std::vector<State>& states() const { return states_; }
  int findState(std::string_view name) const;
  int defaultState() const { return defaultState_; }
  const std::vector<Transition>& anyStateTransitions() const { return anyState_; }

  // Whether any transition's condition tests parameters()[i]. With no exit time on a state's
  // transitions (its own, and those from any state), whether one fires depends on the tested
  // parameters alone.
  bool testedByCondition(int i) const;
  bool anyStateTimeless() const { return anyStateTimeless_; }
  // Counts the additions to this controller; an animator that keeps what it learnt from the
  // definitions works it out again when the count moves.
  std::uint64_t revision() const { return revision_; }

 private:
  void addParameter(ParameterDef def);
  bool checkTransition(std::string_view from, std::string_view to, const TransitionDef& transition) const;
  // A checked transition with its target and parameters resolved.
  Transition resolved(std::string_view to, TransitionDef def) const;

  std::string name_;
  std::vector<ParameterDef> parameters_;
  std::vector<State> states_;
  std::vector<Transition> anyState_;
  int defaultState_ = -1;
  bool anyStateTimeless_ = true;
  std::uint64_t revision_ = 0;
};

}  // namespace platform
