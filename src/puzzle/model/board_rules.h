#pragma once

#include <cstddef>
#include <vector>

#include "puzzle/model/level_config.h"

// The move rules as plain data: branches with a capacity and a stack of
// birds. The gameplay scene changes this model at tap time and animates
// afterwards; the solver and the level tools play on it directly.
namespace puzzle {

// A bird no obstacle refers to.
inline constexpr int kNoBird = -1;

struct BoardBird {
  int colour = 0;
  // Move-locked (caged, asleep, in an egg, a prisoner): it cannot leave its
  // branch and ends a branch's movable run.
  bool locked = false;
  // Which bird this is, for the birds the obstacles keep track of (key
  // birds, the birds they lock); kNoBird for every other bird, which is
  // told apart by its colour alone.
  int tag = kNoBird;
  bool operator==(const BoardBird&) const = default;
};

struct BoardStand {
  int capacity = 4;
  // Bottom bird first; back() is the top bird.
  std::vector<BoardBird> birds;

  int Count() const { return static_cast<int>(birds.size()); }
  bool Empty() const { return birds.empty(); }
  bool Full() const { return Count() >= capacity; }
  bool operator==(const BoardStand&) const = default;
};

// Length of the top run: the top bird and the birds right below it of the
// same colour. Without locked birds the run stops before the first locked
// one, and is empty when the top bird itself is locked.
int TopRun(const BoardStand& stand, bool includeLocked);

enum class MoveOutcome {
  // The target has no free slot: it takes the selection instead.
  kTargetFull,
  // The target refuses: it takes the selection, nothing moves.
  kRefused,
  kAccepted,
};

struct MoveCheck {
  MoveOutcome outcome = MoveOutcome::kRefused;
  // Birds that move when accepted (at least 1), else 0.
  int count = 0;
  // Refused onto an empty branch from a branch whose top bird is locked:
  // every bird's outline goes as well.
  bool dropOutlines = false;
  bool operator==(const MoveCheck&) const = default;
};

// Whether the top run of `source` may go onto `target`, and how much of it.
MoveCheck CheckMove(const BoardStand& source, const BoardStand& target);

// Moves `count` birds one at a time: the source's top bird is popped and
// pushed on the target, then the next. The caller checked the move.
void ApplyMove(BoardStand& source, BoardStand& target, int count);

// A full branch whose birds share one colour, eggs on top not counting (a
// full [egg, red, red, red], top first, is complete; an egg below a colour is
// not). Only a move's target is tested, after the move.
bool IsStandSuccess(const BoardStand& stand);

struct MoveResult {
  MoveCheck check;
  // The target completed and was cleared.
  bool completed = false;
};

struct Board {
  // In level order: a branch's index is its branch number.
  std::vector<BoardStand> stands;

  // The board a level file lays out. Each branch takes the capacity of its
  // kind's template and at most that many birds, bottom first, as the
  // branch spawns them.
  static Board FromLevel(const LevelConfig& config);

  // Checks and, when accepted, applies a move from branch `from` to branch
  // `to`; a completed target is cleared at once, as it is once its birds
  // have flown off. Indices must be valid and differ.
  MoveResult Move(size_t from, size_t to);

  // Every branch is empty.
  bool IsWin() const;

  bool operator==(const Board&) const = default;
};

}  // namespace puzzle
