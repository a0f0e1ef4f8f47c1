/*
 * Judges a move by the top runs of its two branches, then carries it out on the plain stacks.
 * Board::Move ties the steps together: CheckMove decides without changing anything and gives the
 * bird count, ApplyMove moves that many, and IsStandSuccess then looks at the target, which is
 * emptied when complete. The free functions see only the branches they are given, so callers can
 * use them without a Board.
 */
#include "puzzle/model/board_rules.h"

#include <algorithm>

namespace puzzle {

int TopRun(const BoardStand& stand, bool includeLocked) {
  const std::vector<BoardBird>& birds = stand.birds;
  if (birds.empty()) return 0;
  const BoardBird& top = birds.back();
  if (!includeLocked && top.locked) return 0;
  int run = 1;
  // Starts at the bird below the top: the test decrements the unsigned index after comparing, so a
  // single bird skips the loop without wrapping.
  for (size_t i = birds.size() - 1; i-- > 0;) {
    if (birds[i].colour != top.colour || (!includeLocked && birds[i].locked)) break;
    ++run;
  }
  return run;
}

MoveCheck CheckMove(const BoardStand& source, const BoardStand& target) {
  const int capacity = target.capacity;
  const int count = target.Count();
  if (count >= capacity) return {MoveOutcome::kTargetFull, 0, false};

  const MoveCheck refused{MoveOutcome::kRefused, 0, false};
  const auto accepted = [](int birds) { return MoveCheck{MoveOutcome::kAccepted, birds, false}; };
  const int sourceRun = TopRun(source, false);
  const int targetRun = TopRun(target, false);
  // An egg on top shows no colour, so it takes any.
  const auto colourFits = [&] {
    const int top = target.birds.back().colour;
    return top == kEggColour || top == source.birds.back().colour;
  };

  if (targetRun > 0) {
    if (sourceRun == 0 || !colourFits()) return refused;
    // Only what fits moves: a run of 3 onto a branch holding 2 of 4 sends 2 and leaves 1 behind.
    return accepted(std::min(sourceRun, capacity - count));
  }
  if (count == 0) {
    if (sourceRun == 0) {
      MoveCheck check = refused;
      check.dropOutlines = TopRun(source, true) > 0 && source.birds.back().locked;
      return check;
    }
    return accepted(std::min(sourceRun, capacity));
  }
  // The target's top bird is locked: it still takes a matching colour.
  if (TopRun(source, true) == 0 || TopRun(target, true) == 0) return refused;
  if (!colourFits()) return refused;
  if (sourceRun == 0) return refused;
  return accepted(std::min(sourceRun, capacity - count));
}

// Reverses the order of the moved birds; calling it again with the branches swapped and the same
// count restores both.
void ApplyMove(BoardStand& source, BoardStand& target, int count) {
  for (int i = 0; i < count && !source.birds.empty(); ++i) {
    target.birds.push_back(source.birds.back());
    source.birds.pop_back();
  }
}

bool IsStandSuccess(const BoardStand& stand) {
  if (stand.Count() < stand.capacity) return false;
  const std::vector<BoardBird>& birds = stand.birds;
  size_t i = birds.size();
  while (i > 0 && birds[i - 1].colour < 0) --i;
  // Nothing but negative colours on a full branch also counts as complete.
  if (i == 0) return true;
  const int reference = birds[i - 1].colour;
  for (--i; i > 0; --i) {
    if (birds[i - 1].colour != reference) return false;
  }
  return true;
}

Board Board::FromLevel(const LevelConfig& config) {
  Board board;
  board.stands.reserve(config.standConfig.size());
  for (const StandConfig& record : config.standConfig) {
    BoardStand stand;
    stand.capacity = SlotCountOf(record.standData.type);
    // Ids past the capacity are dropped from the top end, since the list runs bottom first.
    const size_t spawned = std::min(record.idBirds.size(), static_cast<size_t>(stand.capacity));
    stand.birds.reserve(static_cast<size_t>(stand.capacity));
    for (size_t i = 0; i < spawned; ++i) stand.birds.push_back({record.idBirds[i], false});
    board.stands.push_back(std::move(stand));
  }
  return board;
}

MoveResult Board::Move(size_t from, size_t to) {
  MoveResult result;
  BoardStand& source = stands[from];
  BoardStand& target = stands[to];
  result.check = CheckMove(source, target);
  if (result.check.outcome != MoveOutcome::kAccepted) return result;
  ApplyMove(source, target, result.check.count);
  if (IsStandSuccess(target)) {
    // Only the birds go; the capacity stays, so the branch can take new ones, and
    // result.check.count still holds the number moved.
    target.birds.clear();
    result.completed = true;
  }
  return result;
}

bool Board::IsWin() const {
  return std::all_of(stands.begin(), stands.end(), [](const BoardStand& stand) { return stand.Empty(); });
}

}  // namespace puzzle
