#include "platform/scene/World.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/core/Log.hpp"

namespace platform {

struct World::TimedCall {
  std::weak_ptr<Component> owner;
  const Behaviour* script = nullptr;
  std::string operation;
  const OperationTable::Call* call = nullptr;
  double due = 0.0;
  std::optional<float> repeat;
  bool cancelled = false;
};

struct World::RunningRoutine {
  RoutineId id = 0;
  std::weak_ptr<Component> owner;
  const Behaviour* script = nullptr;
  Routine::Handle handle;
  long yieldFrame = 0;
  // The wait it is in, copied from its promise when it last yielded (the promise lives in the routine's
  // own frame, elsewhere in memory); an Until condition is still read from there.
  RoutineWait::Kind waitKind = RoutineWait::Kind::Frame;
  double wakeAt = 0.0;
  bool running = false;
  bool dead = false;
};

namespace {
// The stamps handed to the worlds' lists of systems (World::systemsStamp_); 0 is never handed out.
std::uint64_t lastSystemsStamp = 0;
std::uint64_t freshSystemsStamp() {
  return ++lastSystemsStamp;
}
}  // namespace

World::World() : systemsStamp_(freshSystemsStamp()) {}

World::~World() {
  for (auto& r : routines_)
    if (r->handle) r->handle.destroy();
  routines_.clear();
  // Scripts see onDisable/onDestroy as the world closes, as at a scene unload.
  for (auto& o : objects_) markDestroyed(*o);
  releaseDestroyed();
  systemsStamp_ = freshSystemsStamp();  // a lookup while the systems go finds none of them kept
  systems_.clear();
  // A service may hold on to one made before it (the car settings write to the store).
  while (!services_.empty()) services_.pop_back();
}

void* World::findService(std::type_index type) const {
  for (const HeldService& s : services_)
    if (s.type == type) return s.object.get();
  return nullptr;
}

void World::reportScriptFailure(const Behaviour& script, const char* moment, const char* what) {
  log::error(script.kindName() + "." + moment + " failed: " + what);
}

// ---------------------------------------------------------------- objects

GameObject& World::createObject(std::string name, Transform* parent) {
  auto object = std::make_shared<GameObject>(*this, std::move(name));
  GameObject& ref = *object;
  objects_.push_back(std::move(object));
  if (parent) ref.transform().setParent(parent, false);
  return ref;
}

void World::markDestroyed(GameObject& object) {
  if (object.destroyed_) return;
  object.destroyed_ = true;
  object.noteChange(GameObject::kStructureChanged);
  anyDestroyed_ = true;
  for (Transform* c : object.transform().children()) markDestroyed(c->gameObject());
}

void World::destroy(GameObject& object) {
  markDestroyed(object);
}

void World::destroy(Component& component) {
  if (component.isDestroyed()) return;
  component.destroyed_ = true;
  anyDestroyed_ = true;
}

GameObject* World::find(std::string_view name) const {
  for (const auto& o : objects_)
    if (!o->destroyed_ && o->name() == name && o->activeInHierarchy()) return o.get();
  return nullptr;
}

void World::takeChanges(std::vector<ObjectChange>& out) {
  out.clear();
  for (GameObject* o : changed_) {
    out.push_back({o, o->pendingChange_});
    o->pendingChange_ = 0;
  }
  changed_.clear();
}

std::vector<GameObject*> World::objects() const {
  std::vector<GameObject*> out;
  out.reserve(objects_.size());
  for (const auto& o : objects_)
    if (!o->destroyed_) out.push_back(o.get());
  return out;
}

void World::keepAcrossLoads(GameObject& object) {
  object.transform().root()->gameObject().keepAcrossLoads_ = true;
}

World::AwakeBatch::AwakeBatch(World& world) : world_(world) {
  ++world_.batchDepth_;
}

World::AwakeBatch::~AwakeBatch() {
  if (--world_.batchDepth_ == 0) world_.flushPendingAwakes();
}

void World::componentAttached(Component& component) {
  component.onAttached();
  auto* script = component.asBehaviour();
  if (!script) return;
  for (auto& list : momentScripts_) list.push_back(script);
  unstarted_.push_back(script);
  if (batchDepth_ > 0) {
    pendingAwake_.push_back(component.shared_from_this());
    return;
  }
  if (component.gameObject().activeInHierarchy()) {
    runAwake(*script);
    enableIfActive(*script);
  }
}

void World::flushPendingAwakes() {
  // Awakes may create objects of their own (awoken at once, since no batch is open now).
  auto pending = std::move(pendingAwake_);
  pendingAwake_.clear();
  for (auto& c : pending) {
    auto& script = static_cast<Behaviour&>(*c);
    if (script.isDestroyed() || !script.gameObject().activeInHierarchy()) continue;
    runAwake(script);
    enableIfActive(script);
  }
}

void World::runAwake(Behaviour& b) {
  if (b.awoken_) return;
  b.awoken_ = true;
  guarded(b, "awake", [&] { b.awake(); });
}

void World::enableIfActive(Behaviour& b) {
  if (!b.awoken_ || b.enabledCalled_ || !b.enabled_ || b.isDestroyed() || !b.gameObject().activeInHierarchy())
    return;
  b.enabledCalled_ = true;
  startsDue_ = true;  // awake, active and enabled: it may start, if it has not
  guarded(b, "onEnable", [&] { b.onEnable(); });
}

void World::disableIfEnabled(Behaviour& b) {
  if (!b.enabledCalled_) return;
  b.enabledCalled_ = false;
  guarded(b, "onDisable", [&] { b.onDisable(); });
}

void World::objectActivated(GameObject& object) {
  const auto components = object.components();
  for (const auto& c : components) {
    auto* script = c->asBehaviour();
    if (!script || script->isDestroyed()) continue;
    if (batchDepth_ > 0 && !script->awoken_) continue;  // the open batch awakes it
    runAwake(*script);
    enableIfActive(*script);
  }
}

void World::objectDeactivated(GameObject& object) {
  const auto components = object.components();
  for (const auto& c : components) {
    auto* script = c->asBehaviour();
    if (!script) continue;
    disableIfEnabled(*script);
    stopRoutines(*script);
  }
}

void World::momentLeft(const Behaviour& script, Behaviour::Moment moment) {
  if (moment > Behaviour::kBeforeDraw) return;  // a report: sendToScripts asks overrides() itself
  const auto m = static_cast<std::size_t>(std::countr_zero(unsigned{moment}));
  for (Behaviour*& e : momentScripts_[m])
    if (e == &script) e = nullptr;
  momentEntriesLeft_[m] = true;
}

void World::behaviourEnabledChanged(Behaviour& behaviour) {
  if (behaviour.enabled_)
    enableIfActive(behaviour);
  else
    disableIfEnabled(behaviour);
}

void World::releaseDestroyed() {
  if (!anyDestroyed_) return;
  anyDestroyed_ = false;

  // 1. Callbacks, while every object is still whole.
  auto finish = [&](Component& c) {
    if (auto* script = c.asBehaviour()) {
      disableIfEnabled(*script);
      if (script->awoken_) guarded(*script, "onDestroy", [&] { script->onDestroy(); });
      stopRoutines(*script);
      cancelCalls(*script, {});
      for (auto& list : momentScripts_)
        for (Behaviour*& e : list)
          if (e == script) e = nullptr;
      std::ranges::replace(unstarted_, script, static_cast<Behaviour*>(nullptr));
    }
    c.onDetached();
  };
  const auto snapshot = objects_;  // callbacks may create or destroy objects
  for (const auto& o : snapshot) {
    const auto components = o->components_;
    for (const auto& c : components)
      if (o->destroyed_ || c->destroyed_) finish(*c);
  }
  // 2. Unlink and release.
  for (const auto& o : snapshot) {
    if (o->destroyed_) {
      if (Transform* p = o->transform_.parent(); p && !p->gameObject().destroyed_)
        o->transform_.detachFromParent();
    } else {
      std::erase_if(o->reportScripts_, [](const Behaviour* b) { return b->destroyed_; });
      std::erase_if(o->components_, [](const auto& c) { return c->destroyed_; });
    }
  }
  std::erase_if(changed_, [](const GameObject* o) { return o->destroyed_; });
  std::erase_if(objects_, [](const auto& o) { return o->destroyed_; });
  for (auto& list : momentScripts_) std::erase_if(list, [](const Behaviour* e) { return e == nullptr; });
  std::erase(unstarted_, nullptr);
  std::erase_if(calls_, [](const auto& c) { return c->cancelled; });
}

// ---------------------------------------------------------------- scenes

void World::registerScene(int buildIndex, std::string name, std::function<void(World&)> build) {
  std::erase_if(scenes_, [&](const SceneInfo& s) { return s.buildIndex == buildIndex; });
  scenes_.push_back({buildIndex, std::move(name), std::move(build)});
  active_ = nullptr;  // the vector may have moved; scenes are registered before the first load
}

const SceneInfo* World::findScene(int buildIndex) const {
  for (const auto& s : scenes_)
    if (s.buildIndex == buildIndex) return &s;
  return nullptr;
}

const SceneInfo* World::findScene(std::string_view name) const {
  for (const auto& s : scenes_)
    if (s.name == name) return &s;
  return nullptr;
}

bool World::loadScene(int buildIndex) {
  const SceneInfo* scene = findScene(buildIndex);
  if (!scene) {
    log::error("Scene not found: " + std::to_string(buildIndex));
    return false;
  }
  pendingLoad_ = scene;
  return true;
}

bool World::loadScene(std::string_view name) {
  const SceneInfo* scene = findScene(name);
  if (!scene) {
    log::error("Scene not found: " + std::string(name));
    return false;
  }
  pendingLoad_ = scene;
  return true;
}

bool World::loadSceneNow(int buildIndex) {
  const SceneInfo* scene = findScene(buildIndex);
  if (!scene) {
    log::error("Scene not found: " + std::to_string(buildIndex));
    return false;
  }
  unloadScene();
  buildScene(*scene);
  return true;
}

void World::applyPendingLoad() {
  if (!pendingLoad_) return;
  const SceneInfo* scene = *pendingLoad_;
  pendingLoad_.reset();
  unloadScene();
  buildScene(*scene);
}

void World::unloadScene() {
  for (const auto& o : objects_)
    if (!o->transform_.parent() && !o->keepAcrossLoads_) markDestroyed(*o);
  releaseDestroyed();
  runHook([&](WorldSystem& s) { s.sceneUnloaded(*this); });
}

void World::buildScene(const SceneInfo& scene) {
  active_ = &scene;
  log::info("Scene loaded: " + std::to_string(scene.buildIndex) + " " + scene.name);
  AwakeBatch batch(*this);
  scene.build(*this);
}

// ---------------------------------------------------------------- frame loop

void World::setTimeScale(float scale) {
  if (!(scale >= 0.0f) || !std::isfinite(scale)) {
    log::error("Time scale must be a finite value of at least 0");
    return;
  }
  time_.timeScale = scale;
}

void World::addSystem(std::unique_ptr<WorldSystem> system) {
  if (!system) return;
  systems_.push_back(std::move(system));
  systemsStamp_ = freshSystemsStamp();  // a type asked for before may be this one
}

template <typename Call>
void World::runHook(Call call) {
  for (std::size_t i = 0; i < systems_.size(); ++i) call(*systems_[i]);
}

void World::resumeRoutines() {
  // Most frames every routine waits out a time that has not come: neither clock has reached the
  // earliest wake and none was stopped, so there is nothing to resume or to sweep (and the frame
  // pays for these compares alone, not for the walk's call).
  if (anyFrameWaiter_ || anyRoutineDied_ || time_.time >= scaledWakeBound_ ||
      time_.realtimeSinceStartup >= realWakeBound_)
    resumeDueRoutines();
}

void World::frame(float unscaledSeconds) {
  // 1. pending scene load
  applyPendingLoad();

  time_.unscaledDeltaTime = unscaledSeconds;
  time_.deltaTime = unscaledSeconds * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += unscaledSeconds;
  time_.realtimeSinceStartup += unscaledSeconds;
  ++time_.frameCount;

  // 2. input
  runHook([&](WorldSystem& s) { s.pollInput(*this); });
  // 3. physics
  runFixedSteps();
  // 4. start, update
  runStarts();
  runMoment(Behaviour::kUpdate, "update", &Behaviour::update);
  // 5. routines, timed calls
  resumeRoutines();
  runTimedCalls();
  // 6. animation
  runHook([&](WorldSystem& s) { s.animate(*this, time_.deltaTime); });
  // 7. lateUpdate
  runMoment(Behaviour::kLateUpdate, "lateUpdate", &Behaviour::lateUpdate);
  // 8. render, immediate-mode GUI, present
  runHook([&](WorldSystem& s) { s.render(*this); });
  runMoment(Behaviour::kOnGUI, "onGUI", &Behaviour::onGUI);
  runHook([&](WorldSystem& s) { s.present(*this); });

  releaseDestroyed();
}

void World::prepareDraw() {
  runHook([&](WorldSystem& s) { s.prepareDraw(*this); });
  runMoment(Behaviour::kBeforeDraw, "beforeDraw", &Behaviour::beforeDraw);
}

void World::runFixedSteps() {
  const float step = time_.fixedDeltaTime;
  time_.fixedAccumulator += time_.deltaTime;
  int steps = 0;
  while (time_.fixedAccumulator >= step && steps < time_.maxFixedStepsPerFrame) {
    runMoment(Behaviour::kFixedUpdate, "fixedUpdate", &Behaviour::fixedUpdate);
    runHook([&](WorldSystem& s) { s.fixedStep(*this, step); });
    time_.fixedAccumulator -= step;
    ++steps;
  }
  // After a long frame the world skips ahead rather than falling ever further behind.
  if (steps == time_.maxFixedStepsPerFrame) time_.fixedAccumulator = std::fmod(time_.fixedAccumulator, step);
}

void World::runStarts() {
  // Scripts made by a start wait for the next frame, as do those not awake or not active yet.
  if (!startsDue_) return;
  startsDue_ = false;  // an onEnable during the starts below asks again
  const std::size_t count = unstarted_.size();
  bool anyStarted = false;
  for (std::size_t i = 0; i < count; ++i) {
    Behaviour* b = unstarted_[i];
    if (!b || b->started_ || !b->awoken_ || b->isDestroyed() || !b->isActiveAndEnabled()) continue;
    b->started_ = true;
    anyStarted = true;
    guarded(*b, "start", [b] { b->start(); });
  }
  if (anyStarted) std::erase_if(unstarted_, [](const Behaviour* b) { return b && b->started_; });
}

// Scripts added during the pass are not started yet, so they wait for the next frame either way.
void World::runMoment(Behaviour::Moment moment, const char* name, void (Behaviour::*call)()) {
  const auto m = static_cast<std::size_t>(std::countr_zero(unsigned{moment}));
  std::vector<Behaviour*>& list = momentScripts_[m];
  for (std::size_t i = 0; i < list.size(); ++i) {
    Behaviour* script = list[i];
    if (script && runsNow(*script)) guarded(*script, name, [&] { (script->*call)(); });
  }
  // Scripts that turned out not to take this moment leave the list once the pass is over.
  if (momentEntriesLeft_[m]) {
    momentEntriesLeft_[m] = false;
    std::erase_if(list, [](const Behaviour* e) { return e == nullptr; });
  }
}

// ---------------------------------------------------------------- timed calls

void World::scheduleCall(Behaviour& owner, std::string_view operation, float delay,
                         std::optional<float> repeat) {
  const OperationTable::Call* call = owner.operations().findCall(operation);
  if (!call) {
    log::error(owner.kindName() + ": no operation named " + std::string(operation));
    return;
  }
  if (repeat && !(*repeat > 0.0f)) {
    log::error(owner.kindName() + ": repeating call " + std::string(operation) +
               " needs a positive interval");
    return;
  }
  auto timed = std::make_unique<TimedCall>();
  timed->owner = owner.weak_from_this();
  timed->script = &owner;
  timed->operation = std::string(operation);
  timed->call = call;
  timed->due = time_.time + std::max(0.0f, delay);
  timed->repeat = repeat;
  calls_.push_back(std::move(timed));
}

void World::cancelCalls(const Behaviour& owner, std::string_view operation) {
  for (auto& c : calls_)
    if (c->script == &owner && (operation.empty() || c->operation == operation)) c->cancelled = true;
}

bool World::hasCall(const Behaviour& owner, std::string_view operation) const {
  return std::ranges::any_of(calls_, [&](const auto& c) {
    return !c->cancelled && c->script == &owner && (operation.empty() || c->operation == operation);
  });
}

void World::runTimedCalls() {
  const std::size_t count = calls_.size();
  for (std::size_t i = 0; i < count; ++i) {
    TimedCall* c = calls_[i].get();
    if (c->cancelled || c->due > time_.time) continue;
    auto owner = c->owner.lock();
    if (!owner || owner->isDestroyed()) {
      c->cancelled = true;
      continue;
    }
    if (c->repeat)
      c->due += *c->repeat;
    else
      c->cancelled = true;
    auto& script = static_cast<Behaviour&>(*owner);
    const OperationTable::Call* call = c->call;
    guarded(script, c->operation.c_str(), [&] { (*call)(script); });
  }
  std::erase_if(calls_, [](const auto& c) { return c->cancelled; });
}

// ---------------------------------------------------------------- routines

RoutineId World::startRoutine(Behaviour& owner, Routine routine) {
  if (!routine.valid()) {
    log::error(owner.kindName() + ": empty routine not started");
    return 0;
  }
  if (owner.isDestroyed() || !owner.gameObject().activeInHierarchy()) {
    log::error(owner.kindName() + ": routine not started on the inactive object " +
               owner.gameObject().name());
    return 0;
  }
  auto running = std::make_unique<RunningRoutine>();
  running->id = nextRoutineId_++;
  running->owner = owner.weak_from_this();
  running->script = &owner;
  running->handle = routine.release();
  RunningRoutine& r = *running;
  const RoutineId id = r.id;
  routines_.push_back(std::move(running));
  resume(r);  // runs to its first co_await, as a script expects
  return id;
}

void World::resume(RunningRoutine& r) {
  r.running = true;
  r.handle.resume();
  r.running = false;
  if (r.dead || r.handle.done()) {
    r.dead = true;
    anyRoutineDied_ = true;
    r.handle.destroy();
    r.handle = {};
    return;
  }
  const RoutineWait& w = r.handle.promise().wait;
  r.yieldFrame = time_.frameCount;
  r.waitKind = w.kind;
  switch (w.kind) {
    case RoutineWait::Kind::Scaled:
      r.wakeAt = time_.time + w.seconds;
      break;
    case RoutineWait::Kind::Realtime:
      r.wakeAt = time_.realtimeSinceStartup + w.seconds;
      break;
    case RoutineWait::Kind::Frame:
    case RoutineWait::Kind::Until:
      break;
  }
  wake(r);
}

void World::wake(const RunningRoutine& r) {
  switch (r.waitKind) {
    case RoutineWait::Kind::Scaled:
      scaledWakeBound_ = std::min(scaledWakeBound_, r.wakeAt);
      break;
    case RoutineWait::Kind::Realtime:
      realWakeBound_ = std::min(realWakeBound_, r.wakeAt);
      break;
    case RoutineWait::Kind::Frame:
    case RoutineWait::Kind::Until:
      anyFrameWaiter_ = true;
      break;
  }
}

bool World::routineReady(const RunningRoutine& r) const {
  if (time_.frameCount <= r.yieldFrame) return false;  // never twice in the frame it waited in
  switch (r.waitKind) {
    case RoutineWait::Kind::Frame:
      return true;
    case RoutineWait::Kind::Scaled:
      return time_.time >= r.wakeAt;
    case RoutineWait::Kind::Realtime:
      return time_.realtimeSinceStartup >= r.wakeAt;
    case RoutineWait::Kind::Until: {
      const RoutineWait& w = r.handle.promise().wait;
      return !w.condition || w.condition();
    }
  }
  return true;
}

void World::resumeDueRoutines() {
  // The walk makes the bounds exact again: each routine still waiting folds its wake back in, and
  // each one resumed (or started meanwhile) does so as it yields.
  scaledWakeBound_ = realWakeBound_ = std::numeric_limits<double>::infinity();
  anyFrameWaiter_ = false;
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    RunningRoutine& r = *routines_[i];
    if (r.dead) continue;
    // Most frames a routine waits out a time: that is read from its own entry, and its script is not
    // touched until it is due. One whose script died or went inactive meanwhile was stopped then (those
    // stop their script's routines). A condition may read its script, so that one is checked first.
    if (r.waitKind != RoutineWait::Kind::Until && !routineReady(r)) {
      wake(r);
      continue;
    }
    // An owner that has not expired is alive until the end of the frame (the world holds it).
    if (r.owner.expired() || r.script->isDestroyed() || !r.script->gameObject().activeInHierarchy()) {
      r.dead = true;
      anyRoutineDied_ = true;
      continue;
    }
    if (routineReady(r))
      resume(r);
    else
      wake(r);
  }
  if (!anyRoutineDied_) return;
  anyRoutineDied_ = false;
  std::erase_if(routines_, [](const auto& r) {
    if (!r->dead) return false;
    if (r->handle) r->handle.destroy();
    return true;
  });
}

void World::stopRoutine(const Behaviour& owner, RoutineId id) {
  for (auto& r : routines_) {
    if (r->id != id || r->script != &owner || r->dead) continue;
    r->dead = true;
    anyRoutineDied_ = true;
    if (!r->running && r->handle) {
      r->handle.destroy();
      r->handle = {};
    }
  }
}

void World::stopRoutines(const Behaviour& owner) {
  for (auto& r : routines_) {
    if (r->script != &owner || r->dead) continue;
    r->dead = true;
    anyRoutineDied_ = true;
    if (!r->running && r->handle) {
      r->handle.destroy();
      r->handle = {};
    }
  }
}

std::size_t World::routineCount() const {
  return static_cast<std::size_t>(std::ranges::count_if(routines_, [](const auto& r) { return !r->dead; }));
}

}  // namespace platform
