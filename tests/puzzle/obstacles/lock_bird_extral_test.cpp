// The cage, played through taps on the "GamePlay" scene.
#include <gtest/gtest.h>

#include <vector>

#include "puzzle/obstacles/lock_bird_extral.h"
#include "puzzle/support/extral_harness.h"

namespace puzzle {
namespace {

using testing::StandSpec;
using Colours = std::vector<std::vector<int>>;

// With one value the key goes to the first bird found of that colour; with three, as in {1, 0, 2},
// it goes to a given bird, here the top one of branch 2.
ExtralPlayData Cage(int stand, int fromTop, std::vector<float> values) {
  return testing::OnBird(ExtralPlayType::LockBird, stand, fromTop, std::move(values));
}

class LockBirdExtralTest : public testing::ExtralTest {
 protected:
  LockBirdExtral& CageAt(size_t index) { return ExtralAt<LockBirdExtral>(index); }
};

// 0:[2,0] with the cage on the 0; the key hangs under the top 1 of branch 1.
const std::vector<StandSpec> kBoard = {{{2, 0}}, {{1, 1, 1}}, {{0, 0, 0}}, {{1}}, {{2, 2, 2}}};

// Traces the lock through a refused move, the key bird's departure and the opening.
TEST_F(LockBirdExtralTest, TheCagedBirdMovesOnlyOnceTheKeyBirdHasLeftAndTheCageOpened) {
  Start(testing::WithExtrals(kBoard, {Cage(0, 0, {1, 0, 1})}));
  LockBirdExtral& cage = CageAt(0);
  BirdBase* caged = game.stand(0).TopBird();
  EXPECT_EQ(cage.birdHasKey.get(), game.stand(1).TopBird());
  EXPECT_EQ(cage.key->parent(), &game.stand(1).TopBird()->object());
  EXPECT_TRUE(caged->isLockMove());

  // By colour this move would fit, 0 onto three 0s, so only the lock can keep branch 0 at 2, 0.
  Move(0, 2);
  Calm();
  EXPECT_EQ(game.Colours()[0], (std::vector<int>{2, 0}));

  // The single 1 brings branch 1 to four, which sends off the bird that carries the key.
  Move(3, 1);
  EXPECT_EQ(cage.state, StateExtral::Success);
  // Counted as finished at once; the lock stays until the cage has opened.
  EXPECT_TRUE(caged->isLockMove());
  Calm();
  ASSERT_TRUE(game.app().StepUntil([&] { return cage.isOpened; }, 10));
  EXPECT_FALSE(caged->isLockMove());
  EXPECT_FALSE(cage.body->activeInHierarchy());
  // The colours are read without a Calm in between, because a branch of four equal birds leaves
  // and would then read as empty.
  Move(0, 2);
  EXPECT_EQ(game.Colours()[2], (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(LockBirdExtralTest, ABranchOfAnotherColourLeavesTheCageShut) {
  Start(testing::WithExtrals({{{0}}, {{1, 1, 1}}, {{2, 2, 2}}, {{2}}}, {Cage(0, 0, {1, 0, 1})}));
  // Fills branch 2 with four 2s. It flies off, but the key hangs on a 1, so the cage has to stay
  // as it was.
  Move(3, 2);
  Calm();
  EXPECT_TRUE(game.level().standsInLevel[2]->birdsOn.empty());
  EXPECT_EQ(CageAt(0).state, StateExtral::Life);
  EXPECT_TRUE(game.stand(0).TopBird()->isLockMove());
}

TEST_F(LockBirdExtralTest, TheKeyBirdIsTheGivenOneOrTheFirstOfItsColourFromTheTop) {
  struct Case {
    const char* name;
    std::vector<float> values;
    size_t keyStand;
  };
  const Case cases[] = {
      {"one value: the first branch holding the colour on top", {1}, 1},
      {"three values: the given bird", {1, 0, 2}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case boots a level of its own, so it uses its own harness and looks the cage up there,
    // not through the fixture's helpers.
    testing::GameplayHarness run;
    ASSERT_TRUE(run.BootPlaying(1, testing::WithExtrals({{{0}}, {{2, 1}}, {{1, 1, 1}}}, {Cage(0, 0, c.values)})));
    ExtralPlayController* extrals = run.root().extralPlayController.get();
    auto* cage = dynamic_cast<LockBirdExtral*>(extrals->extralInGame.at(0).get());
    ASSERT_NE(cage, nullptr);
    EXPECT_EQ(cage->birdHasKey.get(), run.stand(c.keyStand).TopBird());
  }
}

TEST_F(LockBirdExtralTest, TheRemoverOpensTheCageAndAnUndoDoesNotShutIt) {
  Start(testing::WithExtrals(kBoard, {Cage(0, 0, {1, 0, 1})}));
  LockBirdExtral& cage = CageAt(0);
  Extrals()->DestroyExtral(ExtralPlayType::LockBird);
  EXPECT_EQ(cage.state, StateExtral::Success);
  ASSERT_TRUE(game.app().StepUntil([&] { return cage.isOpened; }, 10));
  EXPECT_FALSE(game.stand(0).TopBird()->isLockMove());
  Move(0, 2);
  Calm();
  // Takes back the move of the freed bird, which must not bring its lock back.
  ASSERT_TRUE(game.undo().Return());
  Calm();
  EXPECT_EQ(cage.state, StateExtral::Success);
  EXPECT_FALSE(game.stand(0).TopBird()->isLockMove());
}

}  // namespace
}  // namespace puzzle
