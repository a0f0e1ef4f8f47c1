/*
 * Runs the solver over small boards written by hand and checks the status it reports and the moves
 * it finds. Found moves are replayed through CheckSolution, which answers with an empty string
 * when the moves are accepted and the board ends won, and otherwise with text naming the trouble.
 * The checker then gets right and wrong move lists of its own, so it is not measured on solver
 * output alone.
 */
#include "puzzle/board_solver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace puzzle {
namespace {

using ::testing::HasSubstr;

// Colours run from the bottom bird to the top one, and none of these birds is locked.
BoardStand Stand(int capacity, std::vector<int> colours) {
  BoardStand stand;
  stand.capacity = capacity;
  for (int colour : colours) stand.birds.push_back({colour, false});
  return stand;
}

TEST(SolveBoard, FindsTapsThatTheRulesAcceptAndThatWin) {
  const Board board{{Stand(4, {0, 1, 0, 1}), Stand(4, {1, 0, 1, 0}), Stand(4, {2, 2, 2}), Stand(4, {2}), Stand(4, {})}};
  const SolveResult result = SolveBoard(board);
  ASSERT_EQ(result.status, SolveStatus::kSolved);
  EXPECT_FALSE(result.moves.empty());
  EXPECT_EQ(CheckSolution(board, result.moves), "");
}

TEST(SolveBoard, AWonBoardNeedsNoMove) {
  const SolveResult result = SolveBoard(Board{{Stand(4, {}), Stand(4, {})}});
  EXPECT_EQ(result.status, SolveStatus::kSolved);
  EXPECT_TRUE(result.moves.empty());
}

TEST(SolveBoard, ReportsBoardsThatCannotBeWon) {
  // A locked bird holds the bird below it on its branch for good.
  BoardStand held = Stand(4, {1});
  held.birds.push_back({0, true});
  struct Case {
    const char* name;
    Board board;
  };
  // In the locked bird case both colours have their four birds, so the lock alone makes the board
  // unwinnable.
  const std::vector<Case> cases = {
      {"no free slot", Board{{Stand(2, {0, 1}), Stand(2, {1, 0})}}},
      {"a colour that cannot fill a branch", Board{{Stand(4, {0, 0, 0}), Stand(4, {})}}},
      {"a locked bird", Board{{held, Stand(4, {0, 0, 0}), Stand(4, {1, 1, 1}), Stand(4, {})}}},
      // Complete already: only a move's target is ever cleared, and a full
      // branch takes no move.
      {"complete before any move", Board{{Stand(4, {0, 0, 0, 0})}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SolveBoard(c.board).status, SolveStatus::kUnsolvable) << c.name;
  }
}

TEST(SolveBoard, GivesUpWhenTheLimitRunsOut) {
  const Board board{{Stand(4, {0, 1, 0, 1}), Stand(4, {1, 0, 1, 0}), Stand(4, {}), Stand(4, {})}};
  const SolveResult result = SolveBoard(board, SolverLimits{2});
  EXPECT_EQ(result.status, SolveStatus::kGaveUp);
  EXPECT_TRUE(result.moves.empty());
  // The same board solves under the default limits, so only the limit made the search above give
  // up.
  EXPECT_EQ(SolveBoard(board).status, SolveStatus::kSolved);
}

TEST(CheckSolution, SaysWhichMoveFails) {
  const Board board{{Stand(4, {0, 0}), Stand(4, {0, 0, 1}), Stand(4, {1, 1, 1})}};
  // 1 -> 2 makes four 1s, which fly off; 1 -> 0 then joins the four 0s and empties the board.
  EXPECT_EQ(CheckSolution(board, std::vector<SolverMove>{{1, 2}, {1, 0}}), "");
  EXPECT_THAT(CheckSolution(board, std::vector<SolverMove>{{0, 1}}), HasSubstr("move 1 (0 -> 1): refused"));
  EXPECT_THAT(CheckSolution(board, std::vector<SolverMove>{{1, 2}, {1, 7}}), HasSubstr("move 2 (1 -> 7): no such"));
  EXPECT_THAT(CheckSolution(board, std::vector<SolverMove>{{2, 2}}), HasSubstr("no such pair"));
  EXPECT_THAT(CheckSolution(board, std::vector<SolverMove>{{1, 2}}), HasSubstr("not empty"));
}

}  // namespace
}  // namespace puzzle
