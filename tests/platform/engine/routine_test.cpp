/*
 * Checks coroutines that run on a component and are resumed by the engine's frames. StartRoutine
 * runs the body at once up to its first wait; after that, Step and Advance move the clock and
 * resume the waits that are due. Frames come at a fixed 60 a second, so a test can name the exact
 * frame. Hiding or destroying the object, stopping the handle or throwing an exception ends a
 * routine early.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/timing/routine.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

class Host : public Component {};

class RoutineTest : public ::testing::Test {
 protected:
  // Declared before app so that it is destroyed after it, as routines still suspended at teardown
  // refer to it.
  std::vector<std::string> log;
  HeadlessApp app;
  Engine& engine = app.engine();
  Host* host = engine.CreateObject("Host")->AddComponent<Host>();

  int64_t frame() { return engine.time().frameCount(); }
};

// The tag is taken by value so that the coroutine frame owns it, while log is only a reference and
// has to outlive the routine.
Routine WaitThenNote(std::vector<std::string>& log, double seconds, std::string tag) {
  log.push_back(tag + ".begin");
  co_await Wait(seconds);
  log.push_back(tag + ".end");
}

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWait) {
  host->StartRoutine(WaitThenNote(log, 1, "r"));
  EXPECT_THAT(log, ElementsAre("r.begin"));
}

TEST_F(RoutineTest, GameTimeWaitEndsOnTheExactFrame) {
  app.Step();
  const int64_t start = frame();
  int64_t endedAt = -1;
  // The lambda is a named local because its coroutine reads the captures through the lambda
  // object, which must stay alive for as long as the routine runs.
  auto routine = [&]() -> Routine {
    co_await Wait(0.9);
    endedAt = frame();
  };
  host->StartRoutine(routine());
  // 53 frames make about 0.883 s and the 54th reaches 0.9 s, so rounding in the summed time must
  // not cost an extra frame.
  app.Step(53);
  EXPECT_EQ(endedAt, -1);
  app.Step();
  EXPECT_EQ(endedAt, start + 54);
}

TEST_F(RoutineTest, GameWaitsFollowTheTimeScaleAndRealWaitsDoNot) {
  int64_t gameEnd = -1, realEnd = -1;
  auto game = [&]() -> Routine {
    co_await Wait(1);
    gameEnd = frame();
  };
  auto real = [&]() -> Routine {
    co_await WaitRealtime(1);
    realEnd = frame();
  };
  const int64_t start = frame();
  engine.time().SetTimeScale(0.5f);
  host->StartRoutine(game());
  host->StartRoutine(real());
  // One second is 60 frames of real time, but 120 frames of game time at half speed.
  app.Step(60);
  EXPECT_EQ(realEnd, start + 60);
  EXPECT_EQ(gameEnd, -1);
  app.Step(60);
  EXPECT_EQ(gameEnd, start + 120);

  engine.time().SetTimeScale(0);
  gameEnd = -1;
  host->StartRoutine(game());
  app.Step(300);
  EXPECT_EQ(gameEnd, -1) << "a paused game never ends a game-time wait";
}

TEST_F(RoutineTest, WaitUntilIsTestedFromTheNextFrameOncePerFrame) {
  int tests = 0;
  bool open = true;
  bool done = false;
  auto routine = [&]() -> Routine {
    co_await WaitUntil([&] {
      ++tests;
      return open;
    });
    done = true;
  };
  host->StartRoutine(routine());
  EXPECT_EQ(tests, 0) << "not tested in the frame it starts, even when already true";
  EXPECT_FALSE(done);
  open = false;
  // Three frames with the condition false give three tests; the fourth finds it true, and the
  // routine goes on in that same frame.
  app.Step(3);
  EXPECT_EQ(tests, 3);
  open = true;
  app.Step();
  EXPECT_TRUE(done);
  EXPECT_EQ(tests, 4);
}

TEST_F(RoutineTest, NextFrameAndEndOfFrame) {
  auto routine = [&]() -> Routine {
    log.push_back("start@" + std::to_string(frame()));
    co_await EndOfFrame();
    log.push_back("end-of-frame@" + std::to_string(frame()));
    co_await NextFrame();
    log.push_back("next@" + std::to_string(frame()));
    co_await EndOfFrame();
    // A second EndOfFrame does not end in the frame that ended the first, so the pair begun in
    // frame 3 finishes in frame 4.
    co_await EndOfFrame();
    log.push_back("twice@" + std::to_string(frame()));
  };
  app.Step();  // frame 1
  host->StartRoutine(routine());
  app.Step();  // frame 2
  app.Step();  // frame 3
  app.Step();  // frame 4
  EXPECT_THAT(log, ElementsAre("start@1", "end-of-frame@2", "next@3", "twice@4"));
}

TEST_F(RoutineTest, ARoutineCanAwaitAnother) {
  auto child = [&](std::string tag) -> Routine {
    log.push_back(tag + ".in");
    co_await Wait(0.5);
    log.push_back(tag + ".out");
  };
  auto parent = [&]() -> Routine {
    log.push_back("parent.in");
    co_await child("a");
    co_await child("b");
    log.push_back("parent.out");
  };
  host->StartRoutine(parent());
  EXPECT_THAT(log, ElementsAre("parent.in", "a.in"));
  // The two waits of 0.5 s run one after the other, so 1.1 s covers both.
  app.Advance(1.1);
  EXPECT_THAT(log, ElementsAre("parent.in", "a.in", "a.out", "b.in", "b.out", "parent.out"));
}

TEST_F(RoutineTest, StopsWhenItsComponentIsHiddenOrRemoved) {
  auto handleA = host->StartRoutine(WaitThenNote(log, 1, "a"));
  host->object().SetActive(false);
  EXPECT_FALSE(handleA.running());
  host->object().SetActive(true);
  app.Advance(2);
  EXPECT_THAT(log, ElementsAre("a.begin")) << "hiding stopped it for good";

  log.clear();
  auto handleB = host->StartRoutine(WaitThenNote(log, 1, "b"));
  host->object().Destroy();
  app.Step();
  EXPECT_FALSE(handleB.running());
  app.Advance(2);
  EXPECT_THAT(log, ElementsAre("b.begin"));
}

TEST_F(RoutineTest, StopsThroughItsHandleEvenInsideANestedWait) {
  auto child = [&]() -> Routine {
    co_await Wait(10);
    log.push_back("child.out");
  };
  auto parent = [&]() -> Routine {
    co_await child();
    log.push_back("parent.out");
  };
  auto handle = host->StartRoutine(parent());
  EXPECT_TRUE(handle.running());
  app.Step();
  // The handle belongs to the parent, but stopping it must also take down the child's wait, or
  // child.out would be logged within the 11 s.
  handle.Stop();
  EXPECT_FALSE(handle.running());
  app.Advance(11);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(engine.routines().runningCount(), 0u);
}

TEST_F(RoutineTest, ARoutineThatHidesItsOwnComponentStopsCleanly) {
  auto routine = [&]() -> Routine {
    co_await NextFrame();
    // A coroutine must not be destroyed while it is executing, so the stop can take hold only once
    // it suspends again.
    host->object().SetActive(false);  // stops this very routine
    log.push_back("after hide");
    co_await NextFrame();
    log.push_back("never");
  };
  host->StartRoutine(routine());
  app.Step(3);
  EXPECT_THAT(log, ElementsAre("after hide")) << "it runs on to its next wait, then stops";
}

TEST_F(RoutineTest, CannotStartOnAHiddenComponent) {
  host->object().SetActive(false);
  // Not even x.begin is logged, because the body is never entered.
  auto handle = host->StartRoutine(WaitThenNote(log, 1, "x"));
  EXPECT_FALSE(handle.running());
  EXPECT_TRUE(log.empty());
}

TEST_F(RoutineTest, AnErrorInsideARoutineEndsOnlyThatRoutine) {
  auto failing = [&]() -> Routine {
    // Waiting first makes the exception surface when the engine resumes the routine, not inside
    // StartRoutine.
    co_await NextFrame();
    throw std::runtime_error("broken");
  };
  auto handle = host->StartRoutine(failing());
  host->StartRoutine(WaitThenNote(log, 0.1, "ok"));
  app.Advance(0.5);
  EXPECT_FALSE(handle.running());
  EXPECT_THAT(log, ElementsAre("ok.begin", "ok.end"));
}

}  // namespace
}  // namespace engine
