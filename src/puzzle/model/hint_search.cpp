#include "puzzle/model/hint_search.h"

#include <algorithm>

namespace puzzle::hints {
namespace {

// The colour of a branch's run; only asked of a branch with a bird.
int TopColour(const BoardStand& stand) { return stand.birds.back().colour; }

bool HasMovableRun(const BoardStand& stand) { return TopRun(stand, false) > 0; }

bool MovableRunHasColour(const BoardStand& stand, int colour) {
  return HasMovableRun(stand) && TopColour(stand) == colour;
}

bool AnyLockedBirdOfColour(const Board& board, int colour) {
  return std::any_of(board.stands.begin(), board.stands.end(), [colour](const BoardStand& stand) {
    return std::any_of(stand.birds.begin(), stand.birds.end(),
                       [colour](const BoardBird& bird) { return bird.locked && bird.colour == colour; });
  });
}

// The first branch other than `self` that passes `test`, in level order.
template <typename Test>
HintAnswer FirstOther(const Board& board, size_t self, Test test) {
  for (size_t j = 0; j < board.stands.size(); ++j) {
    if (j != self && test(board.stands[j])) return j;
  }
  return std::nullopt;
}

// For each branch A with a movable run, in order, the first other branch T
// that passes `test` (given A's colour); the first such pair.
struct Pair {
  size_t source;
  size_t target;
};
template <typename Test>
std::optional<Pair> FirstPair(const Board& board, Test test) {
  for (size_t a = 0; a < board.stands.size(); ++a) {
    const BoardStand& source = board.stands[a];
    if (!HasMovableRun(source)) continue;
    const int colour = TopColour(source);
    if (HintAnswer t = FirstOther(board, a, [&](const BoardStand& target) { return test(target, colour); })) {
      return Pair{a, *t};
    }
  }
  return std::nullopt;
}

}  // namespace

HintAnswer GetPosHint(const Board& board, size_t chosen) {
  if (chosen >= board.stands.size()) return std::nullopt;
  const BoardStand& from = board.stands[chosen];
  if (TopRun(from, true) == 0) return std::nullopt;
  const int colour = TopColour(from);
  return FirstOther(board, chosen, [colour](const BoardStand& stand) {
    return TopRun(stand, true) > 0 && TopColour(stand) == colour;
  });
}

HintAnswer GetPosCanHint(const Board& board) {
  for (size_t i = 0; i < board.stands.size(); ++i) {
    if (GetPosHint(board, i)) return i;
  }
  return std::nullopt;
}

HintAnswer GetPosHint2(const Board& board, size_t chosen) {
  if (chosen >= board.stands.size()) return std::nullopt;
  const BoardStand& from = board.stands[chosen];
  if (!HasMovableRun(from)) return std::nullopt;
  const int colour = TopColour(from);
  return FirstOther(board, chosen, [colour](const BoardStand& stand) {
    if (stand.Full()) return false;
    return TopRun(stand, true) == 0 || TopColour(stand) == colour;
  });
}

HintAnswer GetStandCanSort(const Board& board, size_t chosen) {
  if (chosen >= board.stands.size()) return std::nullopt;
  const BoardStand& from = board.stands[chosen];
  if (!HasMovableRun(from)) return std::nullopt;
  const int colour = TopColour(from);
  return FirstOther(board, chosen, [colour](const BoardStand& stand) {
    // No movable run: an empty branch answers, one under a locked bird not.
    if (!HasMovableRun(stand)) return stand.Empty();
    return TopColour(stand) == colour;
  });
}

HintAnswer GetStandCanSort(const Board& board) {
  for (size_t i = 0; i < board.stands.size(); ++i) {
    if (HintAnswer answer = GetStandCanSort(board, i)) return answer;
  }
  return std::nullopt;
}

HintAnswer GetStandCanSort2(const Board& board, size_t chosen, bool findEmpty) {
  if (chosen >= board.stands.size()) return std::nullopt;
  const BoardStand& from = board.stands[chosen];
  if (HasMovableRun(from)) {
    const int colour = TopColour(from);
    // A run whose colour still has a locked bird cannot be sorted yet: no
    // hint rather than one that leads nowhere.
    if (AnyLockedBirdOfColour(board, colour)) return std::nullopt;
    if (HintAnswer target = FirstOther(board, chosen, [colour](const BoardStand& stand) {
          return !stand.Full() && MovableRunHasColour(stand, colour);
        })) {
      return target;
    }
  }

  if (auto pair = FirstPair(board, [](const BoardStand& target, int colour) {
        return !target.Full() && MovableRunHasColour(target, colour);
      })) {
    return pair->source;
  }
  if (findEmpty) {
    if (auto pair = FirstPair(board, [](const BoardStand& target, int colour) {
          return target.Empty() || MovableRunHasColour(target, colour);
        })) {
      return pair->target;
    }
  }
  if (auto pair = FirstPair(board, [](const BoardStand& target, int) {
        return !target.Empty() && TopColour(target) == kEggColour;
      })) {
    return pair->target;
  }
  if (auto pair = FirstPair(board, [](const BoardStand& target, int) { return target.Empty(); })) {
    return pair->source;
  }
  return std::nullopt;
}

}  // namespace puzzle::hints
