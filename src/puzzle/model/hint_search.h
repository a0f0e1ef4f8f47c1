#pragma once

#include <cstddef>
#include <optional>

#include "puzzle/model/board_rules.h"

// Where the tutorial hand points next: searches over the board model that
// read the branches and birds and change nothing. Each answers a branch
// index in level order (file order, an added branch last), or nothing; the
// first match in that order wins.
//
// Terms, all from the move rules:
//  - full top run: the top bird and the birds below it of its colour, locked
//    birds included (TopRun(stand, true));
//  - movable top run: the same, but empty when the top bird is locked and
//    stopping before the first locked bird (TopRun(stand, false));
//  - a run's colour is its top bird's colour (an egg shows kEggColour);
//  - full: the bird count has reached the capacity; empty: no bird.
//
// A chosen index off the board answers nothing.
namespace puzzle::hints {

using HintAnswer = std::optional<size_t>;

// First-level hand: the first other branch whose top bird has the colour of
// the chosen branch's full top run. Room on it is not tested.
HintAnswer GetPosHint(const Board& board, size_t chosen);

// The first branch for which GetPosHint finds a partner: the branch itself,
// a place to start.
HintAnswer GetPosCanHint(const Board& board);

// Cage and sleep introductions, after a tap: where the chosen branch's
// movable run can go. Full branches are skipped; the first empty branch or
// branch whose top bird has the run's colour answers.
HintAnswer GetPosHint2(const Board& board, size_t chosen);

// Cage and sleep introductions, after a landing: the first other branch that
// is empty or whose movable run has the chosen movable run's colour; a branch
// whose top bird is locked is passed over. Room is not tested.
HintAnswer GetStandCanSort(const Board& board, size_t chosen);
// The above with every branch in turn as the chosen one; the first answer.
HintAnswer GetStandCanSort(const Board& board);

// Egg and prison introductions, after a tap. In order of preference:
//  1. when the chosen branch has a movable run of colour c: nothing at all if
//     any bird of colour c on the board is locked; else the first other
//     branch with room whose movable run has colour c (where to move it);
//  2. the first branch A with a movable run that some other branch with room
//     and a movable run of A's colour could take (where to pick up);
//  3. only with `findEmpty`: the first branch T, for A in order, that is
//     another branch than A and is empty or has a movable run of A's colour
//     (room not tested);
//  4. the first branch T, for A in order, other than A, whose top bird is an
//     egg;
//  5. the first branch A with a movable run while some other branch is empty.
HintAnswer GetStandCanSort2(const Board& board, size_t chosen, bool findEmpty);

}  // namespace puzzle::hints
