/*
 * Plays animators and clip players in a small world, frame by frame, and checks what they leave
 * behind. A typical test builds clips, puts them into the states of an AnimatorController, hands
 * that controller to an Animator on an object, sets parameters and then runs frames, in which the
 * world's AnimationSystem advances the animator. Results are read from the animator's state and
 * normalized time, from the transforms of the object and its named children, from captured log
 * lines, and from two small scripts that count event calls and root motion. Time is counted in
 * frames of a sixtieth of a second, so the frame counts in the tests stand for exact moments in a
 * clip.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationSystem.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/anim/ClipPlayer.hpp"
#include "platform/anim/IntroCamera.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/SameBits.hpp"
#include "platform/scene/World.hpp"

using namespace platform;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The angle between two rotations, in degrees.
float degreesBetween(const glm::quat& a, const glm::quat& b) {
  // The dot product of two unit quaternions is the cosine of half the angle between them, hence
  // the factor 2. The absolute value makes q and -q, which are the same rotation, give 0 degrees,
  // and the min keeps rounding from pushing the argument above 1, where acos returns NaN.
  return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}
// glm's constructor takes w first, so this is the rotation by nothing.
const glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);

// The clip starts without curves, events or root motion. Tests that need them fill them in through
// the returned pointer before the clip goes into a state or a player.
std::shared_ptr<AnimationClip> clip(std::string name, float length, bool loop) {
  auto c = std::make_shared<AnimationClip>();
  c->name = std::move(name);
  c->length = length;
  c->loop = loop;
  return c;
}

// Each test gets a fresh world, and the system is added before a test can create an animator; an
// animator in a world without it does not play.
struct AnimWorld : ::testing::Test {
  AnimWorld() { world.addSystem(std::make_unique<AnimationSystem>()); }
  void run(int frames, float dt = kFrame) {
    for (int i = 0; i < frames; ++i) world.frame(dt);
  }
  // Runs until the animator is in `state` or `limit` seconds pass; returns the seconds taken.
  float runUntilState(Animator& a, std::string_view state, float limit) {
    // The state is tested before each frame, so an animator already there gives 0, and one that
    // doesn't arrive gives about `limit`, which fails the caller's range check. The result is a
    // whole number of frames, which is why callers allow two frames of tolerance. During a
    // cross-fade the source still counts as the current state, so waiting for a fade's target
    // includes the fade.
    float t = 0.0f;
    while (!a.isInState(state) && t < limit) {
      world.frame(kFrame);
      t += kFrame;
    }
    return t;
  }
  World world;
};

// Counts the named operations that animation events call on it.
class EventSink : public Behaviour {
 public:
  void hit() { ++hits; }
  void stepped() { ++steps; }
  const OperationTable& operations() const override {
    // The names given here are what a clip's events must spell, not the C++ method names. The
    // table is static, so it is built at the first call and the returned reference stays valid.
    static const OperationTable table =
        OperationTable().call("Hit", &EventSink::hit).call("Stepped", &EventSink::stepped);
    return table;
  }
  int hits = 0;
  int steps = 0;
};

// Takes root motion and records what the animator hands it.
class MotionTaker : public Behaviour, public RootMotionReceiver {
 public:
  // Needs an Animator on the same object, as the pointer is used unchecked. The movement adds up
  // over the frames, while the velocity is that of the latest frame.
  void onAnimatorMove() override {
    auto* a = gameObject().getComponent<Animator>();
    moved += a->deltaPosition();
    lastVelocity = a->velocity();
    ++calls;
  }
  glm::vec3 moved{0.0f};
  glm::vec3 lastVelocity{0.0f};
  int calls = 0;
};

}  // namespace

TEST_F(AnimWorld, DampedFloatEasesTowardItsTargetWithoutOvershootAndPlainSetsAreImmediate) {
  auto c = std::make_shared<AnimatorController>("c");
  c->addFloat("Vertical");
  c->addState({.name = "Idle", .motion = Motion::single(clip("idle", 1.0f, true))});
  Animator& a = world.createObject("model").addComponent<Animator>(c);

  float previous = 0.0f;
  float at100ms = 0.0f;
  // The damped set is a step, not a lasting order: it moves the value part of the way for the time
  // given, so it has to be repeated each frame. Thirty calls make half a second.
  for (int i = 1; i <= 30; ++i) {
    a.setFloat("Vertical", 1.0f, 0.1f, kFrame);
    const float v = a.getFloat("Vertical");
    EXPECT_GE(v, previous) << "frame " << i;
    EXPECT_LE(v, 1.0f) << "frame " << i;
    previous = v;
    // Six frames of a sixtieth of a second are 0.1 s, one full damping time.
    if (i == 6) at100ms = v;
  }
  // A critically damped spring of 0.1 s is about 60 % of the way after 0.1 s and done after 0.5 s.
  EXPECT_NEAR(at100ms, 0.59f, 0.05f);
  EXPECT_GT(previous, 0.99f);

  // A time step of 0 with damping on must neither move the value nor divide by the step.
  a.setFloat("Vertical", -1.0f, 0.1f, 0.0f);
  EXPECT_FLOAT_EQ(a.getFloat("Vertical"), previous) << "no time passed, so no change";
  a.setFloat("Vertical", -1.0f, 0.0f, kFrame);
  EXPECT_FLOAT_EQ(a.getFloat("Vertical"), -1.0f) << "no damping: set at once";
  a.setFloat("Vertical", 0.25f);
  EXPECT_FLOAT_EQ(a.getFloat("Vertical"), 0.25f);
}

TEST_F(AnimWorld, UnknownOrMistypedParametersWriteOneLineAndReadAsZero) {
  auto c = std::make_shared<AnimatorController>("c");
  c->addBool("IsMove");
  c->addState({.name = "Idle", .motion = Motion::single(clip("idle", 1.0f, true))});
  Animator& a = world.createObject("model").addComponent<Animator>(c);
  // The capture starts after the setup, so the counts cover the parameter calls alone.
  log::Capture cap;
  a.setFloat("Steering", 0.5f, 0.1f, kFrame);
  a.setFloat("Steering", 0.5f, 0.1f, kFrame);
  EXPECT_EQ(cap.count("Animator on model: no parameter \"Steering\""), 1);
  EXPECT_EQ(a.getFloat("Steering"), 0.0f);
  // The name exists here but belongs to a bool, so the line differs from the one for an unknown
  // name, and the bool keeps its value.
  a.setFloat("IsMove", 1.0f);
  EXPECT_TRUE(cap.contains("parameter \"IsMove\" is not of the type"));
  EXPECT_FALSE(a.getBool("IsMove"));
}

TEST_F(AnimWorld, TransitionsFollowConditionsTriggersAndExitTimes) {
  auto c = std::make_shared<AnimatorController>("c");
  c->addBool("Go");
  c->addTrigger("Jump");
  c->addTrigger("Unused");
  c->addState({.name = "Loop", .motion = Motion::single(clip("loop", 1.0f, true))});
  c->addState({.name = "Once", .motion = Motion::single(clip("once", 0.5f, false))});
  c->addState({.name = "After", .motion = Motion::single(clip("after", 1.0f, true))});
  c->addState({.name = "Air", .motion = Motion::single(clip("air", 1.0f, true))});
  // Loop -> Once only at the half of a cycle, once "Go" is set.
  c->addTransition(
      "Loop", "Once",
      {.conditions = {Condition::isTrue("Go")}, .hasExitTime = true, .exitTime = 0.5f, .duration = 0.0f});
  // Once -> After at its end, with a cross-fade of 0.2 s.
  c->addTransition("Once", "After",
                   {.conditions = {}, .hasExitTime = true, .exitTime = 1.0f, .duration = 0.2f});
  c->addAnyStateTransition(
      "Air",
      {.conditions = {Condition::trigger("Jump")}, .hasExitTime = false, .exitTime = 1.0f, .duration = 0.0f});
  Animator& a = world.createObject("model").addComponent<Animator>(c);
  EXPECT_EQ(a.currentStateName(), "Loop") << "the first state is the default";

  // By 0.7 s the exit time of 0.5 has gone by in this cycle. On a looping state an exit time means
  // that point of every cycle, so setting the condition now must not let the transition fire late.
  run(42);  // 0.7 s into the first cycle
  a.setBool("Go", true);
  run(1);
  EXPECT_TRUE(a.isInState("Loop")) << "the half of this cycle has passed already";
  // 43 frames have run, about 0.717 s, so roughly 0.783 s is left until 1.5; the tolerance around
  // 0.8 covers that.
  const float wait = runUntilState(a, "Once", 2.0f);
  EXPECT_NEAR(wait, 0.8f, 2 * kFrame) << "waits for the half of the next cycle (1.5)";

  // The clip lasts 0.5 s and does not loop. The fade of 0.2 s begins at its end, and Once stays
  // the current state until the fade is over.
  const float onceTook = runUntilState(a, "After", 2.0f);
  EXPECT_NEAR(onceTook, 0.5f + 0.2f, 2 * kFrame) << "exit at the end, then the fade";
  EXPECT_FALSE(a.isInTransition());

  a.setTrigger("Unused");
  a.setTrigger("Jump");
  run(1);
  EXPECT_TRUE(a.isInState("Air"));
  EXPECT_FALSE(a.isTriggerSet("Jump")) << "consumed by the transition it fired";
  EXPECT_TRUE(a.isTriggerSet("Unused")) << "a trigger no transition tests stays set";
  // The transition from any state leads to Air, the state already playing, so it is passed over
  // and the trigger is left unconsumed.
  a.setTrigger("Jump");
  run(3);
  EXPECT_TRUE(a.isTriggerSet("Jump")) << "no transition from any state into the state itself";
}

TEST_F(AnimWorld, AStateLeftQuietForFramesStillNoticesEveryChangeThatLetsATransitionFire) {
  // States without exit times skip their transition check while no tested parameter changes; each
  // case waits long enough for that, then makes one change that must be seen the next frame.
  struct Case {
    // `change` also serves as the object's name and as the text of a failure; `state` is where the
    // animator must be one frame after `act`.
    const char* change;
    std::function<void(AnimatorController&, Animator&)> act;
    const char* state;
  };
  // The damped row hands over a whole second at a damping of 0.1 s, so a single call carries Speed
  // well past the 0.5 its condition asks for. The Blend row is the opposite check: a change that
  // no condition tests must leave the animator in Idle.
  const std::vector<Case> cases = {
      {"a plain float", [](AnimatorController&, Animator& a) { a.setFloat("Speed", 1.0f); }, "Moving"},
      {"a damped float by index",
       [](AnimatorController&, Animator& a) { a.setFloatAt(a.parameterIndex("Speed"), 1.0f, 0.1f, 1.0f); },
       "Moving"},
      {"a bool by name", [](AnimatorController&, Animator& a) { a.setBool("Go", true); }, "Going"},
      {"a bool by index", [](AnimatorController&, Animator& a) { a.setBoolAt(a.parameterIndex("Go"), true); },
       "Going"},
      {"a trigger", [](AnimatorController&, Animator& a) { a.setTrigger("Jump"); }, "Air"},
      {"a float no condition tests", [](AnimatorController&, Animator& a) { a.setFloat("Blend", 3.0f); },
       "Idle"},
      {"a transition added later, on a parameter no condition tested",
       [](AnimatorController& c, Animator&) {
         // Blend is 0 all along, so its condition holds at the moment the transition is added,
         // without a parameter having changed. The addition itself must make the animator look
         // again.
         c.addTransition("Idle", "Moving",
                         {.conditions = {Condition::less("Blend", 0.5f)}, .duration = 0.0f});
       },
       "Moving"},
  };
  for (const Case& k : cases) {
    // A new controller for each case, because the last case alters its controller. The animators
    // of earlier cases stay in the world and keep playing beside the new one.
    auto c = std::make_shared<AnimatorController>("c");
    c->addFloat("Speed");
    c->addFloat("Blend");
    c->addBool("Go");
    c->addTrigger("Jump");
    for (const char* name : {"Idle", "Moving", "Going", "Air"})
      c->addState({.name = name, .motion = Motion::single(clip(name, 1.0f, true))});
    c->addTransition("Idle", "Moving", {.conditions = {Condition::greater("Speed", 0.5f)}, .duration = 0.0f});
    c->addTransition("Idle", "Going", {.conditions = {Condition::isTrue("Go")}, .duration = 0.0f});
    c->addAnyStateTransition("Air", {.conditions = {Condition::trigger("Jump")}, .duration = 0.0f});
    Animator& a = world.createObject(k.change).addComponent<Animator>(c);
    run(5);
    ASSERT_TRUE(a.isInState("Idle")) << k.change;
    k.act(*c, a);
    // All these transitions have a duration of 0, so the target is already the current state after
    // the frame in which they fire.
    run(1);
    EXPECT_TRUE(a.isInState(k.state)) << k.change << ": in " << a.currentStateName();
  }
}

TEST_F(AnimWorld, CrossFadeKeepsTheSourceAsCurrentStateUntilItEnds) {
  auto c = std::make_shared<AnimatorController>("c");
  c->addTrigger("Sit");
  c->addState({.name = "Stand", .motion = Motion::single(clip("stand", 1.0f, true))});
  c->addState({.name = "Sit", .motion = Motion::single(clip("sit", 1.0f, true))});
  c->addTransition(
      "Stand", "Sit",
      {.conditions = {Condition::trigger("Sit")}, .hasExitTime = false, .exitTime = 1.0f, .duration = 0.25f});
  Animator& a = world.createObject("model").addComponent<Animator>(c);
  run(1);
  a.setTrigger("Sit");
  run(1);
  EXPECT_TRUE(a.isInTransition());
  EXPECT_EQ(a.currentStateName(), "Stand");
  EXPECT_EQ(a.nextStateName(), "Sit");
  // The frame that started the fade counts too: 1 + 13 frames are 0.2333 s, just short of 0.25 s.
  // Two more make 0.2667 s, which is past the end.
  run(13);  // 0.2333 s of the 0.25 s fade
  EXPECT_TRUE(a.isInState("Stand"));
  run(2);
  EXPECT_TRUE(a.isInState("Sit"));
  EXPECT_EQ(a.nextStateName(), "");
}

TEST_F(AnimWorld, BadDefinitionsAreLeftOutWithOneLine) {
  log::Capture cap;
  AnimatorController c("c");
  c.addFloat("Speed");
  c.addState({.name = "A", .motion = Motion::single(clip("a", 1.0f, true))});
  // A name already in use gives -1 and leaves the first state as it was.
  EXPECT_EQ(c.addState({.name = "A", .motion = {}}), -1);
  EXPECT_FALSE(c.addTransition("A", "Nowhere", {}));
  // The condition asks for a bool while Speed is a float; the next one names a parameter that does
  // not exist. Each refusal writes its own line.
  EXPECT_FALSE(c.addTransition("A", "A", {.conditions = {Condition::isTrue("Speed")}}));
  EXPECT_FALSE(c.addTransition("A", "A", {.conditions = {Condition::greater("Missing", 0.0f)}}));
  // A clip of length 0 can't be played, but the state itself is kept, with its motion emptied, so
  // its index is valid.
  const int broken = c.addState({.name = "B", .motion = Motion::single(clip("b", 0.0f, false))});
  ASSERT_GE(broken, 0);
  EXPECT_TRUE(c.states()[static_cast<std::size_t>(broken)].def.motion.empty());
  // One line each for the repeated state, the unknown target, the mistyped condition, the missing
  // parameter and the clip without length.
  EXPECT_EQ(cap.countErrors(), 5);
  EXPECT_TRUE(c.states().front().transitions.empty());
}

TEST_F(AnimWorld, EventsCallNamedOperationsOncePerPassAndUnknownNamesWriteOneLine) {
  auto walk = clip("walk", 1.0f, true);
  // The three times cover separate cases: one at the very start of the clip, one just after frame
  // 15 (0.25 s) and one whose name no script on the object offers.
  walk->events = {{0.0f, "Stepped"}, {0.26f, "Hit"}, {0.5f, "Missing"}};
  auto c = std::make_shared<AnimatorController>("c");
  c->addState({.name = "Walk", .motion = Motion::single(walk)});
  GameObject& model = world.createObject("model");
  auto& sink = model.addComponent<EventSink>();
  model.addComponent<Animator>(c);
  log::Capture cap;
  run(15);  // 0.25 s
  // An event at time 0 belongs to the first pass as well, not just to later turns of the loop.
  EXPECT_EQ(sink.steps, 1);
  EXPECT_EQ(sink.hits, 0);
  run(1);
  EXPECT_EQ(sink.hits, 1);
  // 136 frames in total reach 2.267 s. Hit has fired at 0.26, 1.26 and 2.26, and Stepped at 0, 1
  // and 2, so both stand at 3; Missing was passed twice, at 0.5 and 1.5, yet is logged once.
  run(120);  // to 2.27 s
  EXPECT_EQ(sink.hits, 3);
  EXPECT_EQ(sink.steps, 3);
  EXPECT_EQ(cap.count("Animation event Missing on model: no script has that operation"), 1);
}

TEST_F(AnimWorld, RootMotionGoesToTheReceiverOrElseMovesTheObject) {
  auto walk = clip("walk", 1.0f, true);
  walk->rootVelocity = {0.0f, 0.0f, 1.4f};
  auto c = std::make_shared<AnimatorController>("c");
  c->addState({.name = "Walk", .motion = Motion::single(walk)});

  GameObject& taken = world.createObject("taken");
  // Clip motion is in the object's own frame, so 1.4 m/s along the clip's z must arrive as world
  // x. An unrotated object could not tell the two apart.
  taken.transform().setRotation(yawRotation(90.0f));  // facing +x
  auto& taker = taken.addComponent<MotionTaker>();
  taken.addComponent<Animator>(c);

  GameObject& applied = world.createObject("applied");
  applied.addComponent<Animator>(c);
  GameObject& still = world.createObject("still");
  // With root motion switched off and no receiver, the walk plays in place.
  still.addComponent<Animator>(c).setApplyRootMotion(false);

  run(60);
  EXPECT_EQ(taker.calls, 60);
  EXPECT_NEAR(taker.moved.x, 1.4f, 1e-3f) << "world delta along the object's facing";
  EXPECT_NEAR(taker.moved.z, 0.0f, 1e-4f);
  EXPECT_NEAR(taker.lastVelocity.x, 1.4f, 1e-3f);
  EXPECT_EQ(taken.transform().position(), glm::vec3(0.0f))
      << "the engine applies nothing when a script takes it";
  EXPECT_NEAR(applied.transform().position().z, 1.4f, 1e-3f);
  EXPECT_EQ(still.transform().position(), glm::vec3(0.0f));

  // The receiver is still called in a frame of no time; its velocity must be zero rather than a
  // distance divided by 0.
  world.frame(0.0f);
  EXPECT_EQ(taker.calls, 61);
  EXPECT_EQ(taker.lastVelocity, glm::vec3(0.0f)) << "a frame of no time has no velocity";
}

TEST_F(AnimWorld, KeyedRootMotionMovesThenTurnsAndHoldsAtTheEnd) {
  auto enter = clip("enter", 2.0f, false);
  // Each key holds a time, a position and a turn in degrees. The first second moves 1 unit along
  // z, the second sinks by 0.3 while turning by -90.
  enter->rootKeys = {{0.0f, {0, 0, 0}, 0.0f}, {1.0f, {0, 0, 1}, 0.0f}, {2.0f, {0, -0.3f, 1}, -90.0f}};
  auto c = std::make_shared<AnimatorController>("c");
  c->addState({.name = "Enter", .motion = Motion::single(enter)});
  GameObject& model = world.createObject("model");
  model.transform().setPosition({5, 0, 5});
  model.transform().setRotation(yawRotation(90.0f));  // +z of the clip is world +x
  model.addComponent<Animator>(c);
  // The half second past the clip's end must add nothing. From (5, 0, 5), facing +x, the clip's
  // step along z ends at x = 6, and the turn of -90 takes the heading from 90 back to 0.
  run(150);  // 2.5 s: past the end
  const glm::vec3 p = model.transform().position();
  EXPECT_NEAR(p.x, 6.0f, 1e-3f);
  EXPECT_NEAR(p.y, -0.3f, 1e-3f);
  EXPECT_NEAR(p.z, 5.0f, 1e-3f);
  EXPECT_NEAR(glm::distance(model.transform().forward(), glm::vec3(0, 0, 1)), 0.0f, 1e-3f)
      << "turned back to +z";
}

TEST_F(AnimWorld, AClipThatOnlyTurnsTurnsTheObjectAndOneWithoutRootMotionLeavesItExactly) {
  auto spin = clip("spin", 1.0f, true);
  spin->rootTurnRate = 90.0f;
  auto still = clip("still", 1.0f, true);
  auto c = std::make_shared<AnimatorController>("c");
  c->addFloat("Mix");
  c->addState({.name = "Spin", .motion = Motion::single(spin)});
  // At Mix 0.5 each child has half the weight, so the turn rate is 45 degrees a second: one second
  // takes the heading from 90 to 135.
  c->addState({.name = "Half", .motion = Motion::blend1D("Mix", {{still, {0, 0}}, {spin, {1, 0}}})});
  c->addState({.name = "Still", .motion = Motion::single(still)});
  GameObject& model = world.createObject("model");
  model.transform().setPosition({1.25f, 0.5f, -3.0f});
  Animator& a = model.addComponent<Animator>(c);
  const Transform& t = model.transform();

  run(60);
  EXPECT_NEAR(headingOf(t.rotation()), 90.0f, 0.05f) << "a turn rate alone is root motion";
  a.play("Half");
  a.setFloat("Mix", 0.5f);
  run(60);
  EXPECT_NEAR(headingOf(t.rotation()), 135.0f, 0.05f) << "the still clip's share adds no turn";
  a.play("Still");
  // The frame after play() runs before the pose is recorded, so what is compared is the state's
  // own effect over the next 30 frames. The comparison is by bits, because a tolerance would hide
  // a slow drift.
  run(1);
  const glm::vec3 position = t.localPosition();
  const glm::quat rotation = t.localRotation();
  run(30);
  EXPECT_TRUE(sameBits(t.localPosition(), position));
  EXPECT_TRUE(sameBits(t.localRotation(), rotation));
  EXPECT_EQ(a.deltaRotation(), kIdentity);
  EXPECT_EQ(a.deltaPosition(), glm::vec3(0.0f));
}

TEST_F(AnimWorld, CurvesPoseNamedPartsAndUnanimatedPartsReturnToRest) {
  auto swing = clip("swing", 1.0f, true);
  // The curve is bound to a part by name, here a child of the animated object. It swings from -30
  // to 30 degrees and back within one second.
  swing->curves.push_back(
      {"legLeft", {}, eulerKeys({{0.0f, {-30, 0, 0}}, {0.5f, {30, 0, 0}}, {1.0f, {-30, 0, 0}}})});
  auto still = clip("still", 1.0f, true);
  auto c = std::make_shared<AnimatorController>("c");
  c->addBool("Stop");
  c->addState({.name = "Swing", .motion = Motion::single(swing)});
  c->addState({.name = "Still", .motion = Motion::single(still)});
  c->addTransition(
      "Swing", "Still",
      {.conditions = {Condition::isTrue("Stop")}, .hasExitTime = false, .exitTime = 1.0f, .duration = 0.0f});
  GameObject& model = world.createObject("model");
  GameObject& leg = world.createObject("legLeft", &model.transform());
  Animator& a = model.addComponent<Animator>(c);
  run(15);  // 0.25 s: halfway from -30 to +30
  EXPECT_NEAR(degreesBetween(leg.transform().localRotation(), kIdentity), 0.0f, 0.05f);
  run(15);
  // After 30 frames in all, 0.5 s, the leg is at the middle key.
  EXPECT_NEAR(leg.transform().localEulerAngles().x, 30.0f, 0.1f);
  // The next state has no curve for the leg. Without a return to rest the leg would stay frozen at
  // the last angle of the swing.
  a.setBool("Stop", true);
  run(1);
  EXPECT_NEAR(degreesBetween(leg.transform().localRotation(), kIdentity), 0.0f, 0.01f) << "rest pose";
}

TEST_F(AnimWorld, AHeldPoseIsPosedAgainWhenAPartIsMovedOrAWeightChanges) {
  // Clips of one key each: the blend's pose holds at every time, so only the weights move it.
  auto arm = [](std::string name, float yaw) {
    // With a single key the curve has the same value at every time, so the pose changes with the
    // blend weights alone.
    auto c = clip(std::move(name), 1.0f, true);
    c->curves.push_back({"arm", {}, eulerKeys({{0.0f, {0, yaw, 0}}})});
    return c;
  };
  auto c = std::make_shared<AnimatorController>("c");
  c->addFloat("Steer");
  c->addState(
      {.name = "Steer",
       .motion = Motion::blend1D("Steer", {{arm("left", -40.0f), {-1, 0}}, {arm("right", 40.0f), {1, 0}}})});
  GameObject& model = world.createObject("model");
  Transform& part = world.createObject("arm", &model.transform()).transform();
  Animator& a = model.addComponent<Animator>(c);
  // Euler angles can come back as 0 to 360, so 320 is turned into -40 to compare with the signed
  // angles of the clips.
  auto yaw = [&] {
    const float y = part.localEulerAngles().y;
    return y > 180.0f ? y - 360.0f : y;
  };

  // 0.5 on a line from -1 to 1 gives weight 0.25 to the left arm and 0.75 to the right: -40 + 0.75
  // * 80 = 20. The tolerance of one degree allows for the mix being made of rotations.
  a.setFloat("Steer", 0.5f);
  run(3);
  EXPECT_NEAR(yaw(), 20.0f, 1.0f)
      << "three quarters of the way from -40 to 40 (a mix of turns, not of angles)";
  const glm::quat held = part.localRotation();

  // Neither time nor weights give a new pose here, so an animator that skipped writing an
  // unchanged pose would leave the part at 90 degrees.
  part.setLocalRotation(quatFromEuler({0, 90, 0}));  // someone else turns the part
  run(1);
  EXPECT_EQ(part.localRotation(), held) << "the same weights write the same pose again";

  // Moves all the weight to the left arm and back again, to show that returning to the old weights
  // restores the old pose exactly.
  a.setFloat("Steer", -1.0f);
  run(1);
  EXPECT_NEAR(yaw(), -40.0f, 0.05f);
  a.setFloat("Steer", 0.5f);
  run(1);
  EXPECT_EQ(part.localRotation(), held);
}

TEST_F(AnimWorld, AReceiverAddedDisabledOrDestroyedLaterDecidesWhoTakesTheRootMotion) {
  auto walk = clip("walk", 1.0f, true);
  walk->rootVelocity = {0.0f, 0.0f, 1.2f};
  auto c = std::make_shared<AnimatorController>("c");
  c->addState({.name = "Walk", .motion = Motion::single(walk)});
  GameObject& model = world.createObject("model");
  model.addComponent<Animator>(c);
  const Transform& t = model.transform();
  // Plays 6 frames, in which the walk covers 1.2 * 0.1 = 0.12 units, and tells whether the object
  // itself went forward. Each call starts from where the last one ended.
  auto moves = [&] {
    const float before = t.position().z;
    run(6);
    return t.position().z > before;
  };

  EXPECT_TRUE(moves());
  auto& taker = model.addComponent<MotionTaker>();
  EXPECT_FALSE(moves()) << "a receiver added later takes it";
  EXPECT_EQ(taker.calls, 6);
  taker.setEnabled(false);
  EXPECT_TRUE(moves()) << "a disabled receiver takes nothing";
  taker.setEnabled(true);
  EXPECT_FALSE(moves());
  // Destroys the script alone; its object and the animator live on, so the movement must fall back
  // to the object. `taker` is not used after this.
  world.destroy(taker);
  EXPECT_TRUE(moves()) << "nor does a destroyed one";
}

TEST_F(AnimWorld, ParametersByIndexActAsByNameAndTheSerialMarksEveryNewController) {
  auto c = std::make_shared<AnimatorController>("c");
  c->addFloat("Speed");
  c->addBool("Run");
  c->addState({.name = "Only", .motion = Motion::single(clip("still", 1.0f, true))});
  GameObject& model = world.createObject("model");
  Animator& a = model.addComponent<Animator>(c);
  Animator& byName = world.createObject("other").addComponent<Animator>(c);
  EXPECT_NE(a.controllerSerial(), byName.controllerSerial()) << "the same controller on another animator";

  const int speed = a.parameterIndex("Speed");
  // This index hides the fixture's run() for the rest of the test. No frames are played here, as
  // parameter sets take effect at once.
  const int run = a.parameterIndex("Run");
  EXPECT_EQ(a.parameterIndex("Nope"), -1);
  // The same five damped steps go in by index on one animator and by name on the other, so exact
  // equality shows that both ways share one calculation and keep a separate damping speed for each
  // animator.
  for (int i = 0; i < 5; ++i) {
    a.setFloatAt(speed, 2.0f, 0.3f, kFrame);
    byName.setFloat("Speed", 2.0f, 0.3f, kFrame);
  }
  EXPECT_EQ(a.getFloat("Speed"), byName.getFloat("Speed")) << "the same damping, bit for bit";
  a.setBoolAt(run, true);
  EXPECT_TRUE(a.getBool("Run"));

  log::Capture cap;
  a.setFloatAt(run, 1.0f, 0.0f, kFrame);
  a.setFloatAt(run, 1.0f, 0.0f, kFrame);
  // The controller has two parameters, so 7 lies outside its range and must be reported, not
  // written.
  a.setBoolAt(7, true);
  a.setFloatAt(speed, NAN, 0.0f, kFrame);
  EXPECT_EQ(cap.count("Animator on model: parameter \"Run\" is not of the type setFloat needs"), 1);
  EXPECT_EQ(cap.count("Animator on model: no parameter #7"), 1);
  EXPECT_EQ(cap.count("Animator: a value that is not a number was given to \"Speed\""), 1);
  // After the rejected NaN the value must still be what the damping left.
  EXPECT_EQ(a.getFloat("Speed"), byName.getFloat("Speed"));

  // Even setting the controller it already has gives a new serial. Code that keeps indices can
  // compare serials to learn when to look them up again.
  const auto serial = a.controllerSerial();
  a.setController(c);
  EXPECT_NE(a.controllerSerial(), serial) << "indices must be looked up again";

  // A new controller brings its own types to the same places: the old index of a float now holds a bool.
  auto swapped = std::make_shared<AnimatorController>("swapped");
  swapped->addBool("Speed");
  swapped->addFloat("Run");
  swapped->addState({.name = "Only", .motion = Motion::single(clip("still", 1.0f, true))});
  a.setController(swapped);
  // Index 0 was the float Speed and is now a bool of that name, so the write is refused with the
  // new controller's type; index 1 has become a float and takes its value.
  a.setFloatAt(speed, 2.0f, 0.0f, kFrame);
  EXPECT_EQ(cap.count("Animator on model: parameter \"Speed\" is not of the type setFloat needs"), 1);
  a.setFloatAt(run, 2.0f, 0.0f, kFrame);
  EXPECT_EQ(a.getFloat("Run"), 2.0f);
  a.setBoolAt(speed, true);
  EXPECT_TRUE(a.getBool("Speed"));
}

TEST_F(AnimWorld, BlendsMixRootMotionByTheirParameters) {
  auto idle = clip("idle", 1.0f, true);
  auto forward = clip("forward", 1.0f, true);
  forward->rootVelocity = {0, 0, 1.4f};
  auto right = clip("right", 1.0f, true);
  right->rootVelocity = {1.0f, 0, 0};
  auto back = clip("back", 1.0f, true);
  back->rootVelocity = {0, 0, -1.0f};
  auto c = std::make_shared<AnimatorController>("c");
  c->addFloat("Horizontal");
  c->addFloat("Vertical");
  c->addState(
      {.name = "Move",
       .motion = Motion::blend2D("Horizontal", "Vertical",
                                 {{idle, {0, 0}}, {forward, {0, 1}}, {right, {1, 0}}, {back, {0, -1}}})});
  // The children are listed from 1 down to 0, so a one-dimensional blend must not depend on their
  // order.
  c->addState({.name = "Line", .motion = Motion::blend1D("Vertical", {{forward, {1, 0}}, {idle, {0, 0}}})});
  GameObject& model = world.createObject("model");
  auto& taker = model.addComponent<MotionTaker>();
  Animator& a = model.addComponent<Animator>(c);

  struct Case {
    const char* state;
    float h, v;
    glm::vec3 velocity;
  };
  // Values beyond the outermost child are held at that child: -2 plays back at its full -1.0 and 3
  // plays forward at 1.4. Between children the speed scales, as with 0.25 * 1.4 = 0.35.
  const Case cases[] = {
      {"Move", 0.0f, 1.0f, {0, 0, 1.4f}},   {"Move", 0.0f, 0.5f, {0, 0, 0.7f}},
      {"Move", 1.0f, 0.0f, {1.0f, 0, 0}},   {"Move", 0.0f, 0.0f, {0, 0, 0}},
      {"Move", 0.0f, -2.0f, {0, 0, -1.0f}}, {"Line", 0.0f, 0.25f, {0, 0, 0.35f}},
      {"Line", 0.0f, 3.0f, {0, 0, 1.4f}},
  };
  for (const auto& k : cases) {
    a.play(k.state);
    a.setFloat("Horizontal", k.h);
    a.setFloat("Vertical", k.v);
    run(1);
    EXPECT_NEAR(taker.lastVelocity.x, k.velocity.x, 1e-3f) << k.state << " " << k.h << "," << k.v;
    EXPECT_NEAR(taker.lastVelocity.z, k.velocity.z, 1e-3f) << k.state << " " << k.h << "," << k.v;
  }
  // Halfway between forward and right: both directions share the input.
  a.play("Move");
  // The point lies evenly between the two directions, so each gets a weight of one half: 1.0 * 0.5
  // sideways and 1.4 * 0.5 ahead.
  a.setFloat("Horizontal", 0.7071f);
  a.setFloat("Vertical", 0.7071f);
  run(1);
  EXPECT_NEAR(taker.lastVelocity.x, 0.5f, 1e-3f);
  EXPECT_NEAR(taker.lastVelocity.z, 0.7f, 1e-3f);
}

TEST_F(AnimWorld, ABlendPlaysAtTheWeightedMeanOfItsClipsLengths) {
  // Children of lengths 1 s, 3 s and 5 s: one second of play advances the normalized time by
  // 1 / (the mean length under the weights), whichever neighbours the parameter picks.
  auto c = std::make_shared<AnimatorController>("c");
  c->addFloat("Steer");
  c->addState({.name = "Line",
               .motion = Motion::blend1D("Steer", {{clip("left", 1.0f, true), {-1, 0}},
                                                   {clip("mid", 3.0f, true), {0, 0}},
                                                   {clip("right", 5.0f, true), {1, 0}}})});
  // Both axes read the same parameter. At 0 the centre child has all the weight, so its length of
  // 1 s counts alone.
  c->addState(
      {.name = "Star",
       .motion = Motion::blend2D(
           "Steer", "Steer", {{clip("still", 1.0f, true), {0, 0}}, {clip("ahead", 3.0f, true), {1, 1}}})});
  Animator& a = world.createObject("model").addComponent<Animator>(c);
  struct Case {
    const char* state;
    float steer;
    double meanLength;
  };
  const Case cases[] = {{"Line", -2.0f, 1.0}, {"Line", -0.5f, 2.0}, {"Line", 0.0f, 3.0},
                        {"Line", 0.25f, 3.5}, {"Line", 1.0f, 5.0},  {"Star", 0.0f, 1.0}};
  for (const auto& k : cases) {
    // Playing the state again starts it from 0, even when it is the current one, so each case
    // measures a single step.
    a.play(k.state);
    a.setFloat("Steer", k.steer);
    // Evaluates one second directly, without a world frame. At Steer 0.25 the mean length is 0.75
    // * 3 + 0.25 * 5 = 3.5 s, so the normalized time reaches 1 / 3.5.
    a.evaluate(1.0f);
    EXPECT_NEAR(a.currentNormalizedTime(), 1.0 / k.meanLength, 1e-6) << k.state << " at " << k.steer;
  }
}

TEST_F(AnimWorld, OnlyAStateWhoseClipsAllLackRootMotionAndEventsIsPassedOverForThem) {
  auto pose = clip("pose", 1.0f, true);
  auto otherPose = clip("otherPose", 1.0f, true);
  auto walk = clip("walk", 1.0f, true);
  walk->rootVelocity = {0, 0, 1.0f};
  auto turn = clip("turn", 1.0f, true);
  turn->rootTurnRate = 90.0f;
  auto keyed = clip("keyed", 1.0f, false);
  keyed->rootKeys = {{0.0f, {0, 0, 0}, 0.0f}, {1.0f, {0, 0, 1}, 0.0f}};
  auto ticking = clip("ticking", 1.0f, true);
  ticking->events = {{0.5f, "Hit"}};
  auto c = std::make_shared<AnimatorController>("c");
  c->addFloat("X");
  c->addFloat("Y");
  // `still` is the expected flag: true when none of the state's clips moves, turns or fires an
  // event.
  const struct {
    StateDef def;
    bool still;
  } cases[] = {
      {{.name = "Pose", .motion = Motion::single(pose)}, true},
      {{.name = "Poses", .motion = Motion::blend1D("X", {{pose, {0, 0}}, {otherPose, {1, 0}}})}, true},
      {{.name = "Walk", .motion = Motion::single(walk)}, false},
      {{.name = "Keyed", .motion = Motion::single(keyed)}, false},
      // A moving clip anywhere among a blend's children counts, not only the first.
      {{.name = "PoseThenTicking", .motion = Motion::blend1D("X", {{pose, {0, 0}}, {ticking, {1, 0}}})},
       false},
      {{.name = "PosesThenTurn",
        .motion = Motion::blend2D("X", "Y", {{pose, {0, 0}}, {otherPose, {1, 0}}, {turn, {0, 1}}})},
       false},
  };
  for (const auto& k : cases) {
    // The flag is read straight after the state is added, before an animator has played it, so it
    // depends on the definition and not on the current weights.
    const int i = c->addState(k.def);
    ASSERT_GE(i, 0);
    EXPECT_EQ(c->states()[static_cast<std::size_t>(i)].still, k.still) << k.def.name;
  }

  // Playing the blend whose second child has the event, weighted toward it: the event fires, and the
  // blend whose third child turns turns the object.
  GameObject& model = world.createObject("model");
  auto& sink = model.addComponent<EventSink>();
  Animator& a = model.addComponent<Animator>(c);
  a.play("PoseThenTicking");
  // X at 1 gives the whole weight to the ticking clip. 40 frames reach 0.667 s, so its event at
  // 0.5 is passed exactly once.
  a.setFloat("X", 1.0f);
  run(40);
  EXPECT_EQ(sink.hits, 1);
  a.play("PosesThenTurn");
  a.setFloat("X", 0.0f);
  a.setFloat("Y", 1.0f);
  const glm::quat before = model.transform().rotation();
  // The turning clip has the whole weight, and 10 frames at 90 degrees a second make 15 degrees;
  // anything above 1 shows that the turn was not skipped.
  run(10);
  EXPECT_GT(degreesBetween(before, model.transform().rotation()), 1.0f);
}

TEST_F(AnimWorld, ClipPlayerSwingsTheHingeOpenAndShutThenStops) {
  auto doorIn = clip("DoorIn", 1.0f, false);
  // The empty part name binds the curve to the player's own object, here the hinge. The door is
  // held open between 0.4 and 0.6 s.
  doorIn->curves.push_back(
      {"", {}, eulerKeys({{0.0f, {0, 0, 0}}, {0.4f, {0, -70, 0}}, {0.6f, {0, -70, 0}}, {1.0f, {0, 0, 0}}})});
  GameObject& hinge = world.createObject("doorLeftHinge");
  auto& player = hinge.addComponent<ClipPlayer>();
  player.addClip(doorIn);
  log::Capture cap;
  EXPECT_FALSE(player.play("DoorSlam"));
  EXPECT_EQ(cap.count("ClipPlayer on doorLeftHinge: no clip named DoorSlam"), 1);
  EXPECT_FALSE(player.isPlaying());

  ASSERT_TRUE(player.play("DoorIn"));
  // 30 frames are 0.5 s, in the middle of the held part; -70 degrees reads back as 290. The next
  // 31 frames end at 1.017 s, just past the clip.
  run(30);
  EXPECT_NEAR(hinge.transform().localEulerAngles().y, 290.0f, 0.1f) << "open: -70 degrees";
  EXPECT_TRUE(player.isPlaying("DoorIn"));
  run(31);
  EXPECT_FALSE(player.isPlaying());
  EXPECT_NEAR(degreesBetween(hinge.transform().localRotation(), kIdentity), 0.0f, 0.01f) << "shut again";
}

TEST_F(AnimWorld, IntroCameraMovesToItsEndPoseAndRestsInTheEndState) {
  const LocalPose start{{0, 10, -10}, quatFromEuler({40, 0, 0})};
  const LocalPose end{{0, 3, -6}, quatFromEuler({15, 20, 0})};
  GameObject& camera = world.createObject("Main Camera");
  Animator& a = camera.addComponent<Animator>(makeIntroCameraController(start, end, 2.0f));
  run(60);
  EXPECT_TRUE(a.isInState("startcamera"));
  // Heights 10 and 3 have their middle at 6.5, so after one of the two seconds the easing must be
  // exactly half done.
  EXPECT_NEAR(camera.transform().localPosition().y, 6.5f, 1e-3f) << "halfway along the eased move";
  // The leading 1.0 is the second already played above.
  const float took = 1.0f + runUntilState(a, kIntroCameraEndState, 3.0f);
  EXPECT_NEAR(took, 2.0f, 2 * kFrame);
  // The end state has to keep holding the pose, not let the camera fall back to where it stood
  // before.
  run(30);
  EXPECT_TRUE(a.isInState("startcameraended"));
  EXPECT_NEAR(glm::distance(camera.transform().localPosition(), end.position), 0.0f, 1e-4f);
  EXPECT_NEAR(degreesBetween(camera.transform().localRotation(), end.rotation), 0.0f, 0.01f);
}

// Uses a plain world in place of the fixture, which would add the system.
TEST(AnimWithoutSystem, AnAnimatorInAWorldWithoutTheSystemSaysSo) {
  World world;
  log::Capture cap;
  world.createObject("model").addComponent<Animator>();
  EXPECT_EQ(cap.count("Animator on model: the world has no AnimationSystem, so it will not play"), 1);
}

TEST_F(AnimWorld, APoseKeptForTheDrawIsWrittenByTheSystemOrOnRequestAsTheDefaultWritesItAtOnce) {
  auto swing = clip("swing", 1.0f, true);
  swing->curves.push_back({"arm", {}, eulerKeys({{0.0f, {-30, 0, 0}}, {1.0f, {30, 0, 0}}})});
  swing->events = {{0.5f, "Hit"}};
  auto c = std::make_shared<AnimatorController>("c");
  c->addState({.name = "Swing", .motion = Motion::single(swing)});
  // Two models built alike and played by the same frames, so the one posed every frame is the
  // reference for the one whose poses are put off. Both arms share a name, and each animator must
  // find the one under its own object.
  auto model = [&](const char* name) -> std::pair<Animator*, Transform*> {
    GameObject& m = world.createObject(name);
    Transform& arm = world.createObject("arm", &m.transform()).transform();
    m.addComponent<EventSink>();
    return {&m.addComponent<Animator>(c), &arm};
  };
  auto [always, alwaysArm] = model("always");
  auto [drawn, drawnArm] = model("drawn");
  drawn->setCulling(Animator::Culling::PoseWhenDrawn);
  auto& system = *world.system<AnimationSystem>();

  run(40);
  EXPECT_FALSE(always->posePending());
  EXPECT_NE(alwaysArm->localRotation(), kIdentity) << "the default poses in every frame";
  EXPECT_TRUE(drawn->posePending());
  // Putting the pose off must not delay anything else: the event at 0.5 s has fired and the time
  // runs level with the reference.
  EXPECT_EQ(drawnArm->localRotation(), kIdentity) << "nothing drawn, nothing posed";
  EXPECT_EQ(drawn->gameObject().getComponent<EventSink>()->hits, 1) << "events still fire";
  EXPECT_EQ(drawn->currentNormalizedTime(), always->currentNormalizedTime());

  drawn->writePose();
  EXPECT_FALSE(drawn->posePending());
  EXPECT_TRUE(sameBits(drawnArm->localRotation(), alwaysArm->localRotation()))
      << "the same pose, bit for bit";

  run(7);
  drawn->setEnabled(false);  // switched off after this frame's evaluation: the pose is still owed
  // The animator is disabled by now, so the system has to look at pending poses and not merely at
  // enabled animators, or the arm would stay seven frames behind.
  system.writePendingPoses();
  EXPECT_TRUE(sameBits(drawnArm->localRotation(), alwaysArm->localRotation()));
  drawn->setEnabled(true);

  run(5);
  // No frame follows before the check, so the change of mode itself must write the pose.
  drawn->setCulling(Animator::Culling::AlwaysAnimate);
  EXPECT_FALSE(drawn->posePending()) << "back to the default: the kept pose is written";
  EXPECT_TRUE(sameBits(drawnArm->localRotation(), alwaysArm->localRotation()));
  run(1);
  EXPECT_TRUE(sameBits(drawnArm->localRotation(), alwaysArm->localRotation()));

  // A new controller writes the old one's kept pose first: it is the last thing the old one showed.
  drawn->setCulling(Animator::Culling::PoseWhenDrawn);
  run(3);
  // The reference arm is recorded before the controller is replaced; the new controller starts
  // over, and the pending pose would be lost if it were not written first.
  const glm::quat shown = alwaysArm->localRotation();
  drawn->setController(c);
  EXPECT_TRUE(sameBits(drawnArm->localRotation(), shown));
}

TEST_F(AnimWorld, AMoveOfExactlyNothingLeavesTheObjectsPoseUntouched) {
  // The clip moves the arm but not the model, so the animator has work to do each frame while its
  // root motion is nothing.
  auto still = clip("still", 1.0f, true);
  still->curves.push_back({"arm", {}, eulerKeys({{0.0f, {10, 0, 0}}, {1.0f, {20, 0, 0}}})});
  auto c = std::make_shared<AnimatorController>("c");
  c->addState({.name = "Still", .motion = Motion::single(still)});
  // Under a turning, unevenly scaled parent a round trip through world space wears the last bits.
  GameObject& car = world.createObject("car");
  car.transform().setLocalScale({1.3f, 0.7f, 1.1f});
  GameObject& model = world.createObject("model", &car.transform());
  model.transform().setLocalPosition({0.37f, 0.11f, -0.93f});
  model.transform().setLocalRotation(quatFromEuler({3.0f, 71.0f, -2.0f}));
  world.createObject("arm", &model.transform());
  model.addComponent<Animator>(c);
  const glm::vec3 position = model.transform().localPosition();
  const glm::quat rotation = model.transform().localRotation();
  // The parent takes a new world pose in every frame, so a local pose that was converted to world
  // space and back would gather rounding errors over the 120 frames.
  for (int i = 0; i < 120; ++i) {
    car.transform().setRotation(quatFromEuler({0.0f, 1.7f * static_cast<float>(i), 0.5f}));
    car.transform().setPosition({0.013f * static_cast<float>(i), 0.0f, 0.007f * static_cast<float>(i)});
    world.frame(kFrame);
  }
  EXPECT_TRUE(sameBits(model.transform().localPosition(), position));
  EXPECT_TRUE(sameBits(model.transform().localRotation(), rotation));
}

TEST_F(AnimWorld, ADampedFloatAtRestOnItsTargetStaysButOneStillMovingPassesOn) {
  auto c = std::make_shared<AnimatorController>("c");
  c->addFloat("Steer");
  c->addState({.name = "Idle", .motion = Motion::single(clip("idle", 1.0f, true))});
  Animator& a = world.createObject("model").addComponent<Animator>(c);
  // A plain set puts the value on the target with no speed left, so the damped calls after it must
  // not stir even its last bits.
  a.setFloat("Steer", 0.25f);
  for (int i = 0; i < 10; ++i) a.setFloat("Steer", 0.25f, 0.1f, kFrame);
  EXPECT_TRUE(sameBits(a.getFloat("Steer"), 0.25f)) << "at rest on the target";

  // Swung toward 1 and then asked for the value it holds now: the spring's speed carries it on.
  for (int i = 0; i < 3; ++i) a.setFloat("Steer", 1.0f, 0.1f, kFrame);
  // The value equals the target but is still moving. Being on the target is therefore not enough
  // to skip the spring; its speed has to be zero as well.
  const float now = a.getFloat("Steer");
  a.setFloat("Steer", now, 0.1f, kFrame);
  EXPECT_GT(a.getFloat("Steer"), now);
}

// Destroys a chosen object when its animation event fires.
class Destroyer : public Behaviour {
 public:
  // The pointer is cleared once used: the event comes round with each loop of the clip, and by
  // then the victim's object would be gone. With no victim set it does nothing.
  void fire() {
    if (GameObject* v = victim) world().destroy(*v);
    victim = nullptr;
  }
  const OperationTable& operations() const override {
    static const OperationTable table = OperationTable().call("Destroy", &Destroyer::fire);
    return table;
  }
  GameObject* victim = nullptr;
};

TEST_F(AnimWorld, TheSystemSkipsWhatIsDestroyedForgetsItAfterTheFrameAndPlaysNewcomersFromTheNextFrame) {
  auto kill = clip("kill", 1.0f, true);
  // The sixth frame runs from 0.0833 to 0.1 s, so the event at 0.09 fires in the middle of the
  // system's pass over its animators.
  kill->events = {{0.09f, "Destroy"}};
  auto killing = std::make_shared<AnimatorController>("killing");
  killing->addState({.name = "Kill", .motion = Motion::single(kill)});
  auto plain = std::make_shared<AnimatorController>("plain");
  plain->addState({.name = "Loop", .motion = Motion::single(clip("loop", 1.0f, true))});
  auto swing = clip("swing", 1.0f, true);
  swing->curves.push_back({"", {}, eulerKeys({{0.0f, {0, 0, 0}}, {1.0f, {0, 90, 0}}})});
  auto model = [&](const char* name) -> Animator& {
    return world.createObject(name).addComponent<Animator>(plain);
  };

  Animator& killer = world.createObject("killer").addComponent<Animator>(killing);
  auto& destroyer = killer.gameObject().addComponent<Destroyer>();
  Animator& victim = model("victim");  // after the killer in the list: destroyed before its turn
  auto& door = world.createObject("door").addComponent<ClipPlayer>();
  door.addClip(swing);
  door.play("swing");
  // Comes after the victim, so its time would fall behind if removing an entry during the pass
  // made the system miss the next one.
  Animator& survivor = model("survivor");
  destroyer.victim = &victim.gameObject();

  run(6);  // the event fires in the sixth frame; the victim is released at its end, its entry must go
  EXPECT_FLOAT_EQ(survivor.currentNormalizedTime(), 6 * kFrame);
  // Here the removal happens between frames and concerns a clip player, which the system has to
  // forget just like an animator.
  world.destroy(door.gameObject());
  run(1);
  Animator& newcomer = model("newcomer");  // may take a released one's place in memory
  run(3);
  EXPECT_FLOAT_EQ(newcomer.currentNormalizedTime(), 3 * kFrame) << "evaluated once a frame, not twice";
  // 6 + 1 + 3 frames have run, and neither removal cost the survivor or the killer a frame or gave
  // it one twice.
  EXPECT_FLOAT_EQ(survivor.currentNormalizedTime(), 10 * kFrame);
  EXPECT_FLOAT_EQ(killer.currentNormalizedTime(), 10 * kFrame);
  newcomer.setCulling(Animator::Culling::PoseWhenDrawn);
  run(1);
  // The list of pending poses is walked after both removals, so it must hold no entry for a
  // released object and still reach the newcomer.
  world.system<AnimationSystem>()->writePendingPoses();
  EXPECT_FALSE(newcomer.posePending());
}
