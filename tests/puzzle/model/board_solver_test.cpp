#include "puzzle/model/board_solver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace puzzle {
namespace {

using ::testing::HasSubstr;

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
  EXPECT_EQ(SolveBoard(board).status, SolveStatus::kSolved);
}

TEST(CheckSolution, SaysWhichMoveFails) {
  const Board board{{Stand(4, {0, 0}), Stand(4, {0, 0, 1}), Stand(4, {1, 1, 1})}};
  EXPECT_EQ(CheckSolution(board, std::vector<SolverMove>{{1, 2}, {1, 0}}), "");
  EXPECT_THAT(CheckSolution(board, std::vector<SolverMove>{{0, 1}}), HasSubstr("move 1 (0 -> 1): refused"));
  EXPECT_THAT(CheckSolution(board, std::vector<SolverMove>{{1, 2}, {1, 7}}), HasSubstr("move 2 (1 -> 7): no such"));
  EXPECT_THAT(CheckSolution(board, std::vector<SolverMove>{{2, 2}}), HasSubstr("no such pair"));
  EXPECT_THAT(CheckSolution(board, std::vector<SolverMove>{{1, 2}}), HasSubstr("not empty"));
}

// A level whose branches are written bottom bird first in the letters
// R G B Y (colours 0-3), every branch of four slots.
LevelConfig Letters(std::vector<std::string_view> branches, std::vector<ExtralPlayData> obstacles) {
  LevelConfig config;
  for (std::string_view birds : branches) {
    StandConfig stand{{}, {TypeStand::Slot_4, 4}, 0};
    for (char c : birds) stand.idBirds.push_back(static_cast<int>(std::string_view("RGBY").find(c)));
    config.standConfig.push_back(std::move(stand));
  }
  config.extralsConfig = std::move(obstacles);
  return config;
}

ExtralPlayData Record(ExtralPlayType type, ExtralPlayPosition posType, int stand, int fromTop, std::vector<float> values) {
  ExtralPlayData record;
  record.type = type;
  record.positionData = {posType, stand, fromTop, {}};
  record.extralValues = std::move(values);
  return record;
}

TEST(SolveBoard, WinsABombLevelOnlyWithinItsCountdown) {
  // The reds complete by 1->0 once the green on branch 0 is out of the way:
  // one counted move before the defusing. Starting with 2 moves the bomb
  // is defused with one left; with 1 every first move explodes it.
  const auto level = [](float count) {
    return Letters({"RRRG", "GGGR", ""}, {Record(ExtralPlayType::Boom, ExtralPlayPosition::InBird, 1, 0, {count})});
  };
  const ObstacleBoard enough = ObstacleBoard::FromLevel(level(2));
  const SolveResult won = SolveBoard(enough);
  ASSERT_EQ(won.status, SolveStatus::kSolved);
  EXPECT_EQ(CheckSolution(enough, won.moves), "");
  EXPECT_EQ(won.moves.front(), (SolverMove{0, 2}));
  EXPECT_EQ(SolveBoard(ObstacleBoard::FromLevel(level(1))).status, SolveStatus::kUnsolvable);
  // The same branches without the bomb are won either way round.
  EXPECT_EQ(SolveBoard(Board::FromLevel(level(1))).status, SolveStatus::kSolved);
  // Replaying a longer win that spends the count explodes the bomb.
  EXPECT_THAT(CheckSolution(enough, std::vector<SolverMove>{{1, 2}, {0, 1}, {2, 0}}), HasSubstr("move 2 (0 -> 1): a bomb explodes"));
}

TEST(SolveBoard, PlaysEveryObstacleKindToAWin) {
  struct Case {
    const char* name;
    LevelConfig level;
  };
  using enum ExtralPlayType;
  constexpr ExtralPlayPosition kBird = ExtralPlayPosition::InBird;
  const std::vector<Case> cases = {
      {"a cage opened by its key colour", Letters({"YBR", "GGG", "BBBG", "RRR", "YYY", ""}, {Record(LockBird, kBird, 0, 1, {1, 0, 2})})},
      {"an egg broken by its hammer colour", Letters({"YRB", "GGG", "BBBG", "RRR", "YYY", ""}, {Record(EggLock, kBird, 0, 1, {1, 0})})},
      {"sleepers woken by the clock colour",
       Letters({"YYYR", "BGB", "GBY", "RRR", "B", "GG", ""}, {Record(SleepBird, kBird, 0, 0, {1, 1, 1, 2})})},
      {"a prison opened by two keys",
       Letters({"YBYB", "YG", "BR", "GGG", "RRR", "", "Y", "B"},
               {Record(LockStand, ExtralPlayPosition::InStand, 0, 0, {0, 1, 0, 2})})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(ObstacleFault(c.level), "");
    const ObstacleBoard board = ObstacleBoard::FromLevel(c.level);
    const SolveResult result = SolveBoard(board);
    ASSERT_EQ(result.status, SolveStatus::kSolved);
    EXPECT_EQ(CheckSolution(board, result.moves), "");
  }
}

TEST(SolveBoard, ReportsAnObstacleThatWaitsForTheColourItHolds) {
  // A green lies under the caged blue, and the cage opens on green.
  const LevelConfig level =
      Letters({"GBR", "GGG", "BBB", "RRR", ""}, {Record(ExtralPlayType::LockBird, ExtralPlayPosition::InBird, 0, 1, {1, 0, 1})});
  EXPECT_EQ(SolveBoard(ObstacleBoard::FromLevel(level)).status, SolveStatus::kUnsolvable);
  EXPECT_EQ(SolveBoard(Board::FromLevel(level)).status, SolveStatus::kSolved);
}

}  // namespace
}  // namespace puzzle
