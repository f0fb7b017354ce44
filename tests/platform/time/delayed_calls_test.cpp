// Delayed calls by operation name, counted in game time.
#include "time_support.h"

#include <gtest/gtest.h>

namespace hb {
namespace {

using test::ran;
using test::ranText;
using test::Target;

// Posts named operations on a target, moves game time forward and compares the shared log of
// operations that ran with the expected order. Each test starts with an emptied log and a newly
// opened scene, whose builder attaches the object and stores the target pointer. Most tests go
// through the engine's own queue, which is served as frames advance, and one drives a separate
// queue directly. The time-stepping helper loops on game time, so it would not return while the
// clock's speed is zero.
class DelayedCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::registerTimeTestClasses();
    ran().clear();
    engine.setSceneList({{"Test", "", [this](Scene& s) {
                            Object& o = s.attach(std::make_unique<Object>("Holder"));
                            target = &o.add<Target>();
                          }}});
    ASSERT_EQ(engine.openScene(0), "");
  }
  // Steps frames of `dt` until game time reaches `t` (within a millisecond).
  void runUntil(double t, float dt = 0.01f) {
    while (engine.clock.time < t - 1e-3) engine.frame(dt);
  }
  Engine engine;
  // Not owned here: it points into the scene's object and is usable only while that component
  // lives.
  Target* target = nullptr;
};

TEST_F(DelayedCallsTest, ACallRunsOnceItsGameTimeHasPassed) {
  target->invoke("Ping", 2.0f);
  runUntil(1.99);
  EXPECT_EQ(ranText(), "") << "not yet at 1.99 s";
  runUntil(2.01);
  EXPECT_EQ(ranText(), "t.Ping") << "done at 2.01 s";
  runUntil(5.0);
  EXPECT_EQ(ranText(), "t.Ping") << "once";
  EXPECT_EQ(engine.calls.pending(), 0u);
}

TEST_F(DelayedCallsTest, TheClockStandsStillAtSpeedZero) {
  target->invoke("Ping", 2.0f);
  runUntil(1.5);
  engine.clock.speed = 0.0f;
  // Counts frames instead of waiting for a time, since game time does not move at speed zero.
  for (int i = 0; i < 1000; ++i) engine.frame(0.01f);  // ten seconds of paused game
  EXPECT_EQ(ranText(), "");
  EXPECT_NEAR(engine.clock.time, 1.5, 1e-3);
  engine.clock.speed = 1.0f;
  // The half second still missing at the pause is all that remains; the paused frames count for
  // nothing towards the delay.
  runUntil(1.99);
  EXPECT_EQ(ranText(), "");
  runUntil(2.01);
  EXPECT_EQ(ranText(), "t.Ping");
}

TEST_F(DelayedCallsTest, SchedulingTwiceRunsTwice) {
  // Calls with the same target, name and due time are kept as separate entries, not merged.
  target->invoke("Ping", 1.0f);
  target->invoke("Ping", 1.0f);
  runUntil(1.01);
  EXPECT_EQ(ranText(), "t.Ping t.Ping");
}

TEST_F(DelayedCallsTest, DueCallsRunInDueOrderAndFirstInFirstOutAmongEqualTimes) {
  // A local queue takes absolute due times and is run by hand, so no frame step blurs the
  // boundaries. The last argument tags each call to make its order visible.
  DelayedCalls calls;
  calls.post(*target, "Count", 2.0, 1);
  calls.post(*target, "Count", 1.0, 2);
  calls.post(*target, "Count", 2.0, 3);
  calls.post(*target, "Count", 1.5, 4);
  calls.post(*target, "Count", 2.0, 5);
  calls.post(*target, "Count", 1.0, 6);
  EXPECT_EQ(calls.run(0.99), 0);
  EXPECT_EQ(calls.run(1.0), 2) << "due at the very time";
  // Takes tag 4 at 1.5 first, then tags 1, 3 and 5 at 2.0 in the order they were posted.
  EXPECT_EQ(calls.run(3.0), 4);
  EXPECT_EQ(ranText(), "t.Count(2) t.Count(6) t.Count(4) t.Count(1) t.Count(3) t.Count(5)");
}

TEST_F(DelayedCallsTest, ACallPostedWhileTheQueueRunsWaitsForTheNextFrame) {
  target->invoke("Again", 0.0f);
  target->invoke("Later", 0.0f);
  engine.frame(0.01f);
  // Zero-delay calls posted during a run are already due, yet they wait; otherwise an operation
  // that reposts itself would keep one frame busy without end.
  EXPECT_EQ(ranText(), "t.Again t.Later") << "neither the repeat nor the posted Ping ran in the same frame";
  engine.frame(0.01f);
  EXPECT_EQ(ranText(), "t.Again t.Later t.Again t.Ping");
  engine.frame(0.01f);
  EXPECT_EQ(ranText(), "t.Again t.Later t.Again t.Ping t.Again");
}

TEST_F(DelayedCallsTest, ACallWhoseTargetWasDestroyedIsDropped) {
  target->invoke("Ping", 1.0f);
  engine.scene()->destroy(&target->object());
  engine.frame(0.01f);  // the object goes at the end of this frame
  runUntil(2.0);
  EXPECT_EQ(ranText(), "");
  // An empty queue shows the call was removed, not just passed over.
  EXPECT_EQ(engine.calls.pending(), 0u);
}

TEST_F(DelayedCallsTest, ACallToADestroyedComponentIsDroppedEvenBeforeTheFrameEnds) {
  // Both calls are due in the same frame; the first destroys the second's target.
  Object& o = target->object();
  auto& other = o.add<Target>();
  other.label = "other";
  engine.calls.post(*target, "Ping", 0.0);
  engine.calls.post(other, "Ping", 0.0);
  o.destroyComponent(&other);
  engine.frame(0.01f);
  EXPECT_EQ(ranText(), "t.Ping");
}

TEST_F(DelayedCallsTest, AnUnknownOperationIsLoggedAndDropped) {
  test::LogCapture log;
  // Posted ahead of Ping with the same delay, so Ping running proves that an unknown name does not
  // stop the calls behind it.
  target->invoke("Gallop", 0.5f);
  target->invoke("Ping", 0.5f);
  runUntil(0.6);
  EXPECT_EQ(ranText(), "t.Ping");
  EXPECT_TRUE(log.contains("Target has no operation Gallop")) << log.lines.size();
}

TEST_F(DelayedCallsTest, ASceneChangeEndsEveryCall) {
  target->invoke("Ping", 1.0f);
  target->invoke("Ping", 5.0f);
  engine.loadScene(0);
  engine.frame(0.01f);
  EXPECT_EQ(engine.calls.pending(), 0u);
  // Runs past both original due times, so a call that survived the change would show up in the
  // log.
  runUntil(6.0);
  EXPECT_EQ(ranText(), "");
}

TEST_F(DelayedCallsTest, ARunawayQueueIsCappedPerFrameAndTheRestWait) {
  test::LogCapture log;
  // Every call is due at once: the first frame runs exactly the cap and leaves five, and the
  // second brings the total to n.
  const int n = DelayedCalls::kMaxPerFrame + 5;
  for (int i = 0; i < n; ++i) engine.calls.post(*target, "Ping", 0.0);
  engine.frame(0.01f);
  EXPECT_EQ(static_cast<int>(ran().size()), DelayedCalls::kMaxPerFrame);
  EXPECT_TRUE(log.contains("possible infinite loop"));
  EXPECT_EQ(engine.calls.pending(), 5u) << "nothing is lost at the cap";
  engine.frame(0.01f);
  EXPECT_EQ(static_cast<int>(ran().size()), n);
}

TEST_F(DelayedCallsTest, CancelDropsTheCallsOfOneOperation) {
  target->invoke("Ping", 1.0f);
  target->invoke("Count", 1.0f);
  EXPECT_TRUE(engine.calls.isPending(*target, "Ping"));
  // Cancelling matches the operation name as well as the target, so Count on the same target stays
  // queued.
  engine.calls.cancel(*target, "Ping");
  EXPECT_FALSE(engine.calls.isPending(*target, "Ping"));
  EXPECT_TRUE(engine.calls.isPending(*target, "Count"));
}

}  // namespace
}  // namespace hb
