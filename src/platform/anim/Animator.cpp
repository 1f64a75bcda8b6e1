#include "platform/anim/Animator.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <nlohmann/json.hpp>

#include "platform/anim/AnimationEvents.hpp"
#include "platform/anim/AnimationSystem.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/SameBits.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"

namespace platform {

namespace {

// A critically damped spring toward `target` (the classic smooth-damp step), never overshooting it.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  if ((target - current > 0.0f) == (out > target)) {
    out = target;
    velocity = 0.0f;
  }
  return out;
}

// An angle in radians brought into (-pi, pi].
float wrapAngle(float a) {
  constexpr float pi = std::numbers::pi_v<float>;
  while (a > pi) a -= 2.0f * pi;
  while (a <= -pi) a += 2.0f * pi;
  return a;
}

const std::string kNoState;

}  // namespace

Animator::Animator(std::shared_ptr<const AnimatorController> controller) {
  setController(std::move(controller));
}

void Animator::onAttached() {
  if (auto* system = world().system<AnimationSystem>())
    system->add(*this);
  else
    log::error("Animator on " + gameObject().name() +
               ": the world has no AnimationSystem, so it will not play");
}

void Animator::onDetached() {
  if (auto* system = world().system<AnimationSystem>()) system->remove(*this);
}

void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
  static std::uint64_t serials = 0;
  // The pending pose is the old controller's last frame, as AlwaysAnimate would have left it.
  writePose();
  controller_ = std::move(controller);
  controllerSerial_ = ++serials;
  parameters_.clear();
  conditionsRevision_ = 0;
  quietState_ = -1;
  next_.reset();
  binder_.clear();
  partsBound_ = false;
  current_ = {};
  if (!controller_) return;
  for (const auto& p : controller_->parameters())
    parameters_.push_back({p.defaultFloat, 0.0f, p.defaultBool, p.type, false});
  current_.state = controller_->defaultState();
}

void Animator::warnOnce(const std::string& what) const {
  if (warned_.insert(what).second) log::error(what);
}

std::string Animator::ownerLabel() const {
  // Put together only for an error line: the parameter calls run several times a frame.
  return "Animator on " + (isDestroyed() ? std::string("?") : gameObject().name());
}

const Animator::ParameterValue* Animator::parameter(std::string_view name, ParameterType type,
                                                    const char* use) const {
  const int i = controller_ ? controller_->findParameter(name) : -1;
  if (i < 0) {
    warnOnce(ownerLabel() + ": no parameter \"" + std::string(name) + "\"");
    return nullptr;
  }
  return typedParameter(i, type, use);
}

const Animator::ParameterValue* Animator::typedParameter(int i, ParameterType type, const char* use) const {
  const ParameterValue& p = parameters_[static_cast<std::size_t>(i)];
  const bool readsFlag = type == ParameterType::Bool && p.type == ParameterType::Trigger;
  if (p.type != type && !readsFlag) {
    warnWrongType(controller_->parameters()[static_cast<std::size_t>(i)].name, use);
    return nullptr;
  }
  return &p;
}

void Animator::warnWrongType(const std::string& name, const char* use) const {
  warnOnce(ownerLabel() + ": parameter \"" + name + "\" is not of the type " + use + " needs");
}

void Animator::warnNotANumberAt(int index) const {
  const bool known = controller_ && index >= 0 && static_cast<std::size_t>(index) < parameters_.size();
  const std::string name =
      known ? controller_->parameters()[static_cast<std::size_t>(index)].name : "#" + std::to_string(index);
  warnOnce("Animator: a value that is not a number was given to \"" + name + "\"");
}

void Animator::warnNoIndex(int index) const {
  warnOnce(ownerLabel() + ": no parameter #" + std::to_string(index));
}

Animator::ParameterValue* Animator::parameter(std::string_view name, ParameterType type, const char* use) {
  return const_cast<ParameterValue*>(std::as_const(*this).parameter(name, type, use));
}

Animator::ParameterValue* Animator::parameterAt(int index, ParameterType type, const char* use) {
  if (!controller_ || index < 0 || static_cast<std::size_t>(index) >= parameters_.size()) {
    warnNoIndex(index);
    return nullptr;
  }
  return const_cast<ParameterValue*>(typedParameter(index, type, use));
}

void Animator::setFloat(std::string_view name, float value) {
  if (!std::isfinite(value)) {
    warnOnce("Animator: a value that is not a number was given to \"" + std::string(name) + "\"");
    return;
  }
  if (auto* p = parameter(name, ParameterType::Float, "setFloat")) {
    writeValue(*p, value);
    p->velocity = 0.0f;
  }
}

void Animator::setFloat(std::string_view name, float value, float dampTime, float deltaTime) {
  if (!std::isfinite(value) || !std::isfinite(dampTime) || !std::isfinite(deltaTime)) {
    warnOnce("Animator: a value that is not a number was given to \"" + std::string(name) + "\"");
    return;
  }
  if (auto* p = parameter(name, ParameterType::Float, "setFloat")) setDamped(*p, value, dampTime, deltaTime);
}

void Animator::setFloatAt(int index, float value, float dampTime, float deltaTime) {
  if (!std::isfinite(value) || !std::isfinite(dampTime) || !std::isfinite(deltaTime)) {
    warnNotANumberAt(index);
    return;
  }
  if (auto* p = parameterAt(index, ParameterType::Float, "setFloat"))
    setDamped(*p, value, dampTime, deltaTime);
}

void Animator::setDamped(ParameterValue& p, float value, float dampTime, float deltaTime) {
  if (!(dampTime > 0.0f)) {
    writeValue(p, value);
    p.velocity = 0.0f;
    return;
  }
  if (!(deltaTime > 0.0f)) return;
  writeValue(p, smoothDamp(p.value, value, p.velocity, dampTime, deltaTime));
}

float Animator::getFloat(std::string_view name) const {
  const auto* p = parameter(name, ParameterType::Float, "getFloat");
  return p ? p->value : 0.0f;
}

void Animator::setBool(std::string_view name, bool value) {
  if (auto* p = parameter(name, ParameterType::Bool, "setBool")) writeFlag(*p, value);
}

void Animator::setBoolAt(int index, bool value) {
  if (auto* p = parameterAt(index, ParameterType::Bool, "setBool")) writeFlag(*p, value);
}

bool Animator::getBool(std::string_view name) const {
  const auto* p = parameter(name, ParameterType::Bool, "getBool");
  return p && p->flag;
}

void Animator::setTrigger(std::string_view name) {
  if (auto* p = parameter(name, ParameterType::Trigger, "setTrigger")) writeFlag(*p, true);
}

void Animator::resetTrigger(std::string_view name) {
  if (auto* p = parameter(name, ParameterType::Trigger, "resetTrigger")) writeFlag(*p, false);
}

bool Animator::isTriggerSet(std::string_view name) const {
  const auto* p = parameter(name, ParameterType::Trigger, "isTriggerSet");
  return p && p->flag;
}

bool Animator::hasParameter(std::string_view name) const {
  return controller_ && controller_->findParameter(name) >= 0;
}

const std::string& Animator::currentStateName() const {
  if (!controller_ || current_.state < 0) return kNoState;
  return controller_->states()[static_cast<std::size_t>(current_.state)].def.name;
}

const std::string& Animator::nextStateName() const {
  if (!controller_ || !next_) return kNoState;
  return controller_->states()[static_cast<std::size_t>(next_->state)].def.name;
}

void Animator::play(std::string_view state, float normalizedTime) {
  const int i = controller_ ? controller_->findState(state) : -1;
  if (i < 0) {
    log::error("Animator on " + gameObject().name() + ": no state " + std::string(state) + " to play");
    return;
  }
  current_ = {i, std::isfinite(normalizedTime) ? std::max(0.0, static_cast<double>(normalizedTime)) : 0.0};
  next_.reset();
}

void Animator::setSpeed(float speed) {
  if (!(speed >= 0.0f) || !std::isfinite(speed)) {
    log::error("Animator on " + gameObject().name() + ": speed must be a finite value of at least 0");
    return;
  }
  speed_ = speed;
}

void Animator::setCulling(Culling culling) {
  culling_ = culling;
  if (culling_ == Culling::AlwaysAnimate) writePose();
}

void Animator::writePose() {
  if (!posePending_) return;
  posePending_ = false;
  if (isDestroyed() || !controller_) return;
  writeLayers(pendingLayers_);
}

void Animator::writeLayers(const std::vector<PlayedLayer>& layers) {
  binderLayers_.clear();
  for (const PlayedLayer& l : layers)
    binderLayers_.push_back({l.clip, l.clip->localTime(l.playbackTime), l.weight});
  binder_.apply(gameObject(), binderLayers_, true);
}

void Animator::motionWeights(const AnimatorController::State& state, std::vector<Weighted>& out) const {
  const Motion& m = state.def.motion;
  out.clear();
  if (m.clip) {
    out.push_back({m.clip.get(), 1.0f});
    return;
  }
  if (m.children.empty()) return;
  auto value = [&](int i) { return i < 0 ? 0.0f : parameters_[static_cast<std::size_t>(i)].value; };
  auto push = [&](const BlendChild& c, float w) {
    if (w > 0.0f) out.push_back({c.clip.get(), w});
  };
  const auto& c = m.children;
  const float x = value(state.blendXParameter);

  if (m.blendY.empty()) {
    if (x <= c.front().position.x) return push(c.front(), 1.0f);
    if (x >= c.back().position.x) return push(c.back(), 1.0f);
    for (std::size_t i = 0; i + 1 < c.size(); ++i) {
      const float x0 = c[i].position.x, x1 = c[i + 1].position.x;
      if (x < x1) {
        const float f = x1 > x0 ? (x - x0) / (x1 - x0) : 1.0f;
        push(c[i], 1.0f - f);
        push(c[i + 1], f);
        return;
      }
    }
    return push(c.back(), 1.0f);
  }
  directionalWeights(c, glm::vec2(x, value(state.blendYParameter)), out);
}

void Animator::directionalWeights(const std::vector<BlendChild>& c, glm::vec2 input,
                                  std::vector<Weighted>& out) {
  auto push = [&](const BlendChild& child, float w) {
    if (w > 0.0f) out.push_back({child.clip.get(), w});
  };
  int centre = -1;
  for (std::size_t i = 0; i < c.size(); ++i)
    if (glm::length(c[i].position) < 1e-5f) {
      centre = static_cast<int>(i);
      break;
    }
  const float inputLength = glm::length(input);
  if (inputLength < 1e-5f) {
    if (centre >= 0) return push(c[static_cast<std::size_t>(centre)], 1.0f);
    for (const auto& child : c) push(child, 1.0f / static_cast<float>(c.size()));
    return;
  }
  const float heading = std::atan2(input.x, input.y);
  int ccw = -1, cw = -1;
  float ccwAngle = std::numeric_limits<float>::max(), cwAngle = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < c.size(); ++i) {
    if (static_cast<int>(i) == centre) continue;
    const float d = wrapAngle(std::atan2(c[i].position.x, c[i].position.y) - heading);
    if (d >= 0.0f && d < ccwAngle) {
      ccwAngle = d;
      ccw = static_cast<int>(i);
    }
    if (d <= 0.0f && -d < cwAngle) {
      cwAngle = -d;
      cw = static_cast<int>(i);
    }
  }
  if (ccw < 0 && cw < 0) return push(c[static_cast<std::size_t>(centre)], 1.0f);
  if (ccw < 0) {
    ccw = cw;
    ccwAngle = cwAngle;
  }
  if (cw < 0) {
    cw = ccw;
    cwAngle = ccwAngle;
  }
  float wa = 1.0f, wb = 0.0f;
  if (ccw != cw && ccwAngle + cwAngle > 0.0f) {
    wa = cwAngle / (ccwAngle + cwAngle);
    wb = ccwAngle / (ccwAngle + cwAngle);
  }
  const BlendChild& a = c[static_cast<std::size_t>(ccw)];
  const BlendChild& b = c[static_cast<std::size_t>(cw)];
  const float reach = wa * glm::length(a.position) + wb * glm::length(b.position);
  const float f = centre >= 0 && reach > 0.0f ? std::clamp(inputLength / reach, 0.0f, 1.0f) : 1.0f;
  push(a, wa * f);
  if (ccw != cw) push(b, wb * f);
  if (centre >= 0) push(c[static_cast<std::size_t>(centre)], 1.0f - f);
}

bool Animator::stateLoops(int state) const {
  const Motion& m = controller_->states()[static_cast<std::size_t>(state)].def.motion;
  if (m.clip) return m.clip->loop;
  return !m.children.empty() && m.children.front().clip->loop;
}

void Animator::step(Playback& playback, float dt, float stateWeight, FrameWork& work) {
  const auto& state = controller_->states()[static_cast<std::size_t>(playback.state)];
  motionWeights(state, work.weights);
  if (work.weights.empty()) return;
  double meanLength = 0.0;
  for (const auto& w : work.weights) meanLength += static_cast<double>(w.weight) * w.clip->length;
  const double before = playback.time;
  if (meanLength > 0.0) playback.time += static_cast<double>(dt) * state.def.speed * speed_ / meanLength;
  for (const auto& w : work.weights) {
    const double length = w.clip->length;
    const double from = before * length;
    const double to = playback.time * length;
    // A clip without root motion adds exactly nothing to the frame's delta, and one without events
    // fires none: most clips (a seated driver's all) have neither, so their calls are passed over, and
    // in a state whose clips all lack both the clips are not even asked.
    if (!state.still) {
      if (w.clip->hasRootMotion())
        work.root = sum(work.root, scaled(w.clip->rootDelta(from, to), w.weight * stateWeight));
      if (w.clip->hasEvents()) w.clip->eventsBetween(from, to, work.events);
    }
    work.layers.push_back({w.clip, to, w.weight * stateWeight});
  }
}

bool Animator::conditionsHold(const AnimatorController::Transition& t) const {
  for (std::size_t k = 0; k < t.def.conditions.size(); ++k) {
    const Condition& c = t.def.conditions[k];
    const int i = t.conditionParameters[k];
    if (i < 0) return false;
    const ParameterValue& v = parameters_[static_cast<std::size_t>(i)];
    bool holds = false;
    switch (c.kind) {
      case Condition::Kind::Greater:
        holds = v.value > c.threshold;
        break;
      case Condition::Kind::Less:
        holds = v.value < c.threshold;
        break;
      case Condition::Kind::If:
      case Condition::Kind::Trigger:
        holds = v.flag;
        break;
      case Condition::Kind::IfNot:
        holds = !v.flag;
        break;
    }
    if (!holds) return false;
  }
  return true;
}

const AnimatorController::Transition* Animator::transitionToTake(double before, double after) const {
  auto exitReached = [&](const TransitionDef& def) {
    if (!def.hasExitTime) return true;
    if (stateLoops(current_.state) && def.exitTime < 1.0f) {
      // Fires in the frame that passes the exit point of some cycle: k in [before - e, after - e).
      return after > before && std::ceil(before - def.exitTime) < after - def.exitTime;
    }
    return after >= def.exitTime;
  };
  for (const auto& t : controller_->anyStateTransitions())
    if (t.target != current_.state && exitReached(t.def) && conditionsHold(t)) return &t;
  for (const auto& t : controller_->states()[static_cast<std::size_t>(current_.state)].transitions)
    if (exitReached(t.def) && conditionsHold(t)) return &t;
  return nullptr;
}

const AnimatorController::Transition* Animator::firingTransition(double before, double after) {
  if (conditionsRevision_ != controller_->revision()) {
    // Revision 0 is an empty controller, which has no transitions to check either way.
    for (std::size_t i = 0; i < parameters_.size(); ++i)
      parameters_[i].tested = controller_->testedByCondition(static_cast<int>(i));
    conditionsRevision_ = controller_->revision();
    quietState_ = -1;
  }
  // Without exit times the answer is a function of the state and the tested parameters: unchanged
  // since a check that found nothing, it is nothing again.
  const bool timeless = controller_->anyStateTimeless() &&
                        controller_->states()[static_cast<std::size_t>(current_.state)].timeless;
  if (timeless && quietState_ == current_.state && quietVersion_ == conditionsVersion_) return nullptr;
  const auto* t = transitionToTake(before, after);
  if (!t && timeless) {
    quietState_ = current_.state;
    quietVersion_ = conditionsVersion_;
  } else {
    quietState_ = -1;
  }
  return t;
}

void Animator::consumeTriggers(const AnimatorController::Transition& t) {
  for (std::size_t k = 0; k < t.def.conditions.size(); ++k)
    if (t.def.conditions[k].kind == Condition::Kind::Trigger) {
      const int i = t.conditionParameters[k];
      if (i >= 0) writeFlag(parameters_[static_cast<std::size_t>(i)], false);
    }
}

bool Animator::rootMotionTaken() {
  const auto& components = gameObject().components();
  // The list is the same when every entry has the owner it had at the last scan (an owner, unlike an
  // address, is never reused); a script's class never changes, so neither does the type check.
  bool same = receiverScan_.size() == components.size();
  for (std::size_t i = 0; same && i < components.size(); ++i) {
    const auto& seen = receiverScan_[i];
    same = !seen.owner_before(components[i]) && !components[i].owner_before(seen);
  }
  if (!same) {
    receiverScan_.assign(components.begin(), components.end());
    receivers_.clear();
    for (const auto& c : components) {
      Behaviour* script = c->asBehaviour();
      if (script && dynamic_cast<RootMotionReceiver*>(script) != nullptr) receivers_.push_back(script);
    }
  }
  // The receivers are alive: they are among the components the object holds right now.
  for (const Behaviour* script : receivers_)
    if (!script->isDestroyed() && script->isActiveAndEnabled()) return true;
  return false;
}

void Animator::fireEvents(const std::vector<const AnimationEvent*>& events) {
  for (const AnimationEvent* e : events) {
    if (isDestroyed()) return;
    if (!sendAnimationEvent(gameObject(), *e))
      warnOnce("Animation event " + e->operation + " on " + gameObject().name() +
               ": no script has that operation");
  }
}

void Animator::evaluate(float dt) {
  deltaPosition_ = glm::vec3(0.0f);
  deltaRotation_ = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  velocity_ = glm::vec3(0.0f);
  rootMoves_ = false;
  if (!controller_ || controller_->states().empty() || current_.state < 0) return;
  if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;
  if (!partsBound_) bindParts();

  work_.root = {};
  work_.events.clear();
  work_.layers.clear();
  if (next_) {
    fadeElapsed_ += dt;
    const float w = fadeDuration_ > 0.0f ? std::clamp(fadeElapsed_ / fadeDuration_, 0.0f, 1.0f) : 1.0f;
    step(current_, dt, 1.0f - w, work_);
    step(*next_, dt, w, work_);
    if (w >= 1.0f) {
      current_ = *next_;
      next_.reset();
    }
  } else {
    const double before = current_.time;
    step(current_, dt, 1.0f, work_);
    if (const auto* t = firingTransition(before, current_.time)) take(*t);
  }

  if (culling_ == Culling::AlwaysAnimate) {
    writeLayers(work_.layers);
  } else {
    // Kept by swapping: the next evaluation clears work_.layers before it fills them again.
    std::swap(pendingLayers_, work_.layers);
    posePending_ = true;
  }

  Transform& self = transform();
  // No turn and no travel (clips without root motion) are exactly the identity and zero: the
  // object's world rotation is not needed for them.
  // Neither leaves the deltas, the velocity (+0 / dt) and rootMoves_ as they were reset above.
  if (!sameBits(work_.root.yaw, 0.0f) || !sameBits(work_.root.position, glm::vec3(0.0f)))
    rootDeltas(self, dt);

  if (!work_.events.empty()) fireFrameEvents();
  if (isDestroyed() || !isActiveAndEnabled()) return;

  // A move of exactly nothing leaves the pose alone: the round trip through world space would only
  // cost a parent inverse and wear the local pose's last bits. Who takes the root motion matters only
  // when there is some (a seated driver's clips have none), so the receivers are asked only then,
  // before the scripts' calls as always.
  const bool moves = rootMoves_;
  const bool taken = moves && rootMotionTaken();
  World::sendToScripts(
      gameObject(), "onAnimatorMove", [](Behaviour& b) { b.onAnimatorMove(); }, Behaviour::kAnimatorMove);
  if (moves && !taken && applyRootMotion_ && !isDestroyed()) applyRoot(self);
}

// The rarer parts of evaluate, out of it: the seated driver's frames run none of them, and a shorter
// evaluate is less code to fetch after the physics step.

void Animator::bindParts() {
  // Rest poses are taken before any clip poses a part, whichever clip names it first.
  for (const auto& state : controller_->states()) {
    if (state.def.motion.clip) binder_.prepare(gameObject(), *state.def.motion.clip);
    for (const auto& child : state.def.motion.children) binder_.prepare(gameObject(), *child.clip);
  }
  partsBound_ = true;
}

void Animator::take(const AnimatorController::Transition& t) {
  consumeTriggers(t);
  if (t.def.duration > 0.0f) {
    next_ = Playback{t.target, 0.0};
    fadeElapsed_ = 0.0f;
    fadeDuration_ = t.def.duration;
  } else {
    current_ = {t.target, 0.0};
    work_.layers.clear();
    step(current_, 0.0f, 1.0f, work_);
  }
}

void Animator::rootDeltas(const Transform& self, float dt) {
  // A delta left at exactly no turn (or no travel) keeps the identity (or zero) it was reset to.
  if (!sameBits(work_.root.yaw, 0.0f)) deltaRotation_ = yawRotation(work_.root.yaw);
  if (!sameBits(work_.root.position, glm::vec3(0.0f))) deltaPosition_ = self.rotation() * work_.root.position;
  velocity_ = dt > 0.0f ? deltaPosition_ / dt : glm::vec3(0.0f);
  rootMoves_ = deltaPosition_ != glm::vec3(0.0f) || deltaRotation_ != glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

void Animator::fireFrameEvents() {
  // An event may replace the controller, whose clips hold the events still to fire, or evaluate again
  // and refill work_: both the clips and the list are kept for the calls.
  const auto keep = controller_;
  const auto events = work_.events;
  fireEvents(events);
}

void Animator::applyRoot(Transform& self) {
  // Read before the move: a world rotation does not depend on the local position.
  const glm::quat rotation = self.rotation();
  self.setPosition(self.position() + deltaPosition_);
  self.setRotation(rotation * deltaRotation_);
}

void Animator::describe(nlohmann::json& out) const {
  out["controller"] = controller_ ? controller_->name() : std::string();
  out["state"] = currentStateName();
  out["normalizedTime"] = current_.time;
  out["next"] = nextStateName();
  auto& params = out["parameters"] = nlohmann::json::object();
  if (!controller_) return;
  for (std::size_t i = 0; i < parameters_.size(); ++i) {
    const auto& def = controller_->parameters()[i];
    if (def.type == ParameterType::Float)
      params[def.name] = parameters_[i].value;
    else
      params[def.name] = parameters_[i].flag;
  }
}

}  // namespace platform
