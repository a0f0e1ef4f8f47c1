/*
 * Checks when queued answers run, using one thread and hand-stepped frames. Callbacks append to
 * `heard`, so its contents show both the timing and the order; nothing may run inside After
 * itself, only in a later Step.
 */
#include "platform/device/reply_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/headless_app.h"

namespace device {
namespace {

class ReplyQueueTest : public ::testing::Test {
 protected:
  engine::HeadlessApp app;
  // Declared after app, so it is destroyed before the scheduler it was given.
  std::unique_ptr<ReplyQueue> replies = std::make_unique<ReplyQueue>(app.engine().scheduler());
  std::vector<std::string> heard;
};

TEST_F(ReplyQueueTest, AnAnswerWithoutLatencyComesInTheNextFrameNeverInTheCall) {
  replies->After(0, [&] { heard.push_back("a"); });
  EXPECT_TRUE(heard.empty());
  app.Step();
  EXPECT_EQ(heard, std::vector<std::string>{"a"});
}

TEST_F(ReplyQueueTest, LatencyIsRealTimeCountedInFramesAndKeepsTheOrder) {
  replies->After(0.5, [&] { heard.push_back("first"); });
  replies->After(0.5, [&] { heard.push_back("second"); });
  // A negative latency counts as zero, so the answer posted last is heard first.
  replies->After(-3, [&] { heard.push_back("at once"); });
  app.engine().time().SetTimeScale(0);  // a paused game does not hold answers back
  app.Step();
  EXPECT_EQ(heard, std::vector<std::string>{"at once"});
  // 1 + 28 = 29 frames, one short of the 30 that make half a second.
  app.Step(28);
  EXPECT_EQ(heard.size(), 1u);
  app.Step();  // 30 frames = 0.5 s
  EXPECT_EQ(heard, (std::vector<std::string>{"at once", "first", "second"}));
}

TEST_F(ReplyQueueTest, AnswersWaitingWhenTheQueueGoesAreDropped) {
  replies->After(0, [&] { heard.push_back("late"); });
  replies->After(0.5, [&] { heard.push_back("later"); });
  // Both kinds are pending here: one due next frame, one still counting down.
  replies.reset();
  app.Step(60);
  EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace device
