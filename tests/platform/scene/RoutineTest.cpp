#include <gtest/gtest.h>

#include <vector>

#include "platform/scene/World.hpp"

using namespace platform;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Sleeps out timed waits and notes the frame of every wake, so that a wake one frame late (or early)
// shows; a wake can start a further sleep from inside the walk over the routines.
class Napper : public Behaviour {
 public:
  std::vector<long> wokeAt;
  Routine nap(float seconds, bool realtime, float thenSeconds = -1.0f) {
    co_await (realtime ? waitRealtime(seconds) : wait(seconds));
    wokeAt.push_back(time().frameCount);
    if (thenSeconds >= 0.0f) startRoutine(nap(thenSeconds, realtime));
  }
};

// The first frame, counting from `from`, whose clock (as World::frame advances it) has reached
// `start + seconds`; the world's own arithmetic, so the frame is exact.
long dueFrame(long from, double start, float seconds, float dt) {
  double clock = start;
  const double due = start + seconds;
  for (long frame = from + 1;; ++frame) {
    clock += dt;
    if (clock >= due) return frame;
  }
}

}  // namespace

// Frames in which nothing is due skip the routines; a wait that comes due sooner than every one already
// waiting (started late, started from a wake, or on the other clock while scaled time stands still)
// must still wake in its own frame.
TEST(Routines, AWaitDueBeforeTheOthersWakesInItsOwnFrame) {
  struct Case {
    const char* name;
    bool realtime;
    float timeScale;
    bool startedFromAWake;
  };
  const Case cases[] = {
      {"scaled, started while a long scaled wait is pending", false, 1.0f, false},
      {"real time, started while a long real-time wait is pending", true, 1.0f, false},
      {"real time while scaled time stands still", true, 0.0f, false},
      {"scaled, started by a routine as it wakes", false, 1.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    world.setTimeScale(c.timeScale);
    auto& sleeper = world.createObject("sleeper").addComponent<Napper>();
    auto& early = world.createObject("early").addComponent<Napper>();
    // Far off, on both clocks: the bounds sit at these until something sooner comes.
    sleeper.startRoutine(sleeper.nap(100.0f, false));
    sleeper.startRoutine(sleeper.nap(100.0f, true));
    for (int i = 0; i < 5; ++i) world.frame(kFrame);

    const long startFrame = world.time().frameCount;
    const double startClock = c.realtime ? world.time().realtimeSinceStartup : world.time().time;
    const float stepped = c.realtime ? kFrame : kFrame * c.timeScale;
    long expected = 0;
    if (c.startedFromAWake) {
      // A short first nap, then from inside that wake a second one that is sooner than the far ones.
      early.startRoutine(early.nap(0.05f, c.realtime, 0.2f));
      const long first = dueFrame(startFrame, startClock, 0.05f, stepped);
      for (long f = startFrame; f < first; ++f) world.frame(kFrame);
      ASSERT_EQ(early.wokeAt.size(), 1u);
      EXPECT_EQ(early.wokeAt[0], first);
      const double clock = c.realtime ? world.time().realtimeSinceStartup : world.time().time;
      expected = dueFrame(first, clock, 0.2f, stepped);
    } else {
      early.startRoutine(early.nap(0.25f, c.realtime));
      expected = dueFrame(startFrame, startClock, 0.25f, stepped);
    }
    while (world.time().frameCount < expected + 3) world.frame(kFrame);
    ASSERT_EQ(early.wokeAt.size(), c.startedFromAWake ? 2u : 1u);
    EXPECT_EQ(early.wokeAt.back(), expected);
    EXPECT_TRUE(sleeper.wokeAt.empty());
  }
}

// A routine stopped while the rest wait far off is gone from the count at once and never resumes;
// the one left still wakes on time.
TEST(Routines, StoppingOneWhileTheOthersWaitLeavesTheRestOnTime) {
  World world;
  auto& a = world.createObject("a").addComponent<Napper>();
  auto& b = world.createObject("b").addComponent<Napper>();
  const RoutineId stopped = a.startRoutine(a.nap(0.1f, false));
  b.startRoutine(b.nap(0.3f, false));
  world.frame(kFrame);
  a.stopRoutine(stopped);
  EXPECT_EQ(world.routineCount(), 1u);
  for (int i = 0; i < 30; ++i) world.frame(kFrame);
  EXPECT_TRUE(a.wokeAt.empty());
  ASSERT_EQ(b.wokeAt.size(), 1u);
  EXPECT_EQ(b.wokeAt[0], dueFrame(0, 0.0, 0.3f, kFrame));
  EXPECT_EQ(world.routineCount(), 0u);
}
