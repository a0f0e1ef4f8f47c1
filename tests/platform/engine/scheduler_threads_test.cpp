#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/engine/headless_app.h"
#include "platform/engine/scheduler.h"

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

}  // namespace
}  // namespace engine
