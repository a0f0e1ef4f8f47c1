/*
 * Runs the scheduler inside a headless app whose frames last 1/60 s, so a test turns seconds into
 * an exact number of steps. Callbacks count or log into locals captured by reference, and the test
 * compares those locals after stepping. Nothing fires between steps, so timers and posted work
 * show their effect only after Step.
 */
#include <gtest/gtest.h>

#include "platform/engine/core/headless_app.h"
#include "platform/engine/timing/scheduler.h"

namespace engine {
namespace {

class SchedulerTest : public ::testing::Test {
 protected:
  HeadlessApp app;
  // Refers into app, so app has to stay declared above it.
  Scheduler& scheduler = app.engine().scheduler();
  int64_t frame() { return app.engine().time().frameCount(); }
};

TEST_F(SchedulerTest, OneShotFiresOnceOnItsFrame) {
  int fired = 0;
  int64_t at = -1;
  scheduler.After(0.5, [&] {
    ++fired;
    at = frame();
  });
  app.Step(60);
  EXPECT_EQ(fired, 1);
  // 0.5 s at 60 frames a second is frame 30.
  EXPECT_EQ(at, 30);
}

TEST_F(SchedulerTest, RepeatingTimerFiresAtMostOncePerFrameUntilCancelled) {
  int fired = 0;
  TimerHandle handle = scheduler.Every(1.0, [&] { ++fired; });
  app.Step(180);
  EXPECT_EQ(fired, 3);
  handle.Cancel();
  EXPECT_FALSE(handle.active());
  app.Step(120);
  EXPECT_EQ(fired, 3);

  // A frame far longer than the interval fires it once, not once per missed interval.
  int burst = 0;
  scheduler.Every(0.01, [&] { ++burst; }, TimeKind::kReal);
  app.Step();
  EXPECT_EQ(burst, 1);
}

TEST_F(SchedulerTest, GameTimersStopWithTheTimeScaleAndRealOnesDoNot) {
  int game = 0, real = 0;
  scheduler.After(1, [&] { ++game; }, TimeKind::kGame);
  scheduler.After(1, [&] { ++real; }, TimeKind::kReal);
  app.engine().time().SetTimeScale(0);
  app.Step(120);
  EXPECT_EQ(game, 0);
  EXPECT_EQ(real, 1);
  app.engine().time().SetTimeScale(1);
  // The 120 stopped frames added nothing to the game timer, so it needs its whole second now.
  app.Step(60);
  EXPECT_EQ(game, 1);
}

TEST_F(SchedulerTest, TimerWithAGoneOwnerIsDropped) {
  Object* owner = app.engine().CreateObject("Owner");
  int fired = 0;
  TimerHandle handle = scheduler.After(0.1, [&] { ++fired; }, TimeKind::kGame, owner->ref());
  owner->Destroy();
  app.Step(30);
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(handle.active());
}

TEST_F(SchedulerTest, TimersMadeOrCancelledFromATimerAreSafe) {
  std::vector<std::string> log;
  TimerHandle second;
  scheduler.After(0.1, [&] {
    log.push_back("first");
    // Both timers fall due in the same frame, so the cancel has to reach second before its turn.
    second.Cancel();
    scheduler.After(0.1, [&] { log.push_back("made inside"); });
  });
  second = scheduler.After(0.1, [&] { log.push_back("second"); });
  app.Step(30);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "made inside"}));
}

TEST_F(SchedulerTest, PostedWorkRunsAtTheStartOfTheNextFrame) {
  std::vector<int64_t> ran;
  scheduler.Post([&] {
    ran.push_back(frame());
    scheduler.Post([&] { ran.push_back(frame()); });
  });
  EXPECT_TRUE(ran.empty());
  app.Step(2);
  // Work posted while posted work runs waits one more frame.
  EXPECT_EQ(ran, (std::vector<int64_t>{1, 2}));
}

}  // namespace
}  // namespace engine
