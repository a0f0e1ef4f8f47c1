#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "puzzle/model/board_obstacles.h"
#include "puzzle/model/board_rules.h"

// Finds a winning sequence of taps for a board, playing by the move rules.
// A found sequence is a proof by example: CheckSolution replays it through
// the rules, so a level reported solvable always is.
namespace puzzle {

struct SolverMove {
  // Branch numbers: tap `from`, then `to`.
  int from = 0;
  int to = 0;
  bool operator==(const SolverMove&) const = default;
};

struct SolverLimits {
  // Positions looked at before the search gives up.
  int64_t maxNodes = 1'000'000;
};

enum class SolveStatus {
  kSolved,
  // Every position reachable was tried.
  kUnsolvable,
  // The limit ran out first.
  kGaveUp,
};

struct SolveResult {
  SolveStatus status = SolveStatus::kGaveUp;
  std::vector<SolverMove> moves;
  int64_t nodes = 0;
};

// Depth-first over distinct positions (branches of one capacity are
// interchangeable, so positions that differ only in their order count once),
// trying first the moves that complete a branch or join equal colours.
SolveResult SolveBoard(const Board& start, const SolverLimits& limits = {});

// The same with the obstacles in play: a move that explodes a bomb ends that
// line, so a win found is a win within every bomb's countdown. A position
// met again with more moves left on the bomb is searched again. Moves that
// gather or uncover the colour a counting bomb (else the first shut
// obstacle) waits for are tried first; boards without obstacles are searched
// exactly as above.
SolveResult SolveBoard(const ObstacleBoard& start, const SolverLimits& limits = {});

// Replays the moves; empty when each is accepted and the board ends won,
// else what went wrong at which move.
std::string CheckSolution(Board board, std::span<const SolverMove> moves);
std::string CheckSolution(ObstacleBoard board, std::span<const SolverMove> moves);

}  // namespace puzzle
