// A player wins levels 1 to 20 of the shipped folder by the solver's moves,
// tapping branches and the level-end popups, and ends on level 21.
#include <gtest/gtest.h>

#include <string>

#include "progression/dialogue_rate.h"
#include "progression/win_box.h"
#include "platform/ui/selectable.h"
#include "puzzle/board_obstacles.h"
#include "puzzle/board_solver.h"
#include "puzzle/extral_play_controller.h"
#include "puzzle/support/gameplay_harness.h"

namespace puzzle {
namespace {

using testing::GameplayHarness;

constexpr int kLastLevel = 20;

TEST(Playthrough, LevelsOneToTwentyByTheSolversTapsEndOnLevelTwentyOne) {
  GameplayHarness game;
  game.Boot(1);
  for (int number = 1; number <= kLastLevel; ++number) {
    SCOPED_TRACE("level " + std::to_string(number));
    ASSERT_TRUE(game.WaitPlaying());
    ASSERT_EQ(game.level().levelName, LevelResourceName(true, number));
    ASSERT_TRUE(game.level().levelConfig.has_value());
    // Obstacles are played by the model too; taps wait for them to be ready.
    ObstacleBoard model = ObstacleBoard::FromLevel(*game.level().levelConfig);
    const auto ready = [&] {
      const ExtralPlayController* extrals = game.root().extralPlayController.get();
      return !extrals || (extrals->IsExtralsReady() && extrals->IsExtralsSettled());
    };
    ASSERT_TRUE(game.app().StepUntil(ready, 5));
    ASSERT_EQ(game.AsBoard(), model.Shown());
    const SolveResult solution = SolveBoard(model);
    ASSERT_EQ(solution.status, SolveStatus::kSolved);

    for (const SolverMove& move : solution.moves) {
      ASSERT_TRUE(game.app().StepUntil(ready, 5));
      game.Move(static_cast<size_t>(move.from), static_cast<size_t>(move.to));
      model.Move(static_cast<size_t>(move.from), static_cast<size_t>(move.to));
      // A completed branch clears once its birds are home, so the board
      // matches the model when it has settled.
      ASSERT_TRUE(
          game.app().StepUntil([&] { return (game.Calm() && ready()) || game.root().state == StateGame::Win; }, 20));
      if (game.root().state != StateGame::Win) {
        ASSERT_EQ(game.AsBoard(), model.Shown());
      }
    }
    ASSERT_TRUE(model.IsWin());
    ASSERT_TRUE(game.app().StepUntil([&] { return game.root().state == StateGame::Win; }, 5));
    EXPECT_EQ(game.profile().CurrentLevel(), number + 1);

    // Rating levels ask for a rating instead of the win popup; either leads on.
    ASSERT_TRUE(game.app().StepUntil(
        [] { return progression::WinBox::instance() || progression::DialogueRate::instance(); }, 2));
    const bool rating = game.root().IsShowRate();
    game.app().Advance(0.6);  // the panel scales in
    EXPECT_EQ(rating, number == 5 || number == 11);
    if (number == kLastLevel) {
      // Everything flew off the board.
      for (const auto& stand : game.level().standsInLevel) EXPECT_TRUE(stand->birdsOn.empty());
      for (const BirdBase* bird : game.engine().FindObjectsOfType<BirdBase>()) EXPECT_TRUE(bird->isFlyOut);
    }
    if (rating) {
      ASSERT_NE(progression::DialogueRate::instance(), nullptr);
      game.app().Tap(&progression::DialogueRate::instance()->btnClose->object());
    } else {
      ASSERT_NE(progression::WinBox::instance(), nullptr);
      game.app().Tap(&progression::WinBox::instance()->nextLevelBtn->object());
    }
    game.app().Step();
  }
  ASSERT_TRUE(game.WaitPlaying());
  EXPECT_EQ(game.profile().CurrentLevel(), kLastLevel + 1);
  EXPECT_EQ(game.level().levelName, LevelResourceName(true, kLastLevel + 1));
}

}  // namespace
}  // namespace puzzle
