/*
 * Pins down how a task ends, seen from one thread. Each test makes a TaskSource on a shared
 * TaskContext, ends it or leaves it running, and reads the outcome through the Task handle it gave
 * out. The context posts to the headless app's scheduler, so main-thread continuations need
 * app.Step to run.
 */
#include "platform/remote/task.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/core/headless_app.h"

namespace remote {
namespace {

class TaskTest : public ::testing::Test {
 protected:
  // The shutdown test has already called Shutdown by now, so a second call has to be harmless.
  ~TaskTest() override { context->Shutdown(); }

  engine::HeadlessApp app;
  std::shared_ptr<TaskContext> context = std::make_shared<TaskContext>(app.engine().scheduler());
};

TEST_F(TaskTest, ATaskEndsOnceWithItsFirstOutcome) {
  struct Case {
    const char* name;
    std::function<bool(TaskSource<int>&)> end;
    TaskStatus status;
    int value;
    std::string error;
  };
  // The failed and cancelled cases expect 0, the default int, from result().
  for (const Case& c : {Case{"result", [](TaskSource<int>& s) { return s.SetResult(5); }, TaskStatus::kCompleted, 5, ""},
                        Case{"error", [](TaskSource<int>& s) { return s.SetError("broken"); }, TaskStatus::kFaulted,
                             0, "broken"},
                        Case{"cancel", [](TaskSource<int>& s) { return s.SetCancelled(); }, TaskStatus::kCancelled,
                             0, ""}}) {
    SCOPED_TRACE(c.name);
    TaskSource<int> source(context);
    Task<int> task = source.task();
    EXPECT_EQ(task.status(), TaskStatus::kRunning);
    EXPECT_FALSE(task.isDone());
    EXPECT_TRUE(c.end(source));
    // Later outcomes are refused with false and leave status, value and error as the first one set
    // them.
    EXPECT_FALSE(source.SetResult(99));
    EXPECT_FALSE(source.SetError("later"));
    EXPECT_FALSE(source.SetCancelled());
    EXPECT_EQ(task.status(), c.status);
    EXPECT_TRUE(task.isDone());
    EXPECT_EQ(task.result(), c.value);
    EXPECT_EQ(task.error(), c.error);
  }
}

TEST_F(TaskTest, NothingRunsOnceTheContextHasShutDown) {
  TaskSource<int> source(context);
  Task<int> task = source.task();
  int runs = 0;
  task.ContinueOnMainThread([&](const Task<int>&) { ++runs; });
  source.SetResult(1);  // posted
  context->Shutdown();
  // The continuation was queued before Shutdown, so these frames would run it if the queue still
  // let it through.
  app.Step(3);
  task.ContinueOnMainThread([&](const Task<int>&) { ++runs; });
  task.ContinueWith([&](const Task<int>&) { ++runs; });
  app.Step(3);
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(task.isCompletedSuccessfully());
}

TEST(TaskDefault, ATaskWithoutASourceNeverEnds) {
  Task<bool> task;
  EXPECT_EQ(task.status(), TaskStatus::kRunning);
  EXPECT_FALSE(task.result());
}

}  // namespace
}  // namespace remote
