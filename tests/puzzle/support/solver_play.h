#pragma once

// A player plays a level out by the solver's moves, tapping branches once the
// board is ready for each, while the board is checked against the model.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "puzzle/model/board_obstacles.h"
#include "puzzle/model/board_solver.h"
#include "puzzle/obstacles/extral_play_controller.h"
#include "puzzle/support/gameplay_harness.h"

namespace puzzle::testing {

// Taps wait for the obstacles to have shown and to have released their locks.
inline bool ObstaclesReady(GameplayHarness& game) {
  const ExtralPlayController* extrals = game.root().extralPlayController.get();
  return !extrals || (extrals->IsExtralsReady() && extrals->IsExtralsSettled());
}

// Plays the level on screen out by the solver's moves, each tapped once the
// board is ready, and checks the board against the model after each move.
// `afterMove` runs once the board has settled after move n (from 0).
inline void PlayOutBySolver(GameplayHarness& game, const std::function<void(size_t)>& afterMove = {}) {
  ASSERT_TRUE(game.level().levelConfig.has_value());
  // Obstacles are played by the model too.
  ObstacleBoard model = ObstacleBoard::FromLevel(*game.level().levelConfig);
  const auto ready = [&] { return ObstaclesReady(game); };
  ASSERT_TRUE(game.app().StepUntil(ready, 5));
  ASSERT_EQ(game.AsBoard(), model.Shown());
  const SolveResult solution = SolveBoard(model);
  ASSERT_EQ(solution.status, SolveStatus::kSolved);

  for (size_t n = 0; n < solution.moves.size(); ++n) {
    const SolverMove& move = solution.moves[n];
    SCOPED_TRACE("move " + std::to_string(n));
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
    if (afterMove) afterMove(n);
  }
  ASSERT_TRUE(model.IsWin());
  ASSERT_TRUE(game.app().StepUntil([&] { return game.root().state == StateGame::Win; }, 5));
}

}  // namespace puzzle::testing
