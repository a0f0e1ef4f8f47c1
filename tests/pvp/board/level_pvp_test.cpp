// The duel board on "GamePlayPvP1": waves laid out from pooled branches and
// birds, taps gated by the match state, waves passed and replayed.
#include "pvp/board/level_pvp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "puzzle/play/level.h"
#include "pvp/support/duel_board_harness.h"
#include "platform/ui/text.h"
#include "shell/profile/time_manager.h"
#include "shell/profile/use_profile.h"

namespace pvp {
namespace {

using puzzle::TypeStand;
using testing::DuelBoardHarness;
using testing::MakeLevel;
using testing::OneMoveWave;
using testing::StandSpec;

// Two colours on two branches and two empty ones: a few moves to win.
puzzle::LevelConfig SmallWave() {
  // Branches 0 and 2 stand on side 0, branches 1 and 3 on side 1. The eight birds and four
  // branches are counted again in the tests below.
  return MakeLevel({{{0, 0, 1, 1}, TypeStand::Slot_4, 0}, {{1, 1, 0, 0}, TypeStand::Slot_4, 1},
                    {{}, TypeStand::Slot_4, 0}, {{}, TypeStand::Slot_4, 1}});
}

// left and right are the numbers of branches on each side, size the rows expected in both columns.
// addedSide is 1 when the right side has fewer branches, and -1 when the left has fewer or both
// are equal.
struct ColumnCase {
  int left;
  int right;
  int size;
  int addedSide;
};

class ColumnSizes : public ::testing::TestWithParam<ColumnCase> {};

// The expected size is the greater of the larger side and the smaller side plus one, which leaves
// room for one added branch on the smaller side.
TEST_P(ColumnSizes, BothColumnsAreScaledForTheLargerOrOneMoreThanTheSmaller) {
  const ColumnCase c = GetParam();
  std::vector<StandSpec> stands;
  // Sides below 0 count as left, as 0 does.
  for (int i = 0; i < c.left; ++i) stands.push_back({{}, TypeStand::Slot_4, i % 2 ? -1 : 0});
  for (int i = 0; i < c.right; ++i) stands.push_back({{}, TypeStand::Slot_4, 1});
  stands.front().birds = {2};
  DuelBoardHarness game;
  game.Boot({MakeLevel(stands)}, true);
  // ActiveLevelPvP() is asked first so that board() is not used before a board is up.
  ASSERT_TRUE(game.StepUntil([&] { return ActiveLevelPvP() && !game.board().standsInLevel.empty(); }));
  LevelPvP& board = game.board();
  EXPECT_EQ(board.StandParentLeft->gridLayout->rows, c.size);
  EXPECT_EQ(board.StandParentRight->gridLayout->rows, c.size);
  EXPECT_EQ(board.sideAddStand, c.addedSide);
  // The size worked out from the config alone must agree with the rows the board laid out.
  EXPECT_EQ(LevelPvP::ColumnSize(*board.levelConfig), c.size);
}

// 3 and 3 give max(3, 3 + 1) = 4, while 5 and 2 give max(5, 2 + 1) = 5. With 4 and 0 the empty
// side still gets a column of 4 rows.
INSTANTIATE_TEST_SUITE_P(Waves, ColumnSizes,
                         ::testing::Values(ColumnCase{3, 3, 4, -1}, ColumnCase{5, 2, 5, 1}, ColumnCase{2, 5, 5, -1},
                                           ColumnCase{4, 0, 4, 1}, ColumnCase{1, 1, 2, -1}));

TEST(LevelPvP, TapsCountOnlyWhileTheMatchRuns) {
  DuelBoardHarness game;
  game.Boot({SmallWave()}, true);
  // The count must be above 0 as well as equal, since 0 == 0 would end the wait before any bird
  // exists.
  ASSERT_TRUE(game.StepUntil([&] { return ActiveLevelPvP() && game.board().numBirdInLevel() > 0 &&
                                          game.board().numBirdCount() == game.board().numBirdInLevel(); }));
  ASSERT_EQ(game.state().stateMatch, StateMatch::Loading);
  EXPECT_TRUE(game.screen().loadingMask->activeSelf());
  EXPECT_EQ(game.screen().timeTxt->text, shell::TimeManager::ShowTime2(120));
  EXPECT_EQ(game.state().Timer, 120.0f) << "the clock stands still while loading";
  // Loading: the board is up under the mask, but a tap selects nothing.
  game.Tap(0);
  EXPECT_EQ(game.level().standChosing(), nullptr);

  // Setting this to 0 is what lets the match leave Loading; until then the harness, booted with
  // true, holds it there.
  DuelSessionController::State().IsPlaying = 0;
  ASSERT_TRUE(game.StepUntil([&] { return game.state().stateMatch == StateMatch::Running; }));
  EXPECT_FALSE(game.screen().loadingMask->activeSelf());
  game.Tap(0);
  EXPECT_EQ(game.level().standChosing(), &game.stand(0));
  // Tapping the chosen branch again clears the choice, so the null check after the match ends is
  // not upset by a leftover one.
  game.Tap(0);

  PvP1Controller::DrawHandle();
  ASSERT_EQ(game.state().stateMatch, StateMatch::End);
  const auto before = game.Colours();
  // Branch 2 is empty, so this move would be legal in a running match; unchanged colours show that
  // the taps were ignored.
  game.Move(0, 2);
  ASSERT_TRUE(game.WaitCalm());
  EXPECT_EQ(game.level().standChosing(), nullptr);
  EXPECT_EQ(game.Colours(), before);
}

TEST(LevelPvP, AWonWavePassesToTheNextAboutAfterOnePointFifteenSecondsAndResetsTheLevelToPlay) {
  DuelBoardHarness game;
  ASSERT_TRUE(game.BootRunning({OneMoveWave(3), SmallWave()}));
  shell::UseProfile profile = game.profile();
  profile.SetCurrentLevel(40);
  // Differs from the current level on purpose: only a reset at the win can turn 12 into 40.
  profile.SetCurrentLevelPlay(12);
  EXPECT_EQ(game.match().currentWaveMe, 0);
  // Branch 0 holds three birds of the colour and branch 1 the fourth, so this single move wins the
  // wave.
  game.Move(1, 0);
  ASSERT_TRUE(game.StepUntil([&] { return game.root().state == puzzle::StateGame::Win; }));
  const double won = game.app().engine().time().time();
  EXPECT_EQ(profile.CurrentLevelPlay(), 40);
  ASSERT_TRUE(game.StepUntil([&] { return game.match().currentWaveMe == 1 && game.board().numBirdInLevel() > 0; }));
  const double next = game.app().engine().time().time();
  // The win and the next wave are each noticed only on a step of the app, hence the tolerance.
  EXPECT_NEAR(next - won, LevelPvP::kPassWaveDelay + PvP1Controller::kNextWaveDelay, 0.05);
  EXPECT_EQ(game.board().numBirdInLevel(), 8);
  EXPECT_EQ(game.board().standsInLevel.size(), 4u);
}

TEST(LevelPvP, AWaveIsReadyOnlyOnceAllOfItsOwnBirdsHaveLanded) {
  DuelBoardHarness game;
  ASSERT_TRUE(game.BootRunning({OneMoveWave(3), SmallWave()}));
  game.Move(1, 0);
  ASSERT_TRUE(game.StepUntil([&] { return game.match().currentWaveMe == 1 && game.board().numBirdInLevel() > 0; }));
  // The frame check below means something only if it starts before the wave is ready.
  ASSERT_EQ(game.root().state, puzzle::StateGame::Loading);
  // Frame by frame: the board never counts as ready while a bird of the
  // wave is still on its way to its perch.
  int framesWithBirdsInFlight = 0;
  bool readyEarly = false;
  ASSERT_TRUE(game.StepUntil([&] {
    bool flying = false;
    // References in lsBird may be empty, so each is tested before its flag is read.
    for (const auto& ref : game.board().lsBird) flying = flying || (ref.get() && ref->isFlying);
    if (flying) {
      ++framesWithBirdsInFlight;
      // Checked before the predicate returns, so the very step on which the state turns to Playing
      // is examined too.
      readyEarly = readyEarly || game.root().state == puzzle::StateGame::Playing;
    }
    return game.root().state == puzzle::StateGame::Playing;
  }));
  // Without a bird seen in flight, readyEarly would stay false and prove nothing.
  EXPECT_GT(framesWithBirdsInFlight, 0);
  EXPECT_FALSE(readyEarly);
  EXPECT_EQ(game.board().numBirdCount(), 8);
  // The won wave's four birds must be gone from the list, or it would hold 12.
  EXPECT_EQ(game.board().lsBird.size(), 8u);
}

TEST(LevelPvP, APooledBranchKeepsTheIconPlaceOfItsFirstStart) {
  DuelBoardHarness game;
  ASSERT_TRUE(game.BootRunning({OneMoveWave(3), OneMoveWave(4), OneMoveWave(5)}));
  std::vector<engine::Vec3> first;
  // Kept only to recognise the same branch objects again after two more waves.
  std::vector<puzzle::StandingBase*> objects;
  for (size_t i = 0; i < 2; ++i) {
    first.push_back(game.stand(i).baseAnchored);
    objects.push_back(&game.stand(i));
  }
  for (int wave = 1; wave <= 2; ++wave) {
    game.Move(1, 0);
    ASSERT_TRUE(game.StepUntil([&] { return game.match().currentWaveMe == wave && game.root().state == puzzle::StateGame::Playing; }));
  }
  size_t reused = 0;
  for (size_t i = 0; i < 2; ++i) {
    // The cast is unchecked and relies on the duel board making its branches as StandingBasePvP.
    auto* stand = static_cast<StandingBasePvP*>(&game.stand(i));
    EXPECT_TRUE(stand->wasCount);
    // The pool may hand the branches out in another order, so each is matched by address against
    // both first-wave branches, not by index.
    for (size_t j = 0; j < 2; ++j) {
      if (objects[j] != stand) continue;
      ++reused;
      EXPECT_EQ(stand->baseAnchored.x, first[j].x);
      EXPECT_EQ(stand->baseAnchored.y, first[j].y);
    }
  }
  // The later waves took their branches from the pool.
  EXPECT_EQ(reused, 2u);
}

TEST(LevelPvP, AWaveWithAnotherBranchKindOrAnUnknownColourIsSkippedWithOneLogLine) {
  // Declared before the harness so that it already listens while booting, when the first two waves
  // are skipped.
  puzzle::testing::LogCapture log;
  DuelBoardHarness game;
  const puzzle::LevelConfig longBranches = MakeLevel({{{1, 1, 1}, TypeStand::Slot_7, 0}, {{1}, TypeStand::Slot_7, 1}});
  const puzzle::LevelConfig unknownColour = MakeLevel({{{42, 42, 42}, TypeStand::Slot_4, 0}, {{42}, TypeStand::Slot_4, 1}});
  ASSERT_TRUE(game.BootRunning({longBranches, unknownColour, OneMoveWave(2)}));
  // Skipped waves still use up their index, so the first playable one is wave 2.
  EXPECT_EQ(game.match().currentWaveMe, 2);
  EXPECT_EQ(game.Colours(), (std::vector<std::vector<int>>{{2, 2, 2}, {2}}));
  int skipped = 0;
  // Each matching line adds 1, so a wave logged twice would push the total above 2.
  for (const std::string& line : log.lines) skipped += line.find("Duel wave skipped") != std::string::npos;
  EXPECT_EQ(skipped, 2);
}

TEST(LevelPvP, PastTheLastWaveTheMatchGoesOnWithTheFirstTenOfTheOwnRanksFolder) {
  DuelBoardHarness game;
  // With a single wave served, winning wave 0 already runs past the end of the list.
  ASSERT_TRUE(game.BootRunning({OneMoveWave(3)}));
  // No ladder in this scene: the own rank is the lowest.
  const std::vector<std::string> folder = game.engine().resources().ListFolder("LevelPvPs/Egg");
  ASSERT_GE(folder.size(), 10u);
  game.Move(1, 0);
  ASSERT_TRUE(game.StepUntil([&] { return game.match().currentWaveMe == 1 && game.root().state == puzzle::StateGame::Playing; }));
  const std::vector<LevelConfigWithID>& waves = game.state().data->listLevelPvPs;
  // The ten extra waves are appended to the one already played: 1 + 10 = 11, so folder[i] is found
  // at waves[i + 1].
  ASSERT_EQ(waves.size(), 11u);
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ("LevelPvPs/Egg/Level_" + std::to_string(waves[i + 1].level), folder[i]);
  // The board plays the first of them.
  EXPECT_EQ(game.board().levelConfig->standConfig.size(), waves[1].levelConfig.standConfig.size());
  // The expected count is the sum of the birds on all branches in the wave's config.
  EXPECT_EQ(game.board().numBirdInLevel(), static_cast<int>([&] {
              size_t n = 0;
              for (const puzzle::StandConfig& stand : waves[1].levelConfig.standConfig) n += stand.idBirds.size();
              return n;
            }()));
}

}  // namespace
}  // namespace pvp
