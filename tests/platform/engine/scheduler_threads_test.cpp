#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/engine/core/headless_app.h"
#include "platform/engine/timing/scheduler.h"

namespace engine {
namespace {

// Workers hand results back with Post; everything they post runs on the main
// thread, in the order each worker posted it.
TEST(SchedulerThreads, PostFromManyThreadsRunsEverythingOnTheMainThread) {
  HeadlessApp app;
  Scheduler& scheduler = app.engine().scheduler();
  const auto mainThread = std::this_thread::get_id();
  constexpr int kThreads = 4;
  constexpr int kPerThread = 500;
  std::vector<std::vector<int>> seen(kThreads);  // touched on the main thread only
  std::atomic<int> offMain{0};
  std::atomic<bool> go{false};

  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kPerThread; ++i) {
        scheduler.Post([&, t, i] {
          if (std::this_thread::get_id() != mainThread) ++offMain;
          seen[t].push_back(i);
        });
      }
    });
  }
  go = true;
  // Frames run while the workers post.
  for (int i = 0; i < 50; ++i) app.Step();
  for (auto& w : workers) w.join();
  app.Step();

  EXPECT_EQ(offMain.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread));
    for (int i = 0; i < kPerThread; ++i) EXPECT_EQ(seen[t][i], i);
  }
}

// The workers' idle signal: a held token keeps AwaitIdle waiting until it is
// let go (by Release, by its destructor or through a move, once); a worker's
// progress and posts wake AwaitActivity; a wait that is not met ends at its
// deadline with false.
TEST(SchedulerThreads, WorkTokensAreTheWorkersIdleSignal) {
  HeadlessApp app;
  Scheduler& scheduler = app.engine().scheduler();
  using Clock = std::chrono::steady_clock;
  const auto soon = [] { return Clock::now() + std::chrono::milliseconds(20); };
  const auto later = [] { return Clock::now() + std::chrono::seconds(30); };
  EXPECT_TRUE(scheduler.AwaitIdle(soon())) << "nothing under way";
  {
    Scheduler::WorkToken first = scheduler.BeginWork();
    Scheduler::WorkToken moved = std::move(first);
    EXPECT_FALSE(first.held());
    EXPECT_EQ(scheduler.workInFlight(), 1u);
    EXPECT_FALSE(scheduler.AwaitIdle(soon())) << "a held token keeps the wait";
    EXPECT_FALSE(scheduler.AwaitActivity(scheduler.activity(), soon()));
  }
  EXPECT_EQ(scheduler.workInFlight(), 0u) << "the destructor let it go, once";

  std::atomic<int> step{0};
  bool ran = false;
  Scheduler::WorkToken token = scheduler.BeginWork();
  uint64_t seen = scheduler.activity();
  std::thread worker([&, token = std::move(token)]() mutable {
    token.Progressed();
    while (step.load() < 1) std::this_thread::yield();
    scheduler.Post([&] { ran = true; });
    token.Release();
  });
  ASSERT_TRUE(scheduler.AwaitActivity(seen, later())) << "progress wakes the wait";
  EXPECT_EQ(scheduler.workInFlight(), 1u);
  EXPECT_FALSE(scheduler.hasPosted());
  step = 1;
  ASSERT_TRUE(scheduler.AwaitIdle(later()));
  worker.join();
  EXPECT_TRUE(scheduler.hasPosted()) << "the result was posted before the token went";
  EXPECT_FALSE(ran);
  app.Step();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(scheduler.hasPosted());
}

}  // namespace
}  // namespace engine
