/*
 * Checks the reply queue when worker threads post to it. Workers only call After; the callbacks
 * run while the main thread steps frames, so the results they write need no lock. Order is
 * promised per worker, not between workers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/reply_queue.h"
#include "platform/device/support/pump.h"
#include "platform/engine/core/headless_app.h"

namespace device {
namespace {

class ReplyQueueThreads : public ::testing::Test {
 protected:
  engine::HeadlessApp app;
  std::unique_ptr<ReplyQueue> replies = std::make_unique<ReplyQueue>(app.engine().scheduler());
  std::vector<std::string> heard;  // main thread only
};

TEST_F(ReplyQueueThreads, AnswersFromWorkersRunOnTheMainThreadInEachWorkersOrder) {
  const auto main = std::this_thread::get_id();
  constexpr int kWorkers = 4;
  constexpr int kEach = 100;
  // One list per worker, since answers of different workers may interleave.
  std::vector<std::vector<int>> seen(kWorkers);
  int offMain = 0;
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    // `w` is captured by value because the loop changes it while the thread runs.
    workers.emplace_back([&, w] {
      for (int i = 0; i < kEach; ++i) {
        replies->After(0, [&, w, i] {
          if (std::this_thread::get_id() != main) ++offMain;
          seen[w].push_back(i);
        });
      }
    });
  }
  for (int i = 0; i < 20; ++i) app.Step();  // frames run while the workers post
  for (auto& worker : workers) worker.join();
  // After the joins all 400 answers are posted, but some may still await a frame.
  ASSERT_TRUE(testing::PumpUntil(app, [&] {
    for (const auto& s : seen) {
      if (s.size() != static_cast<size_t>(kEach)) return false;
    }
    return true;
  }));
  EXPECT_EQ(offMain, 0);
  for (int w = 0; w < kWorkers; ++w) {
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(seen[w][i], i);
  }
}

TEST_F(ReplyQueueThreads, AnswersPostedByAWorkerBeforeTheQueueGoesAreDropped) {
  std::thread worker([&] { replies->After(0, [&] { heard.push_back("late"); }); });
  // Joined first, so that the worker is not using `replies` while it is reset.
  worker.join();
  replies.reset();
  app.Step(5);
  EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace device
