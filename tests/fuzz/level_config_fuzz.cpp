// Any text through the level reader: it never crashes, a record it reads
// writes back to text that reads as the same record, and the board built
// from any record, with its obstacles or without, plays by the rules (the
// solver's wins replay).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "puzzle/model/board_obstacles.h"
#include "puzzle/model/board_rules.h"
#include "puzzle/model/board_solver.h"
#include "puzzle/model/level_config.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const puzzle::LevelParse parse = puzzle::ParseLevelConfig(text);
  if (!parse.config) {
    Require(!parse.error.empty());
    return 0;
  }
  const puzzle::LevelConfig& config = *parse.config;
  const std::string written = puzzle::WriteLevelConfig(config);
  const puzzle::LevelParse again = puzzle::ParseLevelConfig(written);
  Require(again.config.has_value());
  Require(*again.config == config);
  Require(again.config->Equals2(config));
  Require(puzzle::WriteLevelConfig(*again.config) == written);

  puzzle::Board board = puzzle::Board::FromLevel(config);
  for (const puzzle::BoardStand& stand : board.stands) Require(stand.Count() <= stand.capacity);
  const size_t stands = board.stands.size() < 16 ? board.stands.size() : 16;
  for (size_t from = 0; from < stands; ++from) {
    for (size_t to = 0; to < stands; ++to) {
      if (from == to) continue;
      const puzzle::MoveCheck check = puzzle::CheckMove(board.stands[from], board.stands[to]);
      const int room = board.stands[to].capacity - board.stands[to].Count();
      if (check.outcome == puzzle::MoveOutcome::kAccepted) {
        Require(check.count >= 1 && check.count <= room);
      } else {
        Require(check.count == 0);
      }
    }
  }
  if (board.stands.size() <= 12) {
    const puzzle::SolveResult solved = puzzle::SolveBoard(board, puzzle::SolverLimits{2000});
    if (solved.status == puzzle::SolveStatus::kSolved) Require(puzzle::CheckSolution(board, solved.moves).empty());
  }

  // Obstacle records of any shape set up without harm: a faulty one is
  // named and left out, and the board with the rest plays by the rules.
  const std::string fault = puzzle::ObstacleFault(config);
  const puzzle::ObstacleBoard obstacles = puzzle::ObstacleBoard::FromLevel(config);
  Require(obstacles.obstacles.size() <= config.extralsConfig.size());
  Require(!fault.empty() || obstacles.obstacles.size() == config.extralsConfig.size());
  if (!obstacles.obstacles.empty() && obstacles.board.stands.size() <= 12) {
    const puzzle::SolveResult solved = puzzle::SolveBoard(obstacles, puzzle::SolverLimits{1000});
    if (solved.status == puzzle::SolveStatus::kSolved) Require(puzzle::CheckSolution(obstacles, solved.moves).empty());
    puzzle::ObstacleBoard removed = obstacles;
    for (int kind = 1; kind <= 5; ++kind) removed.DestroyExtral(static_cast<puzzle::ExtralPlayType>(kind));
    Require(removed.LiveCount() == 0);
  }
  return 0;
}
