// The SDK's worker pool, on a clock the tests move: when actions run, how
// many workers there are, and that none is left once the app quits.
#include "services/publisher_sdk/threads/vantrel_thread_utils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "services/publisher_sdk/support/sdk_run.h"
#include "support/log_capture.h"

namespace publisher_sdk {
namespace {

using namespace std::chrono_literals;
using testing::SdkRun;

// Real time, not the manual clock: it only ends a hung test and says nothing about how long an
// action should take.
constexpr auto kBound = std::chrono::seconds(30);

// Holds actions until the test lets them go.
class Gate {
 public:
  // Counts the caller in before blocking, so the test can tell that a worker is held here. The
  // count never goes down, and a caller also leaves when the bound runs out.
  void Pass() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    // One condition variable serves both the test and the held workers, so everyone is woken and
    // checks its own condition.
    changed_.notify_all();
    changed_.wait_for(lock, kBound, [this] { return open_; });
  }
  bool WaitForWaiting(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kBound, [&] { return waiting_ >= count; });
  }
  void Open() {
    {
      // The flag changes under the mutex, so a worker between its check and its wait cannot miss
      // the wake-up that follows.
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  bool open_ = false;
};

class ThreadUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override { run.Host(); }

  // Waits until the pool's workers all sleep with nothing due, then moves
  // the clock on by their sleep.
  void IdleSecond(size_t workers = 1) {
    // Advancing before the workers sleep would let a late one start its sleep from the new time
    // and miss this second. A failure here only leaves the helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(run.clock->WaitForSleepers(workers));
    run.clock->Advance(VantrelThreadUtils::kIdleSleepMillis);
  }

  // Must stay the first member: the two references below are bound through it.
  SdkRun run;
  VantrelThreadUtils& pool = run.sdk->threads();
  ManualSdkClock& clock = *run.clock;
};

TEST_F(ThreadUtilsTest, AQueuedActionStartsAWorkerThatRunsIt) {
  EXPECT_EQ(pool.poolSize(), 0);
  std::atomic<bool> ran{false};
  auto action = pool.Execute([&] { ran = true; });
  ASSERT_TRUE(action->WaitDone(kBound));
  EXPECT_TRUE(ran);
  EXPECT_EQ(action->Exception(), nullptr);
  EXPECT_EQ(pool.poolSize(), 1);
}

TEST_F(ThreadUtilsTest, ADelayedActionRunsInTheFirstPassAfterItsDelay) {
  auto action = pool.Execute([] {}, 2s);
  // Due only once more than two seconds have passed since it was made.
  for (int second = 0; second < 3; ++second) {
    // A sleeping worker has finished its pass at the present time, so the check below comes after
    // that pass and not before it.
    ASSERT_TRUE(clock.WaitForSleepers(1));
    EXPECT_FALSE(action->IsDone()) << "after " << second << " s";
    // The passes at 0, 1000 and 2000 ms all find the action not yet due; the third advance, to
    // 3000, lets it run.
    clock.Advance(1000);
  }
  EXPECT_TRUE(action->WaitDone(kBound));
}

TEST_F(ThreadUtilsTest, AScheduledActionRunsAtOnceThenEveryInterval) {
  std::atomic<int> runs{0};
  auto scheduled = pool.Schedule("flush", [&] { ++runs; }, 5s);
  ASSERT_NE(scheduled, nullptr);
  ASSERT_TRUE(run.sdk->changes().WaitFor([&] { return runs == 1; }));
  for (int round = 2; round <= 3; ++round) {
    for (int second = 0; second < 5; ++second) {
      // After a run at 0 the passes at 1000 to 5000 ms do nothing, since five seconds must be
      // exceeded. The advance after this loop, to 6000, brings the next run.
      ASSERT_NO_FATAL_FAILURE(IdleSecond());
      ASSERT_TRUE(clock.WaitForSleepers(1));
      EXPECT_EQ(runs, round - 1);
    }
    clock.Advance(1000);
    ASSERT_TRUE(run.sdk->changes().WaitFor([&] { return runs == round; }));
  }
  // A scheduled action stays queued between its runs, and as a single entry.
  EXPECT_EQ(pool.queuedCount(), 1);
}

TEST_F(ThreadUtilsTest, SchedulingAKnownKeyOnlyChangesItsInterval) {
  std::atomic<int> first{0};
  std::atomic<int> second{0};
  auto scheduled = pool.Schedule("flush", [&] { ++first; }, 5s);
  ASSERT_TRUE(run.sdk->changes().WaitFor([&] { return first == 1; }));
  // Lets the worker finish the pass of the first run before the interval is changed.
  ASSERT_TRUE(clock.WaitForSleepers(1));
  // The known key gives back the same object, and the new callback is dropped: second is still 0
  // at the end.
  EXPECT_EQ(pool.Schedule("flush", [&] { ++second; }, 1s), scheduled);
  EXPECT_EQ(scheduled->interval(), 1000);
  EXPECT_EQ(pool.queuedCount(), 1);
  // The new interval counts from the last run: due after more than 1 s.
  ASSERT_NO_FATAL_FAILURE(IdleSecond());
  ASSERT_TRUE(clock.WaitForSleepers(1));
  EXPECT_EQ(first, 1);
  // The first run was at 0, so the pass at 1000 ms was not late enough and the one at 2000 is.
  clock.Advance(1000);
  ASSERT_TRUE(run.sdk->changes().WaitFor([&] { return first == 2; }));
  EXPECT_EQ(second, 0);
}

TEST_F(ThreadUtilsTest, AThrowingActionIsDoneWithItsExceptionAndTheNextOneRuns) {
  test_support::LogCapture log;
  auto failing = pool.Execute([] { throw std::runtime_error("no route"); });
  std::atomic<bool> ran{false};
  auto next = pool.Execute([&] { ran = true; });
  // Both actions are waited for, as nothing here fixes which of them finishes first.
  ASSERT_TRUE(next->WaitDone(kBound));
  ASSERT_TRUE(failing->WaitDone(kBound));
  EXPECT_TRUE(ran);
  ASSERT_NE(failing->Exception(), nullptr);
  EXPECT_EQ(VantrelLogUtils::MessageOf(failing->Exception()), "no route");
  EXPECT_TRUE(log.Has("no route", test_support::LogCapture::Level::kWarning));
}

TEST_F(ThreadUtilsTest, AnIdleSecondWorkerEndsAfterSixIdleSecondsTheLastOneNever) {
  Gate gate;
  auto a = pool.Execute([&] { gate.Pass(); });
  // Once the first worker is held in the gate it cannot take the next action as well.
  ASSERT_TRUE(gate.WaitForWaiting(1));
  // The first worker is busy: a second one starts for the next action.
  auto b = pool.Execute([&] { gate.Pass(); });
  ASSERT_TRUE(gate.WaitForWaiting(2));
  EXPECT_EQ(pool.poolSize(), 2);
  gate.Open();
  // Both actions must end within the test: they refer to the local gate, while the pool belongs to
  // the fixture and outlives it.
  ASSERT_TRUE(a->WaitDone(kBound));
  ASSERT_TRUE(b->WaitDone(kBound));

  for (int second = 1; second <= 6; ++second) {
    ASSERT_NO_FATAL_FAILURE(IdleSecond(2));
    // After the sixth second one worker is expected to be gone, so waiting for two sleepers would
    // only run into its bound.
    if (second < 6) {
      ASSERT_TRUE(clock.WaitForSleepers(2));
      EXPECT_EQ(pool.poolSize(), 2) << "after " << second << " idle s";
    }
  }
  ASSERT_TRUE(clock.WaitForSleepers(1));
  EXPECT_EQ(pool.poolSize(), 1);
  for (int second = 0; second < 10; ++second) ASSERT_NO_FATAL_FAILURE(IdleSecond(1));
  ASSERT_TRUE(clock.WaitForSleepers(1));
  EXPECT_EQ(pool.poolSize(), 1);
  // The peak keeps the highest size reached, even after the pool has shrunk to one.
  EXPECT_EQ(pool.peakPoolSize(), 2);
}

TEST_F(ThreadUtilsTest, QuitWakesTheSleepersAndNoWorkerIsLeft) {
  auto done = pool.Execute([] {});
  ASSERT_TRUE(done->WaitDone(kBound));
  std::atomic<bool> ran{false};
  // The first worker is idle but counts as one: this starts a second.
  auto later = pool.Execute([&] { ran = true; }, 10s);
  ASSERT_EQ(pool.poolSize(), 2);
  // Both workers must be asleep before the quit, otherwise the test would not show that the quit
  // wakes them.
  ASSERT_TRUE(clock.WaitForSleepers(2));
  run.sdk->host().ApplicationQuit();
  ASSERT_TRUE(run.sdk->changes().WaitFor([&] { return pool.poolSize() == 0; }));
  // The quit drops an action that is not yet due instead of running it early.
  EXPECT_FALSE(ran);
  // Queueing after the quit starts nothing.
  pool.Execute([] {});
  EXPECT_EQ(pool.poolSize(), 0);
  EXPECT_EQ(clock.NowMillis(), 1'700'000'000'000);  // no time had to pass
}

TEST_F(ThreadUtilsTest, AHandOffRunsOnTheMainThreadOnePerFrame) {
  run.app.Step();
  // The test's own thread steps the app, so it is the main thread for the hand-offs.
  const auto mainThread = std::this_thread::get_id();
  // A worker fills this without a lock; the test reads it only after the producer is done.
  std::vector<std::shared_ptr<VantrelThreadUtils::OneTimeAction>> handed;
  std::atomic<int> onMain{0};
  auto producer = pool.Execute([&] {
    for (int i = 0; i < 3; ++i) {
      handed.push_back(pool.MainThread([&] {
        if (std::this_thread::get_id() == mainThread) ++onMain;
      }));
    }
  });
  ASSERT_TRUE(producer->WaitDone(kBound));
  ASSERT_EQ(handed.size(), 3u);
  EXPECT_FALSE(handed[0]->IsDone());
  for (int frame = 1; frame <= 3; ++frame) {
    run.app.Step();
    EXPECT_EQ(onMain, frame);
    EXPECT_TRUE(handed[frame - 1]->IsDone());
  }

  // With a delay, a worker hands it over once due.
  std::atomic<bool> late{false};
  auto delayed = pool.MainThread([&] { late = std::this_thread::get_id() == mainThread; }, 1s);
  // Every worker must sleep before the clock moves, whichever of them is to pick up the delayed
  // action.
  ASSERT_TRUE(clock.WaitForSleepers(static_cast<size_t>(pool.poolSize())));
  // One millisecond past the delay, because an action is due only when more than its delay has
  // gone by.
  clock.Advance(1001);
  // For a delayed hand-off, done means handed over: the callback itself still waits for a frame,
  // so late is false until PumpUntil steps one.
  ASSERT_TRUE(delayed->WaitDone(kBound));
  EXPECT_FALSE(late);
  ASSERT_TRUE(run.PumpUntil([&] { return late.load(); }));
}

TEST(ThreadUtilsProducers, ProducersOnManyThreadsNeverMakeAThirdWorker) {
  // Real sleeps: producers and workers race as they would in the game.
  test_support::LogCapture log;
  SdkRun run{{}, /*manualClock=*/false};
  run.Host();
  VantrelThreadUtils& pool = run.sdk->threads();
  constexpr int kProducers = 8;
  constexpr int kActions = 40;
  std::atomic<int> ran{0};
  std::mutex mutex;
  std::vector<std::shared_ptr<VantrelThreadUtils::ActionWarp>> queued;
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      for (int i = 0; i < kActions; ++i) {
        std::shared_ptr<VantrelThreadUtils::ActionWarp> action;
        // Of each producer's 40 actions 4 are delayed, 4 throw and 32 are plain.
        if (i % 10 == 9) {
          action = pool.Execute([&ran] { ++ran; }, 1ms);
        } else if (i % 10 == 5) {
          action = pool.Execute([&ran, p] {
            // Counted before the throw, so failing actions are part of the total of 320.
            ++ran;
            throw std::runtime_error("producer " + std::to_string(p));
          });
        } else {
          action = pool.Execute([&ran] { ++ran; });
        }
        // This mutex guards only the list; the calls to Execute race freely, which is the point of
        // the test.
        std::lock_guard lock(mutex);
        queued.push_back(action);
      }
    });
  }
  for (std::thread& producer : producers) producer.join();
  // Besides making the count final, this keeps the workers from touching ran after it has gone out
  // of scope.
  for (const auto& action : queued) ASSERT_TRUE(action->WaitDone(kBound));
  EXPECT_EQ(ran, kProducers * kActions);
  // The peak is checked, not the present size, since an extra worker could have come and gone
  // unnoticed.
  EXPECT_LE(pool.peakPoolSize(), VantrelThreadUtils::MaxPoolSize);
  EXPECT_GE(pool.poolSize(), VantrelThreadUtils::MinPoolSize);
}

}  // namespace
}  // namespace publisher_sdk
