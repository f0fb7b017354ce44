// Timed sequences: coroutines owned by their object, counting game time.
#include "time_support.h"

#include <gtest/gtest.h>

namespace hb {
namespace {

using test::ran;
using test::ranText;

// A component with the sequences the tests run. Each step writes a mark with the game time.
class Walker : public Component {
 public:
  void mark(const std::string& what) { ran().push_back(what); }

  // "begin" is written before the first wait, so it shows whether the body was entered at all;
  // "done" shows that the wait came to its end.
  Sequence waitThenMark(double seconds) {
    mark("begin");
    co_await wait(seconds);
    mark("done");
  }
  // The marks print the raw clock time, so this suits frame lengths that add up exactly in binary,
  // such as 0.375.
  Sequence threeSteps() {
    for (int i = 1; i <= 3; ++i) {
      co_await wait(1.0);
      mark(fmt::format("step{}@{}", i, engine().clock.time));
    }
  }
  Sequence everyFrame(int n) {
    for (int i = 0; i < n; ++i) {
      co_await wait(0.0);
      mark(fmt::format("tick{}", i));
    }
  }
  Sequence realtime(double seconds) {
    co_await waitRealtime(seconds);
    mark("real");
  }
  Sequence switchOwnObjectOff() {
    co_await wait(1.0);
    object().setActive(false);
    mark("off");  // the step runs to its next wait
    co_await wait(1.0);
    mark("never");
  }
  // The nested start runs inner() up to its own wait before outer() goes on, so the two
  // interleave: "outer" and "inner begins" at 1.0, inner at 1.5, "outer again" at 2.0.
  Sequence outer() {
    co_await wait(1.0);
    mark("outer");
    engine().startSequence(*this, inner());
    co_await wait(1.0);
    mark("outer again");
  }
  Sequence inner() {
    mark("inner begins");
    co_await wait(0.5);
    // One decimal hides the rounding that many 0.01f frames add to the clock.
    mark(fmt::format("inner@{:.1f}", engine().clock.time));
  }
};

class Sequences : public ::testing::Test {
 protected:
  // ran() is a static list shared by the whole process, so the marks of an earlier test are
  // dropped first. owner and walker are filled in by the scene's builder, so they can be used once
  // openScene has returned without an error.
  void SetUp() override {
    ran().clear();
    engine.setSceneList({{"Test", "", [this](Scene& s) {
                            Object& parent = s.attach(std::make_unique<Object>("Parent"));
                            owner = &parent.addChild("Owner");
                            walker = &owner->add<Walker>();
                          }}});
    ASSERT_EQ(engine.openScene(0), "");
  }
  // Stops within a millisecond of t, so that rounding in the summed frames does not cost an extra
  // frame. The game clock must be moving if t is still ahead, or the loop has no end.
  void runUntil(double t, float dt = 0.01f) {
    while (engine.clock.time < t - 1e-3) engine.frame(dt);
  }
  Engine engine;
  Object* owner = nullptr;
  Walker* walker = nullptr;
};

TEST_F(Sequences, AWaitCountsGameTime) {
  engine.startSequence(*walker, walker->waitThenMark(2.0));
  EXPECT_EQ(ranText(), "begin") << "a sequence runs at once up to its first wait";
  // One 0.01 s frame short of the wait; the next call goes one frame past it.
  runUntil(1.99);
  EXPECT_EQ(ranText(), "begin");
  runUntil(2.01);
  EXPECT_EQ(ranText(), "begin done");
  EXPECT_EQ(engine.sequences.running(), 0u) << "a finished sequence is gone";
}

TEST_F(Sequences, AGameTimeWaitStandsStillWhileTheClockIsStoppedAndARealtimeWaitDoesNot) {
  engine.startSequence(*walker, walker->waitThenMark(1.0));
  engine.startSequence(*walker, walker->realtime(1.0));
  engine.clock.speed = 0.0f;
  // Runs no frame, since 0 < -0.001 is false.
  runUntil(0.0);
  // 99 frames make 0.99 s of real time, just short of the wait; the 0.02 s frame below takes it to
  // 1.01.
  for (int i = 0; i < 99; ++i) engine.frame(0.01f);
  EXPECT_EQ(ranText(), "begin");
  engine.frame(0.02f);
  EXPECT_EQ(ranText(), "begin real");
  for (int i = 0; i < 500; ++i) engine.frame(0.01f);
  EXPECT_EQ(ranText(), "begin real");
  engine.clock.speed = 1.0f;
  runUntil(1.01);
  EXPECT_EQ(ranText(), "begin real done");
}

TEST_F(Sequences, AChainOfWaitsDoesNotDriftByAFrameAtEveryStep) {
  engine.startSequence(*walker, walker->threeSteps());
  // Frames of 3/8 s: 0.375, 0.75, 1.125, 1.5, 1.875, 2.25, 2.625, 3, 3.375...
  for (int i = 0; i < 10; ++i) engine.frame(0.375f);
  // Each wait counts from when the last one was due: due at 1, 2 and 3, seen at 1.125, 2.25 and 3.
  // Counted from the frame that resumed it, the third would be due at 3.25 and seen at 3.375.
  EXPECT_EQ(ranText(), "step1@1.125 step2@2.25 step3@3");
}

TEST_F(Sequences, AZeroWaitResumesOnTheNextFrame) {
  engine.startSequence(*walker, walker->everyFrame(3));
  engine.frame(0.01f);
  EXPECT_EQ(ranText(), "tick0");
  engine.frame(0.01f);
  EXPECT_EQ(ranText(), "tick0 tick1");
  engine.frame(0.01f);
  engine.frame(0.01f);
  EXPECT_EQ(ranText(), "tick0 tick1 tick2");
}

TEST_F(Sequences, DeactivatingTheOwnerEndsTheSequenceForGood) {
  engine.startSequence(*walker, walker->waitThenMark(1.0));
  runUntil(0.5);
  owner->setActive(false);
  EXPECT_EQ(engine.sequences.running(), 0u);
  runUntil(0.7);
  owner->setActive(true);
  runUntil(3.0);
  EXPECT_EQ(ranText(), "begin") << "not resumed after reactivation";
}

TEST_F(Sequences, DeactivatingAParentOfTheOwnerEndsTheSequence) {
  engine.startSequence(*walker, walker->waitThenMark(1.0));
  runUntil(0.5);
  owner->parent()->setActive(false);
  // No frame passes between off and on, so the end has to come with the deactivation itself and
  // not from a check in the next frame.
  owner->parent()->setActive(true);
  runUntil(3.0);
  EXPECT_EQ(ranText(), "begin");
}

TEST_F(Sequences, DisablingTheComponentAloneDoesNotEndIt) {
  engine.startSequence(*walker, walker->waitThenMark(1.0));
  walker->setEnabled(false);
  runUntil(1.01);
  EXPECT_EQ(ranText(), "begin done") << "a sequence belongs to the object, not to the enabled flag";
}

TEST_F(Sequences, ASequenceThatSwitchesItsOwnObjectOffEndsSafely) {
  engine.startSequence(*walker, walker->switchOwnObjectOff());
  // The coroutine is still executing when its object goes off, so it has to stay alive until it
  // reaches its next wait; "off" is written after the switch.
  runUntil(1.01);
  EXPECT_EQ(ranText(), "off");
  EXPECT_FALSE(owner->activeSelf());
  EXPECT_EQ(engine.sequences.running(), 0u);
  owner->setActive(true);
  runUntil(4.0);
  EXPECT_EQ(ranText(), "off");
}

TEST_F(Sequences, ASceneChangeEndsEverySequence) {
  engine.startSequence(*walker, walker->waitThenMark(1.0));
  engine.loadScene(0);
  engine.frame(0.01f);
  EXPECT_EQ(engine.sequences.running(), 0u);
  runUntil(2.0);
  EXPECT_EQ(ranText(), "begin");
}

TEST_F(Sequences, DestroyingTheComponentWhileItsSequenceWaitsEndsTheSequence) {
  engine.startSequence(*walker, walker->waitThenMark(1.0));
  owner->destroyComponent(walker);
  runUntil(2.0);
  EXPECT_EQ(ranText(), "begin");
  EXPECT_EQ(engine.sequences.running(), 0u);
}

TEST_F(Sequences, DestroyingTheOwnerWhileItsSequenceWaitsEndsTheSequence) {
  engine.startSequence(*walker, walker->waitThenMark(1.0));
  engine.scene()->destroy(owner);
  runUntil(2.0);
  EXPECT_EQ(ranText(), "begin");
}

TEST_F(Sequences, ASequenceStartedOnAnInactiveObjectIsRefused) {
  test::LogCapture log;
  owner->setActive(false);
  // A refused start returns 0 as its id. That no "begin" appears also means that calling
  // waitThenMark() does not run the body; startSequence does.
  EXPECT_EQ(engine.startSequence(*walker, walker->waitThenMark(1.0)), 0u);
  EXPECT_EQ(ranText(), "");
  EXPECT_TRUE(log.contains("inactive")) << (log.lines.empty() ? "" : log.lines[0].text);
  engine.scene()->destroy(owner);  // the sequence cannot outlive the object it would have used
  runUntil(2.0);
  EXPECT_EQ(ranText(), "");
}

TEST_F(Sequences, ASequenceMayStartAnother) {
  engine.startSequence(*walker, walker->outer());
  runUntil(2.6);
  EXPECT_EQ(ranText(), "outer inner begins inner@1.5 outer again");
}

TEST_F(Sequences, StopEndsOneSequence) {
  uint64_t a = engine.startSequence(*walker, walker->waitThenMark(1.0));
  uint64_t b = engine.startSequence(*walker, walker->waitThenMark(2.0));
  EXPECT_TRUE(engine.sequences.isRunning(a));
  engine.sequences.stop(a);
  EXPECT_FALSE(engine.sequences.isRunning(a));
  EXPECT_TRUE(engine.sequences.isRunning(b));
  runUntil(2.01);
  // Both sequences began, but a single "done" is left, written by b at 2.0.
  EXPECT_EQ(ranText(), "begin begin done");
}

}  // namespace
}  // namespace hb
