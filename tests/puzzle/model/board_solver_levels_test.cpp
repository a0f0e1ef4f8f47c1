// The solver's answers on shipped levels, held fixed: the plain search and
// every obstacle kind, alone and mixed, up to the hardest duel wave. The
// positions counted pin the order the search tries moves in, so a faster
// search that wandered differently shows here before it changes a plan.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "puzzle/model/board_obstacles.h"
#include "puzzle/model/board_solver.h"
#include "puzzle/model/level_config.h"

namespace puzzle {
namespace {

ObstacleBoard ShippedLevel(int number) {
  const std::filesystem::path file =
      std::filesystem::path(PERCHLINE_RESOURCES_DIR) / "Levels" / ("Level_" + std::to_string(number) + ".json");
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  LevelParse parse = ParseLevelConfig(text.str());
  EXPECT_TRUE(parse.config.has_value()) << file;
  if (!parse.config) return {};
  EXPECT_EQ(ObstacleFault(*parse.config), "") << file;
  return ObstacleBoard::FromLevel(*parse.config);
}

TEST(SolveBoardOnShippedLevels, KeepsItsAnswers) {
  struct Case {
    int level;
    const char* kinds;
    size_t moves;
    int64_t nodes;
  };
  const std::vector<Case> cases = {
      {1, "none", 4, 4},
      {250, "none", 22, 31},
      {30, "bomb", 11, 12},
      {247, "bomb", 57, 325},
      {50, "cage", 16, 18},
      {100, "egg", 29, 33},
      {70, "sleep", 15, 16},
      {120, "prison", 22, 28},
      {314, "prison", 49, 585},
      {2583, "bomb, cage, egg", 41, 45},
      {2444, "bomb, sleep, prison", 44, 11929},
      {2059, "egg, sleep, prison", 57, 81},
      {2472, "bomb; the hardest duel wave", 57, 18300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Level_" + std::to_string(c.level) + " (" + c.kinds + ")");
    const ObstacleBoard board = ShippedLevel(c.level);
    const SolveResult result = SolveBoard(board);
    ASSERT_EQ(result.status, SolveStatus::kSolved);
    EXPECT_EQ(result.moves.size(), c.moves);
    EXPECT_EQ(result.nodes, c.nodes);
    EXPECT_EQ(CheckSolution(board, result.moves), "");
  }
}

TEST(SolveBoardOnShippedLevels, GivesUpAtTheLimitOnTheHardestDuelWave) {
  const ObstacleBoard board = ShippedLevel(2472);
  const SolveResult result = SolveBoard(board, SolverLimits{500});
  EXPECT_EQ(result.status, SolveStatus::kGaveUp);
  EXPECT_EQ(result.nodes, 500);
  EXPECT_TRUE(result.moves.empty());
}

}  // namespace
}  // namespace puzzle
