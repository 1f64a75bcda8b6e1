/*
 * Builds the definition an animator plays, checking each parameter, state and transition as it is
 * added and turning names into list indices. Additions depend on earlier ones: parameters must
 * exist before the blends and conditions that name them, and states before the transitions that
 * join them. Both kinds of transition go through checkTransition and then resolved, so a refused
 * one leaves the lists untouched. Lists only grow, which keeps stored indices valid, and each
 * successful addition moves the revision count.
 */
#include "platform/anim/AnimatorController.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.hpp"

namespace platform {

Motion Motion::single(std::shared_ptr<const AnimationClip> clip) {
  Motion m;
  m.clip = std::move(clip);
  return m;
}

Motion Motion::blend1D(std::string parameter, std::vector<BlendChild> children) {
  Motion m;
  m.blendX = std::move(parameter);
  // Puts the children in ascending x, so a list given at 2, 0, 1 is stored as 0, 1, 2. The sort is
  // stable: children at the same x keep the order they were given in.
  std::ranges::stable_sort(
      children, [](const BlendChild& a, const BlendChild& b) { return a.position.x < b.position.x; });
  m.children = std::move(children);
  return m;
}

// Unlike blend1D, keeps the children in the order given. A non-empty blendY is what marks the
// motion as 2D for addState.
Motion Motion::blend2D(std::string parameterX, std::string parameterY, std::vector<BlendChild> children) {
  Motion m;
  m.blendX = std::move(parameterX);
  m.blendY = std::move(parameterY);
  m.children = std::move(children);
  return m;
}

Condition Condition::greater(std::string parameter, float threshold) {
  return {Kind::Greater, std::move(parameter), threshold};
}
Condition Condition::less(std::string parameter, float threshold) {
  return {Kind::Less, std::move(parameter), threshold};
}
// checkTransition accepts this kind for Bool parameters only; a Trigger parameter has to be tested
// with trigger().
Condition Condition::isTrue(std::string parameter) {
  return {Kind::If, std::move(parameter), 0.0f};
}
Condition Condition::isFalse(std::string parameter) {
  return {Kind::IfNot, std::move(parameter), 0.0f};
}
Condition Condition::trigger(std::string parameter) {
  return {Kind::Trigger, std::move(parameter), 0.0f};
}

AnimatorController::AnimatorController(std::string name) : name_(std::move(name)) {}

void AnimatorController::addParameter(ParameterDef def) {
  // Names are unique across all parameter types, because findParameter compares the name alone: a
  // float and a bool cannot share one.
  if (def.name.empty() || findParameter(def.name) >= 0) {
    log::error("Animator controller " + name_ + ": parameter \"" + def.name +
               "\" is empty or already defined");
    return;
  }
  parameters_.push_back(std::move(def));
  ++revision_;
}

void AnimatorController::addFloat(std::string name, float defaultValue) {
  addParameter({std::move(name), ParameterType::Float, defaultValue, false});
}
void AnimatorController::addBool(std::string name, bool defaultValue) {
  addParameter({std::move(name), ParameterType::Bool, 0.0f, defaultValue});
}
void AnimatorController::addTrigger(std::string name) {
  addParameter({std::move(name), ParameterType::Trigger, 0.0f, false});
}

int AnimatorController::findParameter(std::string_view name) const {
  for (std::size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::findState(std::string_view name) const {
  for (std::size_t i = 0; i < states_.size(); ++i)
    if (states_[i].def.name == name) return static_cast<int>(i);
  return -1;
}

// A bad name refuses the state outright, while a bad motion or speed is repaired and the state is
// still added, so transitions can name it.
int AnimatorController::addState(StateDef state) {
  if (state.name.empty() || findState(state.name) >= 0) {
    log::error("Animator controller " + name_ + ": state \"" + state.name + "\" is empty or already defined");
    return -1;
  }
  // Emptying the motion also empties m, which refers to it, so the code below then treats the
  // state as one without a blend.
  auto refuse = [&](const std::string& why) {
    log::error("Animator controller " + name_ + ": state " + state.name + " plays nothing: " + why);
    state.motion = Motion{};
  };
  Motion& m = state.motion;
  if (m.clip) {
    if (auto p = m.clip->problem()) refuse(*p);
  } else if (m.isBlend()) {
    const bool twoD = !m.blendY.empty();
    auto isFloat = [&](const std::string& p) {
      const int i = findParameter(p);
      return i >= 0 && parameters_[static_cast<std::size_t>(i)].type == ParameterType::Float;
    };
    // Both parameters must already be defined as floats here, since their indices are looked up
    // once, below, and stored with the state.
    if (!isFloat(m.blendX) || (twoD && !isFloat(m.blendY))) {
      refuse("its blend parameters are not float parameters of the controller");
    } else {
      for (const auto& child : m.children) {
        if (!child.clip) {
          refuse("a blend child has no clip");
          // Leaving the loop at once is required: refuse has just replaced the children being
          // iterated over.
          break;
        }
        if (auto p = child.clip->problem()) {
          refuse(*p);
          break;
        }
      }
    }
  }
  // Written as a negated comparison so that NaN fails it too; infinity is caught by isfinite. A
  // speed of 0 is accepted.
  if (!(state.speed >= 0.0f) || !std::isfinite(state.speed)) {
    log::error("Animator controller " + name_ + ": state " + state.name + " has a bad speed; 1 is used");
    state.speed = 1.0f;
  }
  State added;
  if (m.isBlend()) {
    added.blendXParameter = findParameter(m.blendX);
    if (!m.blendY.empty()) added.blendYParameter = findParameter(m.blendY);
  }
  auto moves = [](const std::shared_ptr<const AnimationClip>& clip) {
    return clip && (clip->hasRootMotion() || clip->hasEvents());
  };
  // One clip with root motion or events is enough to clear the flag. A state with an empty motion,
  // including a refused one, counts as still.
  added.still = !moves(m.clip) && std::none_of(m.children.begin(), m.children.end(),
                                               [&](const BlendChild& c) { return moves(c.clip); });
  // The move comes last because m refers into state, and the blend indices and the still flag are
  // read through it.
  added.def = std::move(state);
  states_.push_back(std::move(added));
  // Holds only for the first state added, which gets index 0; later additions leave the default
  // alone.
  if (defaultState_ < 0) defaultState_ = static_cast<int>(states_.size()) - 1;
  ++revision_;
  return static_cast<int>(states_.size()) - 1;
}

bool AnimatorController::setDefaultState(std::string_view name) {
  const int i = findState(name);
  if (i < 0) {
    log::error("Animator controller " + name_ + ": no state " + std::string(name) + " to start in");
    return false;
  }
  defaultState_ = i;
  return true;
}

bool AnimatorController::checkTransition(std::string_view from, std::string_view to,
                                         const TransitionDef& t) const {
  // An empty `from` stands for any state.
  const std::string label = "Animator controller " + name_ + ": transition " +
                            (from.empty() ? std::string("from any state") : std::string(from)) + " -> " +
                            std::string(to);
  if (findState(to) < 0 || (!from.empty() && findState(from) < 0)) {
    log::error(label + " names an unknown state");
    return false;
  }
  // The exit time is checked even when hasExitTime is false, so an unused but negative or
  // non-finite value still refuses the transition.
  if (!(t.duration >= 0.0f) || !std::isfinite(t.duration) || !std::isfinite(t.exitTime) ||
      t.exitTime < 0.0f) {
    log::error(label + " has a bad duration or exit time");
    return false;
  }
  // An empty condition list passes.
  for (const auto& c : t.conditions) {
    const int i = findParameter(c.parameter);
    if (i < 0) {
      log::error(label + " tests the unknown parameter " + c.parameter);
      return false;
    }
    const ParameterType type = parameters_[static_cast<std::size_t>(i)].type;
    // Greater and Less need a Float, Trigger needs a Trigger, and the remaining kinds, If and
    // IfNot, need a Bool.
    const bool fits = (c.kind == Condition::Kind::Greater || c.kind == Condition::Kind::Less)
                          ? type == ParameterType::Float
                      : c.kind == Condition::Kind::Trigger ? type == ParameterType::Trigger
                                                           : type == ParameterType::Bool;
    if (!fits) {
      log::error(label + " tests " + c.parameter + " as a parameter of another type");
      return false;
    }
  }
  return true;
}

bool AnimatorController::addTransition(std::string_view from, std::string_view to, TransitionDef transition) {
  // Refused here because checkTransition would read an empty name as any state and let it through,
  // leaving no source state to index below.
  if (from.empty()) {
    log::error("Animator controller " + name_ + ": a transition needs the state it leaves");
    return false;
  }
  if (!checkTransition(from, to, transition)) return false;
  State& state = states_[static_cast<std::size_t>(findState(from))];
  // Once one transition with an exit time is added, the flag stays false whatever follows. It must
  // be updated before the transition is moved from on the next line.
  state.timeless = state.timeless && !transition.hasExitTime;
  state.transitions.push_back(resolved(to, std::move(transition)));
  ++revision_;
  return true;
}

bool AnimatorController::addAnyStateTransition(std::string_view to, TransitionDef transition) {
  if (!checkTransition("", to, transition)) return false;
  anyStateTimeless_ = anyStateTimeless_ && !transition.hasExitTime;
  anyState_.push_back(resolved(to, std::move(transition)));
  ++revision_;
  return true;
}

// Searches the resolved indices of the any-state transitions first, then those of each state,
// stopping at the first match. An index that no condition uses, or one out of range, gives false.
bool AnimatorController::testedByCondition(int i) const {
  auto tests = [i](const Transition& t) {
    return std::ranges::find(t.conditionParameters, i) != t.conditionParameters.end();
  };
  if (std::ranges::any_of(anyState_, tests)) return true;
  for (const auto& state : states_)
    if (std::ranges::any_of(state.transitions, tests)) return true;
  return false;
}

// Expects a definition that checkTransition has passed; otherwise a failed lookup would be stored
// as -1.
AnimatorController::Transition AnimatorController::resolved(std::string_view to, TransitionDef def) const {
  Transition t;
  t.target = findState(to);
  // Keeps one index per condition in the same order, repeats included: conditions on parameters 2,
  // 0 and 2 give {2, 0, 2}. This has to run before def is moved away.
  for (const auto& c : def.conditions) t.conditionParameters.push_back(findParameter(c.parameter));
  t.def = std::move(def);
  return t;
}

}  // namespace platform
