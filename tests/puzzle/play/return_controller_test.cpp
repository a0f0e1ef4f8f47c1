// The undo lock while an undo's birds fly back.
#include <gtest/gtest.h>

#include "puzzle/support/gameplay_harness.h"

namespace puzzle {
namespace {

using testing::GameplayHarness;
using testing::MakeLevel;

TEST(ReturnControllerLock, StaysUpUntilTheLastBirdOfAnUndoHasPerched) {
  GameplayHarness game;
  // The three birds of colour 1 at the end of branch 0 move together to the empty branch 1, which
  // leaves the 2 behind and gives the undo three birds to bring back.
  ASSERT_TRUE(game.BootPlaying(1, MakeLevel({{{2, 1, 1, 1}}, {{}}, {{2}}})));
  game.Move(0, 1);
  ASSERT_TRUE(game.WaitCalm());
  ASSERT_EQ(game.stand(1).birdCount(), 3);
  ASSERT_TRUE(game.undo().Return());
  int framesFlying = 0;
  for (int frame = 0; frame < 600 && !game.Calm(); ++frame) {
    game.app().Step();
    bool flying = false;
    for (const BirdBase* bird : game.engine().FindObjectsOfType<BirdBase>()) flying = flying || bird->isFlying;
    // The lock is demanded only in frames with a bird in the air. The count checked after the loop
    // proves that there were such frames.
    if (!flying) continue;
    ++framesFlying;
    ASSERT_TRUE(game.undo().IsLockReturn()) << "frame " << frame;
  }
  EXPECT_GT(framesFlying, 0);
  EXPECT_TRUE(game.Calm());
  EXPECT_EQ(game.undo().lockCount(), 0);
  EXPECT_EQ(game.Colours()[0], (std::vector<int>{2, 1, 1, 1}));
}

}  // namespace
}  // namespace puzzle
