// The alarm clock and its sleeping birds, played through taps on the
// "GamePlay" scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "puzzle/obstacles/sleep_bird_extral.h"
#include "puzzle/support/extral_harness.h"

namespace puzzle {
namespace {

using testing::StandSpec;

// Boots small boards with a clock on one branch, checks which birds it locks, then plays moves, an
// undo or the remover and reads the clock's state and the birds' move locks. Clock() packs the
// clock's place and its sleeper pairs into play data, which Start() loads before SleepAt() can
// reach the clock. Waking takes longer than ringing, so tests poll AllAwake() after the state has
// turned to Success.
ExtralPlayData Clock(int stand, int fromTop, std::vector<float> pairs) {
  return testing::OnBird(ExtralPlayType::SleepBird, stand, fromTop, std::move(pairs));
}

class SleepBirdExtralTest : public testing::ExtralTest {
 protected:
  SleepBirdExtral& SleepAt(size_t index) { return ExtralAt<SleepBirdExtral>(index); }
  // Looks at the first clock only. none_of is also true for an empty list, so the result means
  // something only once the test has checked that there are sleepers.
  bool AllAwake() {
    const SleepBirdExtral& sleep = SleepAt(0);
    return std::none_of(sleep.asleep.begin(), sleep.asleep.end(), [](bool b) { return b; });
  }
};

// The clock on the 1 on top of branch 0; the top 0 of branch 2 sleeps.
const std::vector<StandSpec> kBoard = {{{0, 1}}, {{1, 1, 1}}, {{0, 0, 0}}, {{}}};

TEST_F(SleepBirdExtralTest, SleepersMoveOnlyAfterTheAlarmOnTheClockColour) {
  Start(testing::WithExtrals(kBoard, {Clock(0, 0, {0, 2})}));
  SleepBirdExtral& sleep = SleepAt(0);
  BirdBase* sleeper = game.stand(2).TopBird();
  ASSERT_EQ(sleep.birdsSleep.size(), 1u);
  EXPECT_EQ(sleep.birdsSleep[0].get(), sleeper);
  EXPECT_EQ(sleep.idBirdHasClock, 1);
  EXPECT_TRUE(sleeper->isLockMove());
  // The clock bird itself is not asleep.
  EXPECT_FALSE(game.stand(0).TopBird()->isLockMove());

  Move(2, 3);
  Calm();
  EXPECT_TRUE(game.stand(3).birdsOn.empty());

  // The fourth 1 completes branch 1 in the clock bird's colour, which rings the alarm. The sleeper
  // is still locked right after it and is freed some frames later.
  Move(0, 1);
  EXPECT_EQ(sleep.state, StateExtral::Success);
  EXPECT_TRUE(sleeper->isLockMove());
  ASSERT_TRUE(game.app().StepUntil([&] { return AllAwake(); }, 10));
  EXPECT_FALSE(sleeper->isLockMove());
  Calm();
  Move(2, 3);
  EXPECT_EQ(game.Colours()[3], (std::vector<int>{0, 0, 0}));
}

TEST_F(SleepBirdExtralTest, AnotherColourLeavesThemAsleepAndUndoChangesNothing) {
  Start(testing::WithExtrals({{{0, 1}}, {{2, 2, 2}}, {{0, 0, 0}}, {{2}}, {{1, 1, 1}}}, {Clock(0, 0, {0, 2})}));
  Move(3, 1);
  Calm();
  EXPECT_EQ(SleepAt(0).state, StateExtral::Life);
  EXPECT_TRUE(game.stand(2).TopBird()->isLockMove());
  ASSERT_TRUE(game.undo().Return());
  Calm();
  EXPECT_EQ(SleepAt(0).state, StateExtral::Life);
  EXPECT_TRUE(game.stand(2).TopBird()->isLockMove());
}

TEST_F(SleepBirdExtralTest, WithoutPairsTheClockStillRingsOnItsColour) {
  Start(testing::WithExtrals(kBoard, {Clock(0, 0, {})}));
  EXPECT_TRUE(SleepAt(0).birdsSleep.empty());
  Move(0, 1);
  EXPECT_EQ(SleepAt(0).state, StateExtral::Success);
}

TEST_F(SleepBirdExtralTest, TheRemoverWakesEverySleeper) {
  // The list reads as pairs of index from the top and branch: {0, 2, 1, 2} names the top bird of
  // branch 2 and the one below it.
  Start(testing::WithExtrals(kBoard, {Clock(0, 0, {0, 2, 1, 2})}));
  ASSERT_EQ(SleepAt(0).birdsSleep.size(), 2u);
  Extrals()->DestroyExtral(ExtralPlayType::SleepBird);
  EXPECT_EQ(SleepAt(0).state, StateExtral::Success);
  ASSERT_TRUE(game.app().StepUntil([&] { return AllAwake(); }, 10));
  for (const auto& ref : SleepAt(0).birdsSleep) EXPECT_FALSE(ref->isLockMove());
}

}  // namespace
}  // namespace puzzle
