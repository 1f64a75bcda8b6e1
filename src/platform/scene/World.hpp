#pragma once
// The world: every scene object, the frame loop, routines, timed calls and scene loading.
//
// Frame order (frame(unscaledSeconds)):
//  1. a scene load asked for in the last frame takes effect: the old scene's objects are destroyed
//     (except those kept across loads), their routines and timed calls die, the new scene is built, then
//     awake and onEnable run for its scripts in creation order;
//  2. systems poll input;
//  3. physics: fixed steps of Time::fixedDeltaTime of scaled time; before each, scripts' fixedUpdate;
//     systems step and then deliver their trigger and collision reports;
//  4. start for scripts that have not started, then update for all, in creation order;
//  5. routines resume and due timed calls run (a frame in which no routine is due, nor waits for
//     the next frame or a condition, costs a few compares here);
//  6. systems animate (animators, root motion handed to onAnimatorMove);
//  7. lateUpdate;
//  8. systems render, then the onGUI passes, then systems present; a system that draws the world
//     calls prepareDraw() first;
//  then objects destroyed during the frame are released.
//
// Scripts created outside a scene build (at run time) get awake and onEnable at once; their start comes
// before their first update. Main thread only.
#include <array>
#include <concepts>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/scene/GameObject.hpp"
#include "platform/scene/Routine.hpp"
#include "platform/scene/Time.hpp"

namespace platform {

// An engine service stepped by the frame loop (physics, animation, rendering, input, audio).
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void pollInput(World&) {}
  virtual void fixedStep(World&, float /*dt*/) {}
  virtual void animate(World&, float /*dt*/) {}
  virtual void render(World&) {}
  virtual void present(World&) {}
  // The world is about to be drawn or described (World::prepareDraw): write what only a drawing shows.
  virtual void prepareDraw(World&) {}
  // The old scene is gone and the new one not yet built.
  virtual void sceneUnloaded(World&) {}
};

struct SceneInfo {
  int buildIndex = -1;
  std::string name;
  std::function<void(World&)> build;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // ---- objects
  // A new active root object (or a child of `parent`, keeping local pose identity).
  GameObject& createObject(std::string name, Transform* parent = nullptr);
  // Marks the object and its descendants destroyed now; they are released at the end of the frame.
  void destroy(GameObject& object);
  void destroy(Component& component);
  // The first active, not destroyed object with exactly this name, in creation order; nullptr if none.
  GameObject* find(std::string_view name) const;
  // The objects that changed since the last call, with what changed (GameObject::Change bits), each
  // once, in the order of its first change: every object whose local pose was written or whose parent,
  // activation, layer or destroyed state changed, while it or an object below it carries a component
  // that tracks changes (GameObject::trackChanges). The physics layer takes them before each step, so a
  // move is followed in the next step however long things rested before. A pose entry stands for the
  // whole subtree below the object. The pointers are valid until the end of the frame (released objects
  // leave the list). Replaces the contents of `out`.
  struct ObjectChange {
    GameObject* object;
    unsigned what;
  };
  void takeChanges(std::vector<ObjectChange>& out);
  // Every live object in creation order (including inactive ones).
  std::vector<GameObject*> objects() const;
  template <class T>
  T* findComponent(bool includeInactive = false) const {
    for (const auto& o : objects_) {
      if (o->isDestroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
      if (T* t = o->getComponent<T>()) return t;
    }
    return nullptr;
  }
  // The object (a root, or its root) survives scene loads.
  void keepAcrossLoads(GameObject& object);

  // Defers awake/onEnable of scripts added while alive, and runs them in creation order when the last
  // batch ends. Scene builds and layout instantiation use it, so references are set before awake.
  class AwakeBatch {
   public:
    explicit AwakeBatch(World& world);
    ~AwakeBatch();
    AwakeBatch(const AwakeBatch&) = delete;
    AwakeBatch& operator=(const AwakeBatch&) = delete;

   private:
    World& world_;
  };

  // ---- scenes
  void registerScene(int buildIndex, std::string name, std::function<void(World&)> build);
  // Asks for a load at the start of the next frame; an unknown scene writes an error line, nothing more.
  bool loadScene(int buildIndex);
  bool loadScene(std::string_view name);
  // Builds a scene now (program start and tests).
  bool loadSceneNow(int buildIndex);
  const SceneInfo* activeScene() const { return active_; }
  const SceneInfo* findScene(int buildIndex) const;
  const SceneInfo* findScene(std::string_view name) const;

  // ---- frame loop
  void frame(float unscaledSeconds);
  // Brings what only a drawing shows up to date: every system's prepareDraw, then beforeDraw of the
  // scripts that take it (started, active and enabled), in creation order. Called by whoever is about to
  // draw the world (the windowed renderer, before the 3D view) or describe it (a state dump); a frame
  // that nobody sees skips it.
  void prepareDraw();
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  void setTimeScale(float scale);
  // The game asked to quit (the program's loop ends after this frame).
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // ---- systems
  // Adds a system after those there are; the frame loop calls every system's hooks in that order.
  void addSystem(std::unique_ptr<WorldSystem> system);
  // The first system that is an S, or nullptr. The answer is kept per type (one per thread) together
  // with the stamp of the world's list of systems it came from, so asking again costs one comparison
  // until the next addSystem (scripts ask for input and physics every frame).
  template <class S>
  S* system() const {
    struct Kept {
      std::uint64_t stamp = 0;  // no world's list has stamp 0
      S* found = nullptr;
    };
    static thread_local Kept kept;
    if (kept.stamp == systemsStamp_) return kept.found;
    S* result = nullptr;
    for (const auto& s : systems_)
      if (auto* t = dynamic_cast<S*>(s.get())) {
        result = t;
        break;
      }
    kept = {systemsStamp_, result};
    return result;
  }

  // ---- services
  // The engine services that the frame loop does not step (the component kinds layouts may carry, the
  // settings store, the configuration, the random source, the SDKs, ...): at most one of each type per
  // world, made on the first ask (from S(World&) when S has that constructor, so that a service can
  // take the others it needs, else from S()) and owned by the world, which destroys them after its
  // objects and systems, the last made first. The program sets them up once before the first scene
  // (opens the store, loads the configuration, seeds the random source); a fresh world has them all in
  // their start-up state, which is how a test starts clean. Scripts reach them through their world:
  // world().service<Config>(). The reference lives as long as the world. Main thread only.
  template <class S>
  S& service() {
    const std::type_index type(typeid(S));
    if (void* found = findService(type)) return *static_cast<S*>(found);
    std::shared_ptr<S> made;
    if constexpr (std::is_constructible_v<S, World&>) {
      made = std::make_shared<S>(*this);
    } else {
      made = std::make_shared<S>();
    }
    S& result = *made;
    services_.push_back({type, std::move(made)});
    return result;
  }

  // ---- used by Behaviour
  void scheduleCall(Behaviour& owner, std::string_view operation, float delay, std::optional<float> repeat);
  void cancelCalls(const Behaviour& owner, std::string_view operation);
  bool hasCall(const Behaviour& owner, std::string_view operation) const;
  RoutineId startRoutine(Behaviour& owner, Routine routine);
  void stopRoutine(const Behaviour& owner, RoutineId id);
  void stopRoutines(const Behaviour& owner);
  std::size_t routineCount() const;

  // ---- used by GameObject
  void componentAttached(Component& component);
  void objectActivated(GameObject& object);
  void objectDeactivated(GameObject& object);
  void behaviourEnabledChanged(Behaviour& behaviour);
  // The script's class does not override that moment (Behaviour::leave): the frame loop drops it.
  void momentLeft(const Behaviour& script, Behaviour::Moment moment);

  // Runs a script moment; an exception is caught and logged with the script's class name, so no
  // exception crosses the frame loop.
  template <class F>
  static void guarded(Behaviour& script, const char* moment, F&& call) {
    try {
      call();
    } catch (const std::exception& e) {
      reportScriptFailure(script, moment, e.what());
    } catch (...) {
      reportScriptFailure(script, moment, "unknown exception");
    }
  }
  // Calls `moment(script)` on every active, enabled script of the object whose class overrides `only`,
  // one of Behaviour::kReportMoments (physics reports, root motion), in the order they were added.
  template <class F>
  static void sendToScripts(GameObject& object, const char* momentName, F&& moment, Behaviour::Moment only) {
    // A script may add scripts while it runs: they come after these and wait for the next report. None
    // leaves the list before the end of the frame.
    const std::vector<Behaviour*>& scripts = object.reportScripts();
    const std::size_t count = scripts.size();
    for (std::size_t i = 0; i < count; ++i) {
      Behaviour* script = scripts[i];
      if (script->overrides(only) && !script->isDestroyed() && script->isActiveAndEnabled())
        guarded(*script, momentName, [&] { moment(*script); });
    }
  }
  static void reportScriptFailure(const Behaviour& script, const char* moment, const char* what);

 private:
  struct TimedCall;
  struct RunningRoutine;

  void applyPendingLoad();
  void unloadScene();
  void buildScene(const SceneInfo& scene);
  void runAwake(Behaviour& b);
  void enableIfActive(Behaviour& b);
  void disableIfEnabled(Behaviour& b);
  void flushPendingAwakes();
  void runFixedSteps();
  void runStarts();
  void resumeRoutines();
  void resumeDueRoutines();
  void runTimedCalls();
  void releaseDestroyed();
  void resume(RunningRoutine& r);
  bool routineReady(const RunningRoutine& r) const;
  void markDestroyed(GameObject& object);

  // The services (service<S>()), in the order they were made; first among the members, so the last
  // to go.
  struct HeldService {
    std::type_index type;
    std::shared_ptr<void> object;
  };
  std::vector<HeldService> services_;
  void* findService(std::type_index type) const;

  std::vector<std::shared_ptr<GameObject>> objects_;
  // The scripts that take part in each per-frame moment (kFixedUpdate to kBeforeDraw, by the index of
  // its bit), each in creation order; entries of scripts that were destroyed or left the moment are
  // null until swept.
  static constexpr std::size_t kMomentCount = 5;
  std::array<std::vector<Behaviour*>, kMomentCount> momentScripts_;
  // Some entry of that moment's list was nulled by momentLeft since the list was last swept.
  std::array<bool, kMomentCount> momentEntriesLeft_{};
  // Whether the frame loop calls the script's per-frame moments: started, not destroyed, active and
  // enabled.
  static bool runsNow(const Behaviour& b) { return b.started_ && !b.isDestroyed() && b.isActiveAndEnabled(); }
  std::vector<Behaviour*> unstarted_;
  // A script got onEnable since the last walk over unstarted_: only such a script can start (it is then
  // awake, active and enabled), so without one the walk is skipped.
  bool startsDue_ = false;
  void runMoment(Behaviour::Moment moment, const char* name, void (Behaviour::*call)());
  std::vector<std::shared_ptr<Component>> pendingAwake_;
  int batchDepth_ = 0;
  bool anyDestroyed_ = false;
  // Objects with changes not yet taken (GameObject::noteChange appends, takeChanges empties).
  friend class GameObject;
  std::vector<GameObject*> changed_;

  std::vector<SceneInfo> scenes_;
  const SceneInfo* active_ = nullptr;
  std::optional<const SceneInfo*> pendingLoad_;

  std::vector<std::unique_ptr<TimedCall>> calls_;
  std::vector<std::unique_ptr<RunningRoutine>> routines_;
  RoutineId nextRoutineId_ = 1;
  bool anyRoutineDied_ = false;  // a routine was marked dead since the list was last swept
  // When the routines can next be due, so that a frame in which none is skips the walk over them (and
  // the reads of one heap entry each): no routine waiting out scaled time comes due before
  // scaledWakeBound_ (game seconds), none waiting out real time before realWakeBound_, and
  // anyFrameWaiter_ says a routine waits for the next frame or a condition (due, or to be asked, every
  // frame). Lowered by every yield (wake()), made exact again by every walk.
  double scaledWakeBound_ = std::numeric_limits<double>::infinity();
  double realWakeBound_ = std::numeric_limits<double>::infinity();
  bool anyFrameWaiter_ = false;
  void wake(const RunningRoutine& r);

  // Calls `hook(system)` on every system, in the order they were added; a system added meanwhile comes
  // after them and takes part at once.
  template <typename Call>
  void runHook(Call call);

  std::vector<std::unique_ptr<WorldSystem>> systems_;
  // Names this world's list of systems as it stands; a fresh number from a program-wide count at
  // construction and at every addSystem, so that no two lists (of this world or another) share one.
  std::uint64_t systemsStamp_;
  Time time_;
  bool quitRequested_ = false;
};

}  // namespace platform
