// The prison around a branch, played through taps on the "GamePlay" scene.
#include <gtest/gtest.h>

#include <vector>

#include "puzzle/obstacles/lock_stand_extral.h"
#include "puzzle/support/extral_harness.h"

namespace puzzle {
namespace {

using testing::StandSpec;

ExtralPlayData Prison(int stand, std::vector<float> pairs) {
  return testing::Extral(ExtralPlayType::LockStand, ExtralPlayPosition::InStand, stand, 0, std::move(pairs));
}

class LockStandExtralTest : public testing::ExtralTest {
 protected:
  LockStandExtral& PrisonAt(size_t index) { return ExtralAt<LockStandExtral>(index); }
  bool BranchLocked(size_t stand) {
    for (const auto& bird : game.stand(stand).birdsOn) {
      if (!bird->isLockMove()) return false;
    }
    return true;
  }
};

// The prison on branch 0; key 1 under the top 1 of branch 1, key 2 under the
// top 2 of branch 2. Branches 6 and 7 make a second branch of colour 1.
const std::vector<StandSpec> kBoard = {{{0, 0}}, {{1, 1, 1}}, {{2, 2, 2}}, {{1}}, {{2}}, {{0, 0}},
                                       {{1, 1, 1}}, {{1}}};
const ExtralPlayData kPrison = Prison(0, {0, 1, 0, 2});

TEST_F(LockStandExtralTest, EachKeyColourCountsOnceAndTheLastOpensTheDoor) {
  Start(testing::WithExtrals(kBoard, {kPrison}));
  LockStandExtral& prison = PrisonAt(0);
  ASSERT_EQ(prison.totalLocked, 2);
  EXPECT_EQ(prison.keyElements[0].birdHasKey.get(), game.stand(1).TopBird());
  EXPECT_EQ(prison.keyElements[1].birdHasKey.get(), game.stand(2).TopBird());
  EXPECT_TRUE(BranchLocked(0));

  Move(3, 1);
  Calm();
  EXPECT_EQ(prison.numLocked, 1);
  EXPECT_EQ(prison.state, StateExtral::Life);
  // A second branch of the same colour has no unused key left.
  Move(7, 6);
  Calm();
  EXPECT_EQ(prison.numLocked, 1);
  EXPECT_EQ(prison.state, StateExtral::Life);
  EXPECT_TRUE(BranchLocked(0));

  Move(4, 2);
  EXPECT_EQ(prison.state, StateExtral::Success);
  ASSERT_TRUE(game.app().StepUntil([&] { return prison.isOpened; }, 10));
  EXPECT_FALSE(game.stand(0).TopBird()->isLockMove());
  Calm();
  Move(5, 0);
  EXPECT_EQ(game.Colours()[0], (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(LockStandExtralTest, TheRemoverFliesEveryKeyAndReleasesTheBranch) {
  Start(testing::WithExtrals(kBoard, {kPrison}));
  LockStandExtral& prison = PrisonAt(0);
  Extrals()->DestroyExtral(ExtralPlayType::LockStand);
  EXPECT_EQ(prison.state, StateExtral::Success);
  ASSERT_TRUE(game.app().StepUntil([&] { return prison.isOpened; }, 10));
  EXPECT_FALSE(game.stand(0).TopBird()->isLockMove());
  EXPECT_TRUE(Extrals()->CheckAllExtralSameTypeSuccess(ExtralPlayType::LockStand));
}

TEST_F(LockStandExtralTest, UndoLeavesCountedKeysCounted) {
  Start(testing::WithExtrals(kBoard, {kPrison}));
  Move(3, 1);
  Calm();
  ASSERT_TRUE(game.undo().Return());
  Calm();
  EXPECT_EQ(PrisonAt(0).numLocked, 1);
  EXPECT_TRUE(BranchLocked(0));
}

}  // namespace
}  // namespace puzzle
