/*
 * Checks the move rules on small hand-written branches. Strings become BoardStand values through
 * Stand, and the tables feed them to CheckMove, TopRun and IsStandSuccess, which judge a branch
 * without changing it, while ApplyMove is tested on its own as the step that moves birds. The
 * Board tests then run whole moves, where checking, moving and clearing a completed target happen
 * in one call. Rows are independent of one another, since each builds its own branches.
 */
#include "puzzle/model/board_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace puzzle {
namespace {

// A branch written bottom bird first: R G B Y are colours 0-3, E an egg
// (-100); lower case marks a move-locked bird. "GRr" is a green bottom bird,
// a red one and a locked red on top.
BoardStand Stand(int capacity, std::string_view birds) {
  // Birds are pushed in string order, so the last letter is the top bird. Nothing here holds the
  // string to the capacity, which lets a row build an overfull branch such as five birds in four
  // slots.
  BoardStand stand;
  stand.capacity = capacity;
  for (char c : birds) {
    const bool locked = c >= 'a' && c <= 'z';
    const char upper = locked ? static_cast<char>(c - 'a' + 'A') : c;
    int colour = 0;
    switch (upper) {
      case 'R': colour = 0; break;
      case 'G': colour = 1; break;
      case 'B': colour = 2; break;
      case 'Y': colour = 3; break;
      case 'E': colour = kEggColour; break;
      // ADD_FAILURE marks the test failed but does not stop it, so an unknown letter still goes on
      // as colour 0.
      default: ADD_FAILURE() << "unknown bird " << c;
    }
    stand.birds.push_back({colour, locked});
  }
  return stand;
}

// Turns an outcome into words so that a failed comparison reads as "refused" against "accepted".
std::string Describe(MoveOutcome outcome) {
  switch (outcome) {
    case MoveOutcome::kTargetFull: return "target full";
    case MoveOutcome::kRefused: return "refused";
    case MoveOutcome::kAccepted: return "accepted";
  }
  // Reached only by a value outside the three cases. With no default in the switch, a compiler can
  // warn when an enumerator is added.
  return "?";
}

struct MoveCase {
  const char* name;
  int sourceCapacity;
  const char* source;
  int targetCapacity;
  const char* target;
  MoveOutcome outcome;
  // How many birds may move: the smaller of the source's free top run and the target's free slots,
  // and 0 unless accepted. "RRR" onto "GRR" in four slots has a run of 3 and room for 1, so 1.
  int count;
  // True only in the rows where the target is empty and the source's top bird is locked; a locked
  // source top over an occupied target leaves it false.
  bool dropOutlines;
};

TEST(MoveRule, FollowsTheRuleForEveryKindOfSourceAndTarget) {
  using enum MoveOutcome;
  // Eggs are not symmetric: an egg on top of the target takes any colour, but an egg run is
  // refused by a coloured top. A lock on the target's top bird does not block a move, while one on
  // the source's top bird does.
  const std::vector<MoveCase> cases = {
      // The target is full: it takes the selection, whatever the colours.
      {"full target of the same colour", 4, "GR", 4, "RRRG", kTargetFull, 0, false},
      {"full target with a locked top", 4, "GR", 4, "GGGr", kTargetFull, 0, false},
      {"overfull target", 4, "R", 4, "RRRRR", kTargetFull, 0, false},
      // Free top on the target.
      {"same colour, whole run fits", 4, "GRR", 4, "BR", kAccepted, 2, false},
      {"same colour, room for part of the run", 4, "RRR", 4, "GRR", kAccepted, 1, false},
      {"same colour, run of one", 4, "GR", 4, "R", kAccepted, 1, false},
      {"different colour", 4, "GRR", 4, "RG", kRefused, 0, false},
      {"empty source", 4, "", 4, "GR", kRefused, 0, false},
      {"locked source top", 4, "Rr", 4, "GR", kRefused, 0, false},
      {"source run stops at a locked bird", 4, "RrR", 4, "BR", kAccepted, 1, false},
      {"egg on the target takes any colour", 4, "GBB", 4, "RE", kAccepted, 2, false},
      {"egg run from the source onto an egg", 4, "GEE", 4, "RE", kAccepted, 2, false},
      {"egg run from the source onto a colour", 4, "GEE", 4, "RG", kRefused, 0, false},
      {"larger source capacity onto a small target", 8, "RRRRRR", 4, "GR", kAccepted, 2, false},
      // Empty target.
      {"empty target takes the whole run", 4, "GRR", 4, "", kAccepted, 2, false},
      {"empty target takes the whole branch", 4, "RRR", 4, "", kAccepted, 3, false},
      {"empty target takes at most its capacity", 8, "GRRRRR", 4, "", kAccepted, 4, false},
      {"empty target, empty source", 4, "", 4, "", kRefused, 0, false},
      {"empty target, locked source top drops outlines", 4, "GRr", 4, "", kRefused, 0, true},
      {"empty target, locked egg on the source", 4, "Re", 4, "", kRefused, 0, true},
      {"empty target from a free egg", 4, "RE", 4, "", kAccepted, 1, false},
      // The target's top bird is locked.
      {"locked top of the same colour", 4, "GR", 4, "Br", kAccepted, 1, false},
      {"locked top, room for part of the run", 4, "RRR", 4, "Grr", kAccepted, 1, false},
      {"locked top of another colour", 4, "GR", 4, "Rb", kRefused, 0, false},
      {"locked egg on top takes any colour", 4, "GBB", 4, "Re", kAccepted, 2, false},
      {"locked top, empty source", 4, "", 4, "Rr", kRefused, 0, false},
      {"locked top, locked source top of that colour", 4, "Gr", 4, "Rr", kRefused, 0, false},
      {"locked top, source with a free egg on a lock", 4, "rE", 4, "Ge", kAccepted, 1, false},
  };
  for (const MoveCase& c : cases) {
    const MoveCheck check = CheckMove(Stand(c.sourceCapacity, c.source), Stand(c.targetCapacity, c.target));
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the row name
    // tells which one failed.
    EXPECT_EQ(Describe(check.outcome), Describe(c.outcome)) << c.name;
    EXPECT_EQ(check.count, c.count) << c.name;
    EXPECT_EQ(check.dropOutlines, c.dropOutlines) << c.name;
  }
}

// The flag says whether locked birds count. For "RrR" the run is 3 with locks, but 1 without,
// because the locked middle bird ends it; for "Rr" the locked top bird itself ends it at 0.
TEST(TopRun, CountsSameColourFromTheTopAndStopsAtLocksWhenAsked) {
  struct Case {
    const char* birds;
    int withLocks;
    int withoutLocks;
  };
  const std::vector<Case> cases = {
      {"", 0, 0},      {"R", 1, 1},     {"GRR", 2, 2},   {"RRRR", 4, 4},
      {"RrR", 3, 1},   {"Rr", 2, 0},    {"GEE", 2, 2},   {"RGR", 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TopRun(Stand(8, c.birds), true), c.withLocks) << c.birds;
    EXPECT_EQ(TopRun(Stand(8, c.birds), false), c.withoutLocks) << c.birds;
  }
}

// Read from the top, eggs are passed over until the first coloured bird, and everything below must
// then match it. "RRRE" passes, while "ERRR" fails because its egg lies under the reds. A branch
// of eggs alone also passes.
TEST(IsStandSuccess, AFullBranchOfOneColourWithEggsOnlyOnTop) {
  struct Case {
    int capacity;
    const char* birds;
    bool complete;
  };
  const std::vector<Case> cases = {
      {4, "RRRR", true},
      {4, "RRRE", true},   // top first: egg, red, red, red
      {4, "RREE", true},
      {4, "EEEE", true},
      {4, "RrRr", true},   // locks play no part
      {5, "GGGGG", true},
      {4, "RRRRR", true},  // more birds than slots still counts as full
      {4, "RRR", false},   // not full
      {4, "", false},
      {4, "GRRR", false},
      {4, "RERR", false},  // an egg below the reference colour
      {4, "ERRR", false},
      {5, "RRRR", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsStandSuccess(Stand(c.capacity, c.birds)), c.complete) << c.birds << " in " << c.capacity;
  }
}

TEST(ApplyMove, PopsTheSourceTopFirstAndPushesEachOnTheTarget) {
  BoardStand source = Stand(4, "GRB");
  BoardStand target = Stand(4, "Y");
  // The count is taken as given: blue and red move together onto yellow, which CheckMove would
  // refuse. A caller therefore has to get the count from CheckMove first.
  ApplyMove(source, target, 2);
  EXPECT_EQ(source, Stand(4, "G"));
  // The former top bird lands first, so it ends lowest of the two.
  EXPECT_EQ(target, Stand(4, "YBR"));
}

TEST(Board, FromLevelTakesCapacityFromTheKindAndSpawnsAtMostThatMany) {
  LevelConfig config;
  // The number beside the kind is not used for capacity: Slot_6 with 99 still gives 6. Six birds
  // on a Slot_4 branch are cut to four, and kinds outside the enum still get a capacity, 8 for 42
  // and 4 for -7.
  config.standConfig = {
      {{0, 1, 2}, {TypeStand::Slot_6, 99}, 0},
      {{0, 0, 0, 0, 0, 0}, {TypeStand::Slot_4, 4}, 1},
      {{}, {static_cast<TypeStand>(42), 0}, 0},
      {{3}, {static_cast<TypeStand>(-7), 0}, 1},
  };
  const Board board = Board::FromLevel(config);
  // ASSERT stops here on a wrong size, since the lines below index all four branches.
  ASSERT_EQ(board.stands.size(), 4u);
  EXPECT_EQ(board.stands[0].capacity, 6);
  EXPECT_EQ(board.stands[0], Stand(6, "RGB"));
  EXPECT_EQ(board.stands[1], Stand(4, "RRRR"));
  EXPECT_EQ(board.stands[2].capacity, 8);
  EXPECT_TRUE(board.stands[2].Empty());
  EXPECT_EQ(board.stands[3].capacity, 4);
}

TEST(Board, APartialMoveCompletesTheTargetAndClearsIt) {
  Board board{{Stand(4, "GRRR"), Stand(4, "RR"), Stand(4, "")}};
  // The source has a run of three reds and the target two free slots, so two move. That makes four
  // reds on the target, which is emptied in the same call, and one red stays behind on the green.
  const MoveResult result = board.Move(0, 1);
  EXPECT_EQ(result.check.outcome, MoveOutcome::kAccepted);
  EXPECT_EQ(result.check.count, 2);
  EXPECT_TRUE(result.completed);
  EXPECT_EQ(board.stands[0], Stand(4, "GR"));
  EXPECT_TRUE(board.stands[1].Empty());
  EXPECT_FALSE(board.IsWin());
}

TEST(Board, ARefusedMoveChangesNothingAndOnlyTheTargetCompletes) {
  Board board{{Stand(4, "RRRR"), Stand(4, "GG"), Stand(4, "GG")}};
  // A full copy, so the comparison after the refused move covers every branch and not just the two
  // involved.
  const Board before = board;
  EXPECT_EQ(board.Move(0, 1).check.outcome, MoveOutcome::kRefused);
  EXPECT_EQ(board, before);
  // A branch that was complete before any move stays until something moves
  // onto it; here the greens join and only their target clears.
  const MoveResult joined = board.Move(1, 2);
  EXPECT_TRUE(joined.completed);
  EXPECT_EQ(board.stands[0], Stand(4, "RRRR"));
  EXPECT_TRUE(board.stands[1].Empty());
  EXPECT_TRUE(board.stands[2].Empty());
}

TEST(Board, WonWhenEveryBranchIsEmpty) {
  Board board{{Stand(4, "RR"), Stand(4, "RR"), Stand(4, "")}};
  EXPECT_FALSE(board.IsWin());
  // The move empties the source and the completed target is cleared, so a single move leaves all
  // three branches empty.
  EXPECT_TRUE(board.Move(0, 1).completed);
  EXPECT_TRUE(board.IsWin());
  // A board with no branches counts as won, as there is none left holding a bird.
  EXPECT_TRUE(Board{}.IsWin());
}

}  // namespace
}  // namespace puzzle
