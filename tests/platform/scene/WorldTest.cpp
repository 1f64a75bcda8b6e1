/*
 * Drives a World by hand, frame by frame, and checks in what order and under what conditions it
 * calls scripts, routines, timed calls, systems and services. Most tests follow one pattern: small
 * helper classes write what is called on them into a journal or counter owned by the test, the
 * test steps the world with run or frame, and the result is compared with an exact list or count.
 * Journals and counters are held by reference and scripts still get calls while their world is
 * torn down, so they are declared before the world and outlive it. Scripts are called in the order
 * they were added, and several tests rely on this to let one script act on a later one within the
 * same pass. Errors are read through a log capture set up just before the calls that should write
 * them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.hpp"
#include "platform/scene/World.hpp"

using namespace platform;

namespace {

// Sixty frames make about one second. The clock is a sum of rounded steps, so the timed tests
// below run a frame or more past a due time instead of stopping exactly on it.
constexpr float kFrame = 1.0f / 60.0f;

// Writes every moment it sees as "<name>.<moment>" into a shared journal.
class Recorder : public Behaviour {
 public:
  // Keeps a reference to the journal, not a copy, so the journal must outlive the script,
  // including the onDisable and onDestroy it may note while its world goes away.
  Recorder(std::vector<std::string>& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
  void awake() override { note("awake"); }
  void onEnable() override { note("onEnable"); }
  void start() override { note("start"); }
  void update() override { note("update"); }
  void lateUpdate() override { note("lateUpdate"); }
  void onGUI() override { note("onGUI"); }
  void onDisable() override { note("onDisable"); }
  void onDestroy() override { note("onDestroy"); }

  void ping() { note("ping"); }
  const OperationTable& operations() const override {
    // Built at the first call and shared by the Recorders after that. It is what the string forms
    // look names up in: invoke("ping") finds the plain call and startRoutine("ticker") the
    // routine, while a name absent here is refused.
    static const OperationTable table =
        OperationTable().call("ping", &Recorder::ping).routine("ticker", &Recorder::ticker);
    return table;
  }
  // Has no end of its own, so it goes on until something stops it. The tick is noted before the
  // wait, hence one tick at the start itself and one more in each later frame.
  Routine ticker() {
    for (;;) {
      note("tick");
      co_await nextFrame();
    }
  }

  void note(const char* moment) { journal_.push_back(name_ + "." + moment); }

 private:
  std::vector<std::string>& journal_;
  std::string name_;
};

// Picks entries by their ending, with case respected: "update" matches "a.update" but not
// "a.lateUpdate", whose U is a capital. The order of the journal is kept.
std::vector<std::string> only(const std::vector<std::string>& journal, std::string_view moment) {
  std::vector<std::string> out;
  for (const auto& e : journal)
    if (e.ends_with(moment)) out.push_back(e);
  return out;
}

// Steps the world by equal unscaled frames; the world applies its own time scale to dt.
void run(World& world, int frames, float dt = kFrame) {
  for (int i = 0; i < frames; ++i) world.frame(dt);
}

}  // namespace

// Compares whole journals, so an extra, missing or misplaced call anywhere in the two frames fails
// the test.
TEST(World, MomentsRunInFrameOrderAndStartFollowsEveryAwakeOfTheScene) {
  std::vector<std::string> journal;
  World world;
  world.registerScene(0, "first", [&](World& w) {
    w.createObject("a").addComponent<Recorder>(journal, "a");
    w.createObject("b").addComponent<Recorder>(journal, "b");
  });
  world.registerScene(1, "second",
                      [&](World& w) { w.createObject("c").addComponent<Recorder>(journal, "c"); });
  ASSERT_TRUE(world.loadSceneNow(0));
  run(world, 2);
  // Eighteen entries: four from the load, two starts, and six in each of the two frames (update,
  // lateUpdate and onGUI for both scripts). One moment passes over both scripts before the next
  // moment begins, and start does not come back in the second frame.
  const std::vector<std::string> expected = {
      "a.awake", "a.onEnable", "b.awake",  "b.onEnable",  // the build, then awakes in creation order
      "a.start", "b.start",    "a.update", "b.update",     "a.lateUpdate", "b.lateUpdate", "a.onGUI",
      "b.onGUI", "a.update",   "b.update", "a.lateUpdate", "b.lateUpdate", "a.onGUI",      "b.onGUI"};
  EXPECT_EQ(journal, expected);

  journal.clear();
  // Unlike loadSceneNow above, this only asks for the load; the old scene stays untouched until
  // the next frame begins its work.
  world.loadScene(1);
  EXPECT_TRUE(journal.empty()) << "a load waits for the next frame";
  run(world, 1);
  // The old scene is taken down completely before the new one is built, one script at a time with
  // onDisable ahead of onDestroy. The new script then gets its start and a full round of moments
  // in that same frame.
  const std::vector<std::string> afterLoad = {"a.onDisable",  "a.onDestroy", "b.onDisable", "b.onDestroy",
                                              "c.awake",      "c.onEnable",  "c.start",     "c.update",
                                              "c.lateUpdate", "c.onGUI"};
  EXPECT_EQ(journal, afterLoad);
  EXPECT_EQ(world.activeScene()->name, "second");
  EXPECT_EQ(world.find("a"), nullptr);
}

TEST(World, ScriptsAddedAtRunTimeAwakeAtOnceAndStartBeforeTheirFirstUpdate) {
  std::vector<std::string> journal;
  World world;
  // Gets a frame behind the world first, so the script below is added to a running world and not
  // as part of a scene being built.
  run(world, 1);
  world.createObject("late").addComponent<Recorder>(journal, "late");
  EXPECT_EQ(journal, (std::vector<std::string>{"late.awake", "late.onEnable"}));
  run(world, 1);
  EXPECT_EQ(only(journal, "start").size(), 1u);
  // Entries 0 and 1 are the awake and onEnable checked above, so the next frame's calls begin at
  // index 2.
  EXPECT_EQ(journal[2], "late.start");
  EXPECT_EQ(journal[3], "late.update");
}

TEST(World, InactiveObjectsAwakeOnFirstActivationAndDeactivationDisables) {
  std::vector<std::string> journal;
  World world;
  GameObject& parent = world.createObject("parent");
  // Must come before the script is added: on an active object awake and onEnable would run at
  // once, and the empty journal below would not hold.
  parent.setActive(false);
  GameObject& child = world.createObject("child", &parent.transform());
  child.addComponent<Recorder>(journal, "child");
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(world.find("child"), nullptr) << "find skips objects that are inactive in the hierarchy";
  parent.setActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"child.awake", "child.onEnable"}));
  EXPECT_EQ(world.find("child"), &child);
  parent.setActive(false);
  EXPECT_EQ(journal.back(), "child.onDisable");
  // The object was switched on and off again between frames, so the script has been awake and
  // enabled but has never been in an update pass; this frame must not give it one.
  run(world, 1);
  EXPECT_TRUE(only(journal, "update").empty());
}

TEST(World, RoutinesEndWithTheirObject) {
  std::vector<std::string> journal;
  World world;
  GameObject& a = world.createObject("a");
  auto& ra = a.addComponent<Recorder>(journal, "a");
  GameObject& b = world.createObject("b");
  auto& rb = b.addComponent<Recorder>(journal, "b");
  // An identifier of 0 means the start was refused, so anything else is a running routine.
  EXPECT_NE(ra.startRoutine("ticker"), 0u);
  EXPECT_NE(rb.startRoutine("ticker"), 0u);
  EXPECT_EQ(only(journal, "tick").size(), 2u) << "a routine runs at once up to its first wait";
  run(world, 1);
  // Two ticks from the starts plus one from each routine in this frame.
  EXPECT_EQ(only(journal, "tick").size(), 4u);

  a.setActive(false);  // deactivation ends the routine; reactivation does not bring it back
  world.destroy(b);
  // Cleared after both routines have lost their object's support but before the object is active
  // again, so any tick found later comes from a routine that wrongly lived on.
  journal.clear();
  a.setActive(true);
  run(world, 3);
  EXPECT_TRUE(only(journal, "tick").empty());
  EXPECT_EQ(world.routineCount(), 0u);
}

TEST(World, RoutineStartedOnInactiveObjectOrByUnknownNameIsRefusedWithOneLine) {
  std::vector<std::string> journal;
  World world;
  GameObject& a = world.createObject("a");
  auto& r = a.addComponent<Recorder>(journal, "a");
  log::Capture cap;
  // The object is still active here, so the unknown name is the sole reason for the refusal; the
  // second attempt uses a known name on an inactive object. Two refusals, one error line each,
  // give the count of 2.
  EXPECT_EQ(r.startRoutine("nope"), 0u);
  a.setActive(false);
  EXPECT_EQ(r.startRoutine("ticker"), 0u);
  EXPECT_EQ(cap.countErrors(), 2);
  EXPECT_EQ(world.routineCount(), 0u);
}

TEST(World, TimedCallsRunOnInactiveObjectsRepeatAndDieWithTheScene) {
  std::vector<std::string> journal;
  World world;
  // Filled in by the scene's build function and valid only while that scene lives. It is last used
  // before the frame that loads scene 1, which destroys the object behind it.
  Recorder* keeper = nullptr;
  world.registerScene(0, "one",
                      [&](World& w) { keeper = &w.createObject("k").addComponent<Recorder>(journal, "k"); });
  world.registerScene(1, "two", [](World&) {});
  world.loadSceneNow(0);
  keeper->invoke("ping", 0.5f);
  keeper->gameObject().setActive(false);
  run(world, 29);  // 0.483 s
  EXPECT_TRUE(only(journal, "ping").empty());
  // Thirty-one frames in all, about 0.517 s. The call is due around frame 30, and the extra frame
  // leaves room for rounding in the clock.
  run(world, 2);
  EXPECT_EQ(only(journal, "ping").size(), 1u) << "a timed call runs even while its object is inactive";

  keeper->gameObject().setActive(true);
  keeper->invokeRepeating("ping", 0.1f, 0.1f);
  run(world, 31);  // about 0.52 s: calls at 0.1, 0.2, 0.3, 0.4, 0.5
  // The earlier single ping plus five repeats; the sixth repeat would be due at 0.6 s, beyond the
  // 0.52 s that were run.
  EXPECT_EQ(only(journal, "ping").size(), 6u);
  // Leaves two timed calls pending at the load, this one and the repeating one. The 120 frames
  // below last about two seconds, so either would show if it survived.
  keeper->invoke("ping", 1.0f);
  world.loadScene(1);
  journal.clear();
  run(world, 120);
  EXPECT_TRUE(only(journal, "ping").empty()) << "no timed call survives a scene load";
}

TEST(World, UnknownTimedCallWritesOneErrorLineAndSchedulesNothing) {
  std::vector<std::string> journal;
  World world;
  auto& r = world.createObject("a").addComponent<Recorder>(journal, "a");
  log::Capture cap;
  r.invoke("missing", 0.1f);
  EXPECT_EQ(cap.countErrors(), 1);
  // The line is opened by the name of the script's own class, so the log tells whose table lacks
  // the operation.
  EXPECT_EQ(cap.count("Recorder: no operation named missing"), 1);
  EXPECT_FALSE(r.isInvoking("missing"));
  // Twenty frames are about 0.33 s, well past the 0.1 s delay. A call that had been scheduled
  // despite the error would come due here and could write a second line.
  run(world, 20);
  EXPECT_EQ(cap.countErrors(), 1);
}

TEST(World, DestroyIsDeferredButReadsAsMissingAtOnce) {
  std::vector<std::string> journal;
  World world;
  GameObject& parent = world.createObject("parent");
  GameObject& child = world.createObject("child", &parent.transform());
  auto& script = child.addComponent<Recorder>(journal, "child");
  // Two ways of watching the same object: a Ref turns false as soon as the object is marked
  // destroyed, while the weak pointer below shows when its memory is really released.
  Ref<GameObject> parentRef = parent.ref();
  Ref<Recorder> scriptRef = child.getRef<Recorder>();
  std::weak_ptr<GameObject> memory = parent.weak_from_this();

  world.destroy(parent);
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(scriptRef) << "children go with their parent";
  EXPECT_EQ(world.find("child"), nullptr);
  EXPECT_FALSE(memory.expired()) << "memory lives until the end of the frame";
  EXPECT_TRUE(only(journal, "onDestroy").empty());
  (void)script;
  // The end of this frame is where the deferred work happens: onDestroy runs once and the memory
  // goes. The script is skipped by the update pass that comes before that.
  run(world, 1);
  EXPECT_TRUE(memory.expired());
  EXPECT_EQ(only(journal, "onDestroy").size(), 1u);
  EXPECT_TRUE(only(journal, "update").empty()) << "a destroyed script is not updated in its last frame";
}

TEST(World, ObjectsKeptAcrossLoadsSurviveWithTheirChildren) {
  std::vector<std::string> journal;
  World world;
  world.registerScene(0, "one", [&](World& w) {
    GameObject& keep = w.createObject("keep");
    // Only the root is marked below; the child and its script must survive merely by hanging under
    // it.
    w.createObject("keepChild", &keep.transform()).addComponent<Recorder>(journal, "kc");
    w.keepAcrossLoads(keep);
    w.createObject("gone");
  });
  world.registerScene(1, "two", [](World& w) { w.createObject("fresh"); });
  world.loadSceneNow(0);
  world.loadScene(1);
  run(world, 1);
  EXPECT_NE(world.find("keep"), nullptr);
  EXPECT_NE(world.find("keepChild"), nullptr);
  EXPECT_EQ(world.find("gone"), nullptr);
  EXPECT_NE(world.find("fresh"), nullptr);
  EXPECT_TRUE(only(journal, "onDestroy").empty());
}

TEST(World, UnknownSceneWritesOneErrorLineAndKeepsTheCurrentScene) {
  World world;
  world.registerScene(0, "one", [](World& w) { w.createObject("x"); });
  world.loadSceneNow(0);
  log::Capture cap;
  EXPECT_FALSE(world.loadScene(7));
  EXPECT_FALSE(world.loadScene("nowhere"));
  // A frame is needed because a load request takes effect at the next one; if either refused
  // request had been queued, the scene would change here.
  run(world, 1);
  EXPECT_EQ(cap.count("Scene not found: 7"), 1);
  EXPECT_EQ(cap.count("Scene not found: nowhere"), 1);
  EXPECT_EQ(world.activeScene()->name, "one");
  EXPECT_NE(world.find("x"), nullptr);
}

namespace {
class Waiter : public Behaviour {
 public:
  int scaledDone = 0, realDone = 0;
  bool flag = false;
  int untilDone = 0;
  Routine scaled() {
    co_await wait(1.0f);
    ++scaledDone;
  }
  Routine real() {
    co_await waitRealtime(1.0f);
    ++realDone;
  }
  // The test is a lambda that reads the flag through this each time it is asked, so a change made
  // from outside between two frames ends the wait in the next frame.
  Routine condition() {
    co_await until([this] { return flag; });
    ++untilDone;
  }
};
}  // namespace

TEST(World, ScaledWaitsStopAtTimeScaleZeroAndRealTimeWaitsDoNot) {
  World world;
  auto& w = world.createObject("w").addComponent<Waiter>();
  w.startRoutine(w.scaled());
  w.startRoutine(w.real());
  w.startRoutine(w.condition());
  world.setTimeScale(0.0f);
  // Seventy frames are about 1.17 s of real time and none of scaled time, so the real-time wait of
  // one second ends and the scaled one has not moved at all.
  run(world, 70);
  EXPECT_EQ(w.scaledDone, 0);
  EXPECT_EQ(w.realDone, 1);
  EXPECT_EQ(w.untilDone, 0);
  w.flag = true;
  run(world, 1);
  EXPECT_EQ(w.untilDone, 1);
  world.setTimeScale(1.0f);
  // The scaled wait still has its whole second ahead of it, as no scaled time passed before. Sixty
  // frames make that second and one more covers rounding.
  run(world, 61);
  EXPECT_EQ(w.scaledDone, 1);
}

namespace {
// Counts, outside itself, the timed waits it gets through.
class Sleeper : public Behaviour {
 public:
  explicit Sleeper(int& woke) : woke_(woke) {}
  Routine sleep() {
    co_await wait(1.0f);
    ++woke_;
  }

 private:
  // Lives outside the script because the script may be destroyed before the test reads the count.
  int& woke_;
};

// From its update, destroys its victim once one second has passed, or deactivates it after a tenth of a
// second and activates it again after two tenths.
class Breaker : public Behaviour {
 public:
  GameObject* victim = nullptr;
  bool deactivate = false;
  void update() override {
    if (!victim) return;
    const double t = time().time;
    // The sleeper's wait begins at clock zero and lasts one second, so this first holds in the
    // very frame the wait comes due. The test then expects no wake, which means a routine due in a
    // frame must not resume after an update of that frame destroyed its script.
    if (!deactivate && t >= 1.0) {
      world().destroy(*victim);
      victim = nullptr;
    } else if (deactivate && t >= 0.2) {
      victim->setActive(true);
      victim = nullptr;
    } else if (deactivate && t >= 0.1) {
      victim->setActive(false);
    }
  }
};
}  // namespace

TEST(World, ATimedWaitWhoseScriptDiedOrSleptMeanwhileIsNeverResumed) {
  for (const bool deactivate : {false, true}) {
    SCOPED_TRACE(deactivate ? "deactivated and activated again before it is due"
                            : "destroyed as it comes due");
    World world;
    int woke = 0;
    GameObject& victim = world.createObject("victim");
    auto& sleeper = victim.addComponent<Sleeper>(woke);
    sleeper.startRoutine(sleeper.sleep());
    auto& breaker = world.createObject("breaker").addComponent<Breaker>();
    breaker.victim = &victim;
    breaker.deactivate = deactivate;
    // Ninety frames are 1.5 s, half a second past the due time, so a wait that was merely delayed
    // would also be caught.
    run(world, 90);
    EXPECT_EQ(woke, 0);
    EXPECT_EQ(world.routineCount(), 0u);
  }
  // And without either, the same wait is got through once.
  World world;
  // The control run: the same wait over the same ninety frames does finish here, which proves that
  // the zeros above come from the destruction and deactivation and not from too short a run.
  int woke = 0;
  auto& sleeper = world.createObject("sleeper").addComponent<Sleeper>(woke);
  sleeper.startRoutine(sleeper.sleep());
  run(world, 90);
  EXPECT_EQ(woke, 1);
}

namespace {
class Thrower : public Behaviour {
 public:
  int updates = 0;
  void update() override {
    // Counted before the throw, so the count shows how often the script was called, not how often
    // it finished.
    ++updates;
    throw std::runtime_error("boom");
  }
};
}  // namespace

TEST(World, AnExceptionInAScriptIsLoggedAndTheFrameGoesOn) {
  std::vector<std::string> journal;
  World world;
  auto& t = world.createObject("t").addComponent<Thrower>();
  // Added after the thrower and so updated after it; its two updates show that the exception ends
  // only the one call and not the rest of the pass.
  world.createObject("r").addComponent<Recorder>(journal, "r");
  log::Capture cap;
  run(world, 2);
  EXPECT_EQ(t.updates, 2);
  EXPECT_EQ(cap.count("Thrower.update failed: boom"), 2);
  EXPECT_EQ(only(journal, "update").size(), 2u);
}

namespace {
class FixedCounter : public Behaviour {
 public:
  int steps = 0;
  void fixedUpdate() override { ++steps; }
};
}  // namespace

TEST(World, FixedStepsFollowScaledTime) {
  World world;
  auto& f = world.createObject("f").addComponent<FixedCounter>();
  run(world, 61);  // the first frame only starts the script
  // Sixty counted frames are one second, and 50 steps in it mean a fixed step of 0.02 s. The
  // tolerance of one allows for time left over between frames and steps.
  EXPECT_NEAR(f.steps, 50, 1);
  world.setTimeScale(0.5f);
  f.steps = 0;
  run(world, 60);
  EXPECT_NEAR(f.steps, 25, 1);
  f.steps = 0;
  world.setTimeScale(1.0f);
  // Five seconds would need about 250 steps of 0.02 s; the world runs only its per-frame maximum,
  // so one long frame cannot cause an ever longer next one.
  world.frame(5.0f);  // a stall: bounded catch-up
  EXPECT_EQ(f.steps, world.time().maxFixedStepsPerFrame);
}

namespace {
// Classes that override per-frame moments in the ways scripts do: publicly, protected, through a base.
class UpdatesOnly : public Behaviour {
 public:
  int updates = 0;
  void update() override { ++updates; }
};
class LateAndFixed : public Behaviour {
 public:
  int lates = 0, fixeds = 0;

 protected:
  // Protected here but still reached, since the world calls it through Behaviour and C++ checks
  // access against the class the call is made through, not the overriding one.
  void lateUpdate() override { ++lates; }
  void fixedUpdate() override { ++fixeds; }
};
class InheritsUpdate : public UpdatesOnly {};
class Quiet : public Behaviour {};
class TakesRootMotion : public Behaviour {
 public:
  void onAnimatorMove() override {}
};
// Writes its number into `heard` at each root-motion hand-over.
class Counted : public Behaviour {
 public:
  Counted(int n, std::vector<int>& heard) : id(n), heard_(&heard) {}
  void onAnimatorMove() override { heard_->push_back(id); }
  int id;

 private:
  std::vector<int>* heard_;
};
class DrawsLate : public Behaviour {
 public:
  std::vector<std::string>* journal = nullptr;
  void lateUpdate() override { journal->push_back("lateUpdate"); }
  void beforeDraw() override { journal->push_back("beforeDraw"); }
};
// Stands in for a renderer. Its render asks the world to prepare a draw only when told to; the
// world then calls the prepareDraw hook of its systems first and the beforeDraw of its scripts
// after that.
class DrawingSystem : public WorldSystem {
 public:
  explicit DrawingSystem(std::vector<std::string>& journal, bool draws) : journal_(journal), draws_(draws) {}
  void prepareDraw(World&) override { journal_.push_back("system.prepareDraw"); }
  void render(World& world) override {
    if (draws_) world.prepareDraw();
  }

 private:
  std::vector<std::string>& journal_;
  bool draws_;
};
class HearsTriggerStays : public Behaviour {
 protected:
  void onTriggerStay(Collider&) override {}
};
class HearsCollisions : public HearsTriggerStays {
 public:
  void onCollisionEnter(const Collision&) override {}
  void onCollisionExit(const Collision&) override {}
};
}  // namespace

// A script leaves a moment at its first call when its class does not override it, and keeps every moment
// it overrides, publicly, protected or through a base; the scripts around it run as before.
TEST(World, OnlyTheMomentsAScriptOverridesAreCalledAndEachOfThemIs) {
  World world;
  auto& o = world.createObject("Scripts");
  auto& quiet = o.addComponent<Quiet>();
  auto& inherited = o.addComponent<InheritsUpdate>();
  auto& late = o.addComponent<LateAndFixed>();
  auto& hears = o.addComponent<HearsCollisions>();
  auto& mover = o.addComponent<TakesRootMotion>();
  // Quiet does not override beforeDraw, yet the check below still finds it taken, because a script
  // that has not started is not called and so has not had the chance to drop the moment.
  world.prepareDraw();  // not started yet: nothing is called
  EXPECT_TRUE(quiet.overrides(Behaviour::kBeforeDraw));
  run(world, 6, 0.02f);
  // Now the scripts have started, so this call lets those without a beforeDraw drop it; the frames
  // alone never do, as no system here draws.
  world.prepareDraw();
  EXPECT_EQ(inherited.updates, 6) << "an update inherited from a base class runs";
  EXPECT_EQ(late.lates, 6) << "protected overrides run";
  EXPECT_EQ(late.fixeds, 5) << "every fixed step after its start (the first frame's step comes before it)";
  // Expected bits for the five per-frame moments checked in the loop below. Reports such as
  // collisions or root motion are not among them, so the scripts that override only reports have
  // zero here.
  const struct {
    const Behaviour* script;
    unsigned takes;  // of the per-frame moments
  } expected[] = {
      {&quiet, 0u},
      {&inherited, Behaviour::kUpdate},
      {&late, Behaviour::kLateUpdate | Behaviour::kFixedUpdate},
      {&hears, 0u},
      {&mover, 0u},
  };
  for (const auto& e : expected)
    for (unsigned m : {Behaviour::kFixedUpdate, Behaviour::kUpdate, Behaviour::kLateUpdate, Behaviour::kOnGUI,
                       Behaviour::kBeforeDraw})
      EXPECT_EQ(e.script->overrides(static_cast<Behaviour::Moment>(m)), (e.takes & m) != 0)
          << e.script->kindName() << " moment " << m;
  // Reports: a script leaves a report moment at its first delivery, unless its class takes it.
  World::sendToScripts(
      o, "onAnimatorMove", [](Behaviour& b) { b.onAnimatorMove(); }, Behaviour::kAnimatorMove);
  EXPECT_TRUE(mover.overrides(Behaviour::kAnimatorMove));
  EXPECT_FALSE(quiet.overrides(Behaviour::kAnimatorMove));
  EXPECT_FALSE(hears.overrides(Behaviour::kAnimatorMove));
  EXPECT_TRUE(hears.overrides(Behaviour::kCollisionEnter)) << "never delivered: still taken";
}

// A script answers isActiveAndEnabled and isDestroyed from its object's state as it is now, however
// that state came about.
TEST(World, ScriptsSeeTheirObjectsActiveAndDestroyedStateAtOnce) {
  World world;
  GameObject& off = world.createObject("off");
  off.setActive(false);
  GameObject& mover = world.createObject("mover");
  auto& moving = mover.addComponent<Quiet>();
  auto& addedWhileOff = off.addComponent<Quiet>();
  EXPECT_FALSE(addedWhileOff.isActiveAndEnabled()) << "added to an inactive object";

  mover.transform().setParent(&off.transform());
  EXPECT_FALSE(moving.isActiveAndEnabled()) << "moved under an inactive parent";
  off.setActive(true);
  EXPECT_TRUE(moving.isActiveAndEnabled());
  EXPECT_TRUE(addedWhileOff.isActiveAndEnabled());
  moving.setEnabled(false);
  EXPECT_FALSE(moving.isActiveAndEnabled()) << "disabled on its own";
  moving.setEnabled(true);
  mover.transform().setParent(nullptr);
  off.setActive(false);
  EXPECT_TRUE(moving.isActiveAndEnabled()) << "no longer under the inactive object";

  world.destroy(off);
  EXPECT_TRUE(addedWhileOff.isDestroyed());
  EXPECT_FALSE(moving.isDestroyed());
  // Still allowed to touch the object: destroying is deferred, and no frame has run since, so its
  // memory is there. The new script takes over the destroyed state of the object it joins.
  auto& addedAfter = off.addComponent<Quiet>();
  EXPECT_TRUE(addedAfter.isDestroyed()) << "added to an object already destroyed";
  // Destroys the one script and not its object, in contrast to the destroy of a whole object
  // above.
  world.destroy(moving);
  EXPECT_TRUE(moving.isDestroyed());
  EXPECT_FALSE(mover.isDestroyed());
}

// What only a drawing shows is brought up to date by whoever draws, after lateUpdate and before the
// draw; a frame that nobody draws skips it.
TEST(World, BeforeDrawRunsOnlyWhenTheWorldIsAboutToBeDrawn) {
  for (const bool draws : {false, true}) {
    std::vector<std::string> journal;
    World world;
    world.addSystem(std::make_unique<DrawingSystem>(journal, draws));
    auto& script = world.createObject("Car").addComponent<DrawsLate>();
    script.journal = &journal;
    run(world, 2);
    const std::vector<std::string> drawn{"lateUpdate", "system.prepareDraw", "beforeDraw",
                                         "lateUpdate", "system.prepareDraw", "beforeDraw"};
    const std::vector<std::string> undrawn{"lateUpdate", "lateUpdate"};
    EXPECT_EQ(journal, draws ? drawn : undrawn) << "drawn: " << draws;
    journal.clear();
    script.setEnabled(false);
    // Called directly, so the result is the same in both rounds whether or not the system draws by
    // itself. The system's hook still runs; only the disabled script is passed over.
    world.prepareDraw();
    EXPECT_EQ(journal, (std::vector<std::string>{"system.prepareDraw"})) << "a disabled script is left alone";
  }
}

// A report reaches the object's scripts that take it, in the order they were added; a script destroyed
// earlier in the frame is passed by, one added while the report runs waits for the next.
TEST(World, ReportsReachTheScriptsThatTakeThemInOrder) {
  World world;
  GameObject& car = world.createObject("Car");
  std::vector<int> heard;
  auto send = [&] {
    World::sendToScripts(
        car, "onAnimatorMove", [](Behaviour& b) { b.onAnimatorMove(); }, Behaviour::kAnimatorMove);
  };
  car.addComponent<Counted>(1, heard);
  car.addComponent<Quiet>();
  auto& second = car.addComponent<Counted>(2, heard);
  car.addComponent<Counted>(3, heard);
  // Besides the three numbers heard, this first delivery takes the Quiet script off the report, as
  // it has no onAnimatorMove of its own.
  send();
  EXPECT_EQ(heard, (std::vector<int>{1, 2, 3}));

  heard.clear();
  world.destroy(second);
  World::sendToScripts(
      car, "onAnimatorMove",
      [&](Behaviour& b) {
        b.onAnimatorMove();
        // True just once, after script 1 has written its number, so a single script is added in
        // the middle of the delivery. Quiet already dropped this report and is not called,
        // otherwise the size would still be 1 at its turn and a second script would be added.
        if (heard.size() == 1) car.addComponent<Counted>(4, heard);
      },
      Behaviour::kAnimatorMove);
  EXPECT_EQ(heard, (std::vector<int>{1, 3})) << "the destroyed one is passed by, the new one waits";
  run(world, 1);
  heard.clear();
  send();
  EXPECT_EQ(heard, (std::vector<int>{1, 3, 4}));
  // The four are 1, Quiet, 3 and 4. The list holds scripts whether or not they take a given
  // report, so Quiet is still in it.
  EXPECT_EQ(car.reportScripts().size(), 4u) << "the destroyed script left the list with its frame";
}

namespace {
// Systems that write the hooks they are called for into a journal.
class PollsAndRenders : public WorldSystem {
 public:
  explicit PollsAndRenders(std::vector<std::string>& journal, std::string name = "polls")
      : journal_(journal), name_(std::move(name)) {}
  void pollInput(World&) override { journal_.push_back(name_ + ".pollInput"); }
  void render(World&) override { journal_.push_back(name_ + ".render"); }

 protected:
  std::vector<std::string>& journal_;
  std::string name_;
};
class AlsoPresents : public PollsAndRenders {
 public:
  using PollsAndRenders::PollsAndRenders;
  void present(World&) override { journal_.push_back(name_ + ".present"); }
};
class Steps : public WorldSystem {
 public:
  explicit Steps(std::vector<std::string>& journal) : journal_(journal) {}
  void fixedStep(World&, float) override { journal_.push_back("steps.fixedStep"); }
  void animate(World&, float) override { journal_.push_back("steps.animate"); }
  void sceneUnloaded(World&) override { journal_.push_back("steps.sceneUnloaded"); }

 private:
  std::vector<std::string>& journal_;
};
class Idle : public WorldSystem {};
}  // namespace

TEST(World, SystemsAreCalledForTheHooksTheyOverrideInTheOrderTheyWereAdded) {
  std::vector<std::string> journal;
  World world;
  world.registerScene(0, "empty", [](World&) {});
  world.addSystem(std::make_unique<PollsAndRenders>(journal, "first"));
  world.addSystem(std::make_unique<Steps>(journal));
  // Overrides no hook, so it must leave no trace and must not disturb the order of the systems
  // around it.
  world.addSystem(std::make_unique<Idle>());
  // Handed over as its base class, the system is still called for the hook only its own class has.
  std::unique_ptr<PollsAndRenders> derived = std::make_unique<AlsoPresents>(journal, "second");
  world.addSystem(std::move(derived));
  world.frame(0.02f);  // exactly one fixed step
  // Grouped by hook and not by system: both pollInput calls come first, then the fixed step and
  // the animation, then both renders and the present. Within one hook the order is the one the
  // systems were added in.
  EXPECT_EQ(journal,
            (std::vector<std::string>{"first.pollInput", "second.pollInput", "steps.fixedStep",
                                      "steps.animate", "first.render", "second.render", "second.present"}));
  journal.clear();
  // No scene was active before this, yet the systems are told of an unload all the same; a
  // sceneUnloaded hook must cope with there being nothing to clear.
  world.loadSceneNow(0);
  EXPECT_EQ(journal, (std::vector<std::string>{"steps.sceneUnloaded"}));
}

TEST(World, ASystemLookupNoticesAddedSystemsAndTellsWorldsApart) {
  std::vector<std::string> journal;
  auto first = std::make_unique<World>();
  World second;
  EXPECT_EQ(first->system<Steps>(), nullptr);
  // The answer must be the same on the second ask, and a remembered "none" must not outlast the
  // addSystem below.
  EXPECT_EQ(first->system<Steps>(), nullptr) << "asked again, still none";
  auto steps = std::make_unique<Steps>(journal);
  Steps* added = steps.get();
  first->addSystem(std::move(steps));
  EXPECT_EQ(first->system<Steps>(), added) << "the system added since the last question";
  EXPECT_EQ(second.system<Steps>(), nullptr) << "another world has none";
  EXPECT_EQ(first->system<Steps>(), added);
  EXPECT_EQ(first->system<WorldSystem>(), added) << "found by any class it is";
  first->addSystem(std::make_unique<AlsoPresents>(journal));
  // Only one system fits either class, the AlsoPresents just added, so asking for its base must
  // give the same pointer. The check after it rules out that both were merely null.
  EXPECT_EQ(first->system<PollsAndRenders>(), first->system<AlsoPresents>());
  EXPECT_NE(first->system<PollsAndRenders>(), nullptr);
  first.reset();
  // If a remembered lookup were told apart by the world's address alone, this world could be
  // handed the Steps that died with the first one.
  World third;  // may take the place of the first in memory
  EXPECT_EQ(third.system<Steps>(), nullptr);
}

// Only a script that got onEnable can start; each way of getting there brings the start before its first
// update, in the frame after.
TEST(World, ScriptsEnabledOrActivatedLaterStartBeforeTheirFirstUpdate) {
  for (const bool byActivation : {false, true}) {
    std::vector<std::string> journal;
    World world;
    GameObject& object = world.createObject("late");
    if (byActivation) object.setActive(false);
    auto& script = object.addComponent<Recorder>(journal, "late");
    // The script has already had awake and onEnable here, as its object is active, and is switched
    // off before any frame could start it. In the activation round it has had neither. Both must
    // end up with the same start.
    if (!byActivation) script.setEnabled(false);
    run(world, 3);
    EXPECT_TRUE(only(journal, "start").empty()) << "by activation: " << byActivation;
    journal.clear();
    if (byActivation)
      object.setActive(true);
    else
      script.setEnabled(true);
    run(world, 2);
    const auto starts = only(journal, "start");
    ASSERT_EQ(starts.size(), 1u) << "by activation: " << byActivation;
    const auto first = std::ranges::find(journal, "late.start");
    // Guards the read of the entry after the start; without it a start at the very end of the
    // journal would be read past.
    ASSERT_NE(first + 1, journal.end());
    EXPECT_EQ(*(first + 1), "late.update") << "by activation: " << byActivation;
  }
}

namespace {
// Counts its updates, also in `tally` when set (which outlives it); `before`, when set, runs first in
// each of its updates (to change another script in the middle of the pass).
class Changer : public Behaviour {
 public:
  std::function<void()> before;
  int updates = 0;
  int* tally = nullptr;
  void update() override {
    ++updates;
    if (tally) ++*tally;
    // Runs after this script's own counting and before the pass moves on, so what it changes about
    // a script added later already decides whether that one is called in the same pass.
    if (before) before();
  }
};
}  // namespace

// Whether a script runs follows every change of its state at once, also one made by a script earlier
// in the same pass, and back again.
TEST(World, AScriptStopsAndResumesRunningInThePassItsStateChangesIn) {
  struct Scene {
    Changer& script;
    GameObject& parent;
    GameObject& inactive;
  };
  struct Case {
    const char* what;
    std::function<void(Scene&)> stop, resume;
  };
  const Case cases[] = {
      {"disabled", [](Scene& s) { s.script.setEnabled(false); }, [](Scene& s) { s.script.setEnabled(true); }},
      {"object deactivated", [](Scene& s) { s.script.gameObject().setActive(false); },
       [](Scene& s) { s.script.gameObject().setActive(true); }},
      {"parent deactivated", [](Scene& s) { s.parent.setActive(false); },
       [](Scene& s) { s.parent.setActive(true); }},
      {"moved under an inactive object",
       [](Scene& s) { s.script.transform().setParent(&s.inactive.transform()); },
       [](Scene& s) { s.script.transform().setParent(&s.parent.transform()); }},
  };
  // The script that makes the changes is created before the one it changes, and so updates before
  // it. With the order reversed, each change would show only one frame later and the counts below
  // would be off by one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    auto& first = world.createObject("first").addComponent<Changer>();
    GameObject& parent = world.createObject("parent");
    GameObject& inactive = world.createObject("inactive");
    inactive.setActive(false);
    auto& second = world.createObject("second", &parent.transform()).addComponent<Changer>();
    Scene scene{second, parent, inactive};
    run(world, 1);
    ASSERT_EQ(second.updates, 1);
    // Stays in place for both frames, so the stop is applied a second time to a script that is
    // already stopped; the same holds for the resume below. Repeating either must change nothing.
    first.before = [&] { c.stop(scene); };
    run(world, 2);
    EXPECT_EQ(second.updates, 1) << "stopped by the script before it in the pass";
    first.before = [&] { c.resume(scene); };
    run(world, 2);
    // One update from the first frame plus two from the frames with the resume, the first of which
    // already counts because the change came earlier in its pass.
    EXPECT_EQ(second.updates, 3) << "running again in the pass that resumed it";
    EXPECT_EQ(first.updates, 5);
  }
}

// A script destroyed (itself or with its object) earlier in a pass is not called; once released, the
// scripts added after it run or wait by their own state, not by whatever the released one's was.
TEST(World, DestroyedScriptsStopAtOnceAndLaterScriptsRunByTheirOwnState) {
  World world;
  auto& first = world.createObject("first").addComponent<Changer>();
  auto& own = world.createObject("own").addComponent<Changer>();
  GameObject& doomed = world.createObject("doomed");
  auto& withObject = doomed.addComponent<Changer>();
  // Kept outside the scripts, as both are released at the end of the next frame and their own
  // counters go with them.
  int ownUpdates = 0, withObjectUpdates = 0;
  own.tally = &ownUpdates;
  withObject.tally = &withObjectUpdates;
  run(world, 1);
  first.before = [&] {
    world.destroy(own);
    world.destroy(doomed);
  };
  run(world, 1);  // released at its end
  EXPECT_EQ(ownUpdates, 1);
  EXPECT_EQ(withObjectUpdates, 1);
  // The hook holds references to two scripts' owners that are released by now, so it must not run
  // again in the frames below.
  first.before = nullptr;

  GameObject& off = world.createObject("off");
  off.setActive(false);
  auto& waiting = off.addComponent<Changer>();
  auto& disabled = world.createObject("disabled").addComponent<Changer>();
  disabled.setEnabled(false);
  auto& fresh = world.createObject("fresh").addComponent<Changer>();
  run(world, 3);
  EXPECT_EQ(waiting.updates, 0) << "on an inactive object";
  EXPECT_EQ(disabled.updates, 0) << "disabled";
  EXPECT_EQ(fresh.updates, 3);
  off.setActive(true);
  disabled.setEnabled(true);
  run(world, 1);
  EXPECT_EQ(waiting.updates, 1);
  EXPECT_EQ(disabled.updates, 1);
  // One update in each of the 1 + 1 + 3 + 1 frames: destroying its neighbours did not cost this
  // script any.
  EXPECT_EQ(first.updates, 6);
}

namespace {

// Services that say when they are made and go, one of them built on the other.
std::vector<std::string>* serviceLog = nullptr;
// Its destructor writes through the shared log pointer, so that pointer must be set for as long as
// any Store lives.
struct Store {
  int value = 0;
  ~Store() { serviceLog->push_back("store gone"); }
};
struct Settings {
  // Asking for the Store inside the constructor makes the Store first and lets it outlive the
  // Settings, since services go in reverse order of making. That is what allows the destructor to
  // read the store's value.
  explicit Settings(World& world) : store(world.service<Store>()) { store.value = 5; }
  ~Settings() { serviceLog->push_back("settings gone (store " + std::to_string(store.value) + ")"); }
  Store& store;
};
class Closer : public Behaviour {
 public:
  // Runs while the world is being taken down and still asks for a service, which works only
  // because objects go before services.
  void onDestroy() override {
    serviceLog->push_back("script sees store " + std::to_string(world().service<Store>().value));
  }
};

}  // namespace

TEST(World, ServicesAreOnePerWorldMadeOnFirstAskAndGoAfterTheObjectsLastMadeFirst) {
  std::vector<std::string> lines;
  serviceLog = &lines;
  {
    World world;
    Settings& settings = world.service<Settings>();
    EXPECT_EQ(&world.service<Settings>(), &settings) << "asked again: the same one";
    EXPECT_EQ(&world.service<Store>(), &settings.store) << "the one the settings took";
    world.service<Store>().value = 7;
    world.createObject("closer").addComponent<Closer>();

    // Declared after the other world and so destroyed before it, which puts its "store gone" at
    // the head of the expected lines. The 0 shows that neither the 5 nor the 7 written to the
    // first world's store reached it.
    World fresh;
    EXPECT_EQ(fresh.service<Store>().value, 0) << "another world has its own, in its start-up state";
  }
  // Reset only after the block has ended, because the destructors of both worlds write through it.
  serviceLog = nullptr;
  // First the second world's store, then the first world: its script goes first and reads the 7
  // that replaced the 5 set by the settings, then the settings, then the store they were built on.
  EXPECT_EQ(lines, (std::vector<std::string>{"store gone", "script sees store 7", "settings gone (store 7)",
                                             "store gone"}));
}
