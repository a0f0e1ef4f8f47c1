// The egg, played through taps on the "GamePlay" scene.
#include <gtest/gtest.h>

#include <vector>

#include "puzzle/obstacles/egg_lock_bird_extral.h"
#include "puzzle/support/extral_harness.h"

namespace puzzle {
namespace {

using testing::StandSpec;

// fromTop counts down from the top bird, which is 0, while birdsOn counts up from the bottom.
ExtralPlayData Egg(int stand, int fromTop, std::vector<float> values) {
  return testing::OnBird(ExtralPlayType::EggLock, stand, fromTop, std::move(values));
}

class EggLockBirdExtralTest : public testing::ExtralTest {
 protected:
  EggLockBirdExtral& EggAt(size_t index) { return ExtralAt<EggLockBirdExtral>(index); }
};

constexpr int kEgg = EggLockBirdExtral::kEggColour;
// 0:[2,0] with the egg on the 0; the hammer (colour 1) hangs under the bird
// one from the top of branch 1.
const std::vector<StandSpec> kBoard = {{{2, 0}}, {{1, 1, 1}}, {{0, 0, 0}}, {{1}}, {{2, 2, 2}}};
// With three values, the first is both the hammer's colour and its place from the top, and the
// last is the branch. Here that is one from the top of branch 1, which on three birds is
// birdsOn[1].
const ExtralPlayData kEggOn0 = Egg(0, 0, {1, 0, 1});

TEST_F(EggLockBirdExtralTest, TheHiddenBirdShowsTheEggColourUntilTheHammerBreaksIt) {
  Start(testing::WithExtrals(kBoard, {kEggOn0}));
  EggLockBirdExtral& egg = EggAt(0);
  BirdBase* hidden = game.stand(0).TopBird();
  EXPECT_EQ(egg.birdHasKey.get(), game.stand(1).birdsOn[1].get());
  EXPECT_EQ(game.Colours()[0], (std::vector<int>{2, kEgg}));
  EXPECT_TRUE(hidden->isLockMove());

  // The hidden 0 would complete branch 2, but the egg's lock refuses the move and the board stays
  // as it was.
  Move(0, 2);
  Calm();
  EXPECT_EQ(game.Colours()[0], (std::vector<int>{2, kEgg}));

  // The fourth 1 completes the hammer's branch. The state turns to Success at once, but the bird
  // keeps the egg colour and its lock until isOpened is set, so the test must step the app before
  // it reads the real colour.
  Move(3, 1);
  EXPECT_EQ(egg.state, StateExtral::Success);
  EXPECT_EQ(hidden->id, kEgg);
  ASSERT_TRUE(game.app().StepUntil([&] { return egg.isOpened; }, 10));
  EXPECT_EQ(game.Colours()[0], (std::vector<int>{2, 0}));
  EXPECT_FALSE(hidden->isLockMove());
  Calm();
  Move(0, 2);
  EXPECT_EQ(game.Colours()[2], (std::vector<int>{0, 0, 0, 0}));
}

// Completing the hammer's branch breaks the egg; landing a bird of the hammer's colour on the egg
// does not, so the state stays Life.
TEST_F(EggLockBirdExtralTest, AnEggOnTopTakesAnyColour) {
  Start(testing::WithExtrals(kBoard, {kEggOn0}));
  Move(3, 0);
  Calm();
  EXPECT_EQ(game.Colours()[0], (std::vector<int>{2, kEgg, 1}));
  EXPECT_EQ(EggAt(0).state, StateExtral::Life);
}

TEST_F(EggLockBirdExtralTest, TheHammerBirdIsTheGivenPlaceOrTheFirstShowingTheColour) {
  struct Case {
    const char* name;
    std::vector<StandSpec> board;
    std::vector<float> values;
    size_t stand;
    size_t fromBottom;
  };
  const Case cases[] = {
      // The colour doubles as the position from the top.
      {"three values 2, 0, 3", {{{0}}, {{1}}, {{2}}, {{2, 1, 1}}}, {2, 0, 3}, 3, 0},
      {"the egg's own bird is never its hammer bird", {{{1}}, {{1, 1, 1}}}, {1, 0}, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::GameplayHarness run;
    ASSERT_TRUE(run.BootPlaying(1, testing::WithExtrals(c.board, {Egg(0, 0, c.values)})));
    auto* egg = dynamic_cast<EggLockBirdExtral*>(run.root().extralPlayController->extralInGame.at(0).get());
    ASSERT_NE(egg, nullptr);
    // In the second row only two values are given, so the bird is searched by colour. The egg's
    // own bird is also a 1 and is skipped, and the top of branch 1, index 2 from the bottom, is
    // taken.
    EXPECT_EQ(egg->birdHasKey.get(), run.stand(c.stand).birdsOn.at(c.fromBottom).get());
  }
}

TEST_F(EggLockBirdExtralTest, TheRemoverBreaksTheEggAndAnUndoLeavesItBroken) {
  Start(testing::WithExtrals(kBoard, {kEggOn0}));
  EggLockBirdExtral& egg = EggAt(0);
  // Breaks the egg without completing the hammer's branch, yet the bird must end up just as free
  // to move.
  Extrals()->DestroyExtral(ExtralPlayType::EggLock);
  ASSERT_TRUE(game.app().StepUntil([&] { return egg.isOpened; }, 10));
  EXPECT_EQ(game.Colours()[0], (std::vector<int>{2, 0}));
  Move(0, 2);
  Calm();
  // The undo brings the 0 back to branch 0. It must return with its own colour and no lock, not in
  // the egg state it had when the level began.
  ASSERT_TRUE(game.undo().Return());
  Calm();
  EXPECT_EQ(game.Colours()[0], (std::vector<int>{2, 0}));
  EXPECT_FALSE(game.stand(0).TopBird()->isLockMove());
}

}  // namespace
}  // namespace puzzle
