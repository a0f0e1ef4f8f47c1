/*
 * Checks on which thread continuations run and how often, with real threads. A TaskSource ends the
 * task, ContinueWith hands its callback to a worker, and ContinueOnMainThread waits for the test
 * to step frames. The tests pump the app until the expected counts are reached, settle, and count
 * again to catch extra runs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/device/support/pump.h"
#include "platform/engine/core/headless_app.h"
#include "platform/remote/task.h"

namespace remote {
namespace {

using device::testing::PumpUntil;

class TaskThreads : public ::testing::Test {
 protected:
  ~TaskThreads() override { context->Shutdown(); }

  engine::HeadlessApp app;
  std::shared_ptr<TaskContext> context = std::make_shared<TaskContext>(app.engine().scheduler());
};

TEST_F(TaskThreads, ContinuationsRunOnceEachOnTheirThread) {
  const auto main = std::this_thread::get_id();
  TaskSource<std::string> source(context);
  Task<std::string> task = source.task();
  std::atomic<int> workerRuns{0};
  std::atomic<bool> workerOffMain{false};
  int mainRuns = 0;
  std::string mainSaw;
  task.ContinueWith([&](const Task<std::string>&) {
    // Stored before the counter goes up, so once the test sees workerRuns at 1 this flag is
    // already final.
    workerOffMain = std::this_thread::get_id() != main;
    ++workerRuns;
  });
  task.ContinueOnMainThread([&](const Task<std::string>& done) {
    ++mainRuns;
    mainSaw = done.result();
  });
  app.Step(3);
  EXPECT_EQ(workerRuns.load(), 0);
  EXPECT_EQ(mainRuns, 0);
  source.SetResult("value");
  EXPECT_EQ(mainRuns, 0);  // posted, not run inside SetResult
  ASSERT_TRUE(PumpUntil(app, [&] { return workerRuns.load() == 1 && mainRuns == 1; }));
  ASSERT_TRUE(device::testing::Settle(app));
  // PumpUntil stops at the first moment both counts are 1; a late second run would only show in
  // this recheck.
  EXPECT_EQ(workerRuns.load(), 1);
  EXPECT_TRUE(workerOffMain.load());
  EXPECT_EQ(mainRuns, 1);
  EXPECT_EQ(mainSaw, "value");
}

// A task ended on one thread while others attach continuations: each
// continuation runs exactly once, whichever side wins.
TEST_F(TaskThreads, AttachingWhileTheTaskEndsRunsEveryContinuationOnce) {
  constexpr int kAttachers = 4;
  constexpr int kEach = 50;
  TaskSource<int> source(context);
  Task<int> task = source.task();
  std::atomic<int> runs{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> attachers;
  for (int t = 0; t < kAttachers; ++t) {
    // The threads spin on go so that attaching and SetResult start close together and overlap.
    attachers.emplace_back([&] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kEach; ++i) task.ContinueWith([&](const Task<int>& done) { runs += done.result(); });
    });
  }
  std::thread ender([&] {
    while (!go.load()) std::this_thread::yield();
    source.SetResult(1);
  });
  go = true;
  for (auto& t : attachers) t.join();
  ender.join();
  // The result is 1, so the sum counts runs: 4 threads times 50 continuations gives 200.
  ASSERT_TRUE(PumpUntil(app, [&] { return runs.load() == kAttachers * kEach; }));
  ASSERT_TRUE(device::testing::Settle(app));
  EXPECT_EQ(runs.load(), kAttachers * kEach);
}

}  // namespace
}  // namespace remote
