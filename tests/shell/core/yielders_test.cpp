/*
 * Checks that a wait of a given duration is made once and handed out by reference from then on,
 * and that a routine can await the same shared object over and over.
 */
#include "shell/core/yielders.h"

#include <gtest/gtest.h>

#include "platform/engine/core/headless_app.h"
#include "platform/engine/scene/scene_manager.h"

namespace shell {
namespace {

class Host : public engine::Component {};

TEST(YieldersTest, OneSharedWaitPerDuration) {
  const engine::Wait& half = Yielders::Get(0.5f);
  EXPECT_EQ(&Yielders::Get(0.5f), &half);
  EXPECT_NE(&Yielders::Get(0.25f), &half);
  EXPECT_DOUBLE_EQ(half.seconds, 0.5);
  for (int i = 1; i <= 200; ++i) Yielders::Get(static_cast<float>(i));  // growing keeps old entries in place
  EXPECT_EQ(&Yielders::Get(0.5f), &half);
  EXPECT_EQ(&Yielders::EndOfFrame(), &Yielders::EndOfFrame());
}

TEST(YieldersTest, SharedWaitIsAwaitedLikeAFreshOne) {
  engine::HeadlessApp app;
  app.engine().scenes().Register("Main", [](engine::Engine& e) { e.CreateObject("Host")->AddComponent<Host>(); });
  app.Boot("Main");
  int ticks = 0;
  auto loop = [&]() -> engine::Routine {
    for (;;) {
      co_await Yielders::Get(0.5f);
      ++ticks;
    }
  };
  app.FindComponent<Host>("Host")->StartRoutine(loop());
  // At 60 frames a second, 90 steps are 1.5 s: room for exactly three waits of 0.5 s.
  app.Step(90);
  EXPECT_EQ(ticks, 3);
}

}  // namespace
}  // namespace shell
