// The hand's searches, each as a table of small boards.
#include "puzzle/model/hint_search.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "puzzle/tutorial/hint_controller.h"
#include "puzzle/play/standing_base.h"
#include "puzzle/support/gameplay_harness.h"

namespace puzzle {
namespace {

// Stands for an empty answer in the tables of plain ints; branch indices start at 0, so -1 cannot
// collide with a real one.
constexpr int kNone = -1;

// One branch per text, bottom bird first: R G B Y are colours 0-3, E an egg;
// lower case marks a move-locked bird (an egg is always written 'e'). An
// optional "n:" prefix gives the capacity (4 without), so "3:GRR" is a full
// branch of three with red on top.
Board MakeBoard(const std::vector<std::string_view>& stands) {
  Board board;
  for (std::string_view text : stands) {
    BoardStand stand;
    // The length is tested first so that an empty branch or a lone bird is never read past its
    // end. With "3:GRR" the capacity becomes 3 and "GRR" is left to parse; only a single digit
    // fits before the colon.
    if (text.size() >= 2 && text[1] == ':') {
      stand.capacity = text[0] - '0';
      text.remove_prefix(2);
    }
    for (char c : text) {
      // The lock is taken from the case before the switch folds the letter to upper case, so 'r'
      // and 'R' give the same colour and differ only in the lock. An 'E' would parse as an
      // unlocked egg.
      const bool locked = c >= 'a' && c <= 'z';
      int colour = 0;
      switch (locked ? static_cast<char>(c - 'a' + 'A') : c) {
        case 'R': colour = 0; break;
        case 'G': colour = 1; break;
        case 'B': colour = 2; break;
        case 'Y': colour = 3; break;
        case 'E': colour = kEggColour; break;
        // This failure does not stop the test: the bird is still added with colour 0, so later
        // mismatches on the same board may only follow from this one.
        default: ADD_FAILURE() << "unknown bird " << c;
      }
      stand.birds.push_back({colour, locked});
    }
    board.stands.push_back(std::move(stand));
  }
  return board;
}

// The answer is tested before it is dereferenced, which lets one integer comparison cover both a
// found branch and no branch.
int Index(hints::HintAnswer answer) { return answer ? static_cast<int>(*answer) : kNone; }

struct ChosenCase {
  const char* name;
  std::vector<std::string_view> board;
  size_t chosen;
  int expected;
};

// Rebuilds the board's text for a failure message. The board {"", "R", "R"} with branch 0 chosen
// ends in "[|R|R|] chosen 0", where the bar with nothing before it is the empty branch.
std::string Describe(const ChosenCase& c) {
  std::string text = c.name;
  text += " [";
  for (std::string_view stand : c.board) text += std::string(stand) + "|";
  return text + "] chosen " + std::to_string(c.chosen);
}

// Only the colours of the top birds count here, not locks or room. In {"R", "GGGR", "R"} branch 1
// already holds four birds at the default capacity of 4, yet it is still the answer for branch 0.
// The chosen branch must never be its own partner.
TEST(HintSearch, GetPosHintFindsTheFirstOtherBranchWithTheSameTopColour) {
  const std::vector<ChosenCase> cases = {
      {"no two branches share a top colour", {"RG", "GB", "BR"}, 0, kNone},
      {"an empty chosen branch", {"", "R", "R"}, 0, kNone},
      {"only the chosen branch has the colour", {"RR", "G", "B"}, 0, kNone},
      {"room is not tested", {"R", "GGGR", "R"}, 0, 1},
      {"the earlier of two partners wins", {"R", "R", "R"}, 2, 0},
      {"a locked top bird counts on the chosen branch", {"Gr", "B", "R"}, 0, 2},
      {"a locked top bird counts on the partner", {"R", "Gr"}, 0, 1},
      {"an egg partners an egg", {"e", "Re", "R"}, 0, 1},
      {"an empty branch is no partner", {"R", "", "GR"}, 0, 2},
      {"a chosen index off the board", {"R", "R"}, 2, kNone},
  };
  for (const ChosenCase& c : cases) {
    EXPECT_EQ(Index(hints::GetPosHint(MakeBoard(c.board), c.chosen)), c.expected) << Describe(c);
  }
}

// The answer is the lower index of the pair, found by trying branches from 0 upward. In {"G", "R",
// "B", "R"} branch 0 has no partner and branch 1 matches branch 3, so the answer is 1. Two empty
// branches do not count as sharing a colour.
TEST(HintSearch, GetPosCanHintAnswersTheFirstBranchThatHasAPartner) {
  struct Case {
    const char* name;
    std::vector<std::string_view> board;
    int expected;
  };
  const std::vector<Case> cases = {
      {"no two branches share a top colour", {"R", "G", "B"}, kNone},
      {"an empty board", {}, kNone},
      {"empty branches partner nothing", {"", "", "R"}, kNone},
      {"the first of a pair, not its partner", {"G", "R", "B", "R"}, 1},
      {"the first pair in branch order", {"B", "G", "B", "G"}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Index(hints::GetPosCanHint(MakeBoard(c.board))), c.expected) << c.name;
  }
}

// Unlike GetPosHint, this search needs a movable bird on top of the chosen branch and a free place
// on the target. In {"R", "3:GRR", "", "R"} branch 1 holds three of three, so the empty branch 2
// wins before branch 3 is reached. Empty and matching branches rank equally, so the lower index
// decides.
TEST(HintSearch, GetPosHint2FindsRoomForTheMovableRun) {
  const std::vector<ChosenCase> cases = {
      {"the chosen top bird is locked", {"Rr", "", "R"}, 0, kNone},
      {"an empty chosen branch", {"", "", "R"}, 0, kNone},
      {"a full branch of the colour is skipped for an empty one after it", {"R", "3:GRR", "", "R"}, 0, 2},
      {"a branch of the colour before an empty one", {"R", "GR", ""}, 0, 1},
      {"an empty branch before one of the colour", {"R", "", "GR"}, 0, 1},
      {"a partner's locked top bird of the colour counts", {"R", "Gr"}, 0, 1},
      {"an egg on top is not the colour", {"R", "e"}, 0, kNone},
      {"other colours only", {"R", "G", "BG"}, 0, kNone},
      {"the run below a locked bird does not move", {"Gr", "G", ""}, 0, kNone},
  };
  for (const ChosenCase& c : cases) {
    EXPECT_EQ(Index(hints::GetPosHint2(MakeBoard(c.board), c.chosen)), c.expected) << Describe(c);
  }
}

// Differs from GetPosHint2 in two ways. A full branch may be the answer, as "3:GRR" is here, and a
// target whose matching top bird is locked is passed over: {"R", "r", ""} gives 2, while
// GetPosHint2 accepts the locked red on "Gr".
TEST(HintSearch, GetStandCanSortFindsAnEmptyOrMatchingBranchWithoutTestingRoom) {
  const std::vector<ChosenCase> cases = {
      {"the chosen top bird is locked", {"r", "R", ""}, 0, kNone},
      {"a branch under a locked bird of the colour is passed over", {"R", "r", ""}, 0, 2},
      {"a matching branch before an empty one", {"R", "GR", ""}, 0, 1},
      {"an empty branch before a matching one", {"R", "", "GR"}, 0, 1},
      {"room is not tested", {"R", "3:GRR"}, 0, 1},
      {"the matching run is the movable one", {"R", "Rg", "BR"}, 0, 2},
      {"nothing takes the colour", {"R", "G", "Gb"}, 0, kNone},
      {"a chosen index off the board", {"R", ""}, 5, kNone},
  };
  for (const ChosenCase& c : cases) {
    EXPECT_EQ(Index(hints::GetStandCanSort(MakeBoard(c.board), c.chosen)), c.expected) << Describe(c);
  }
}

// The result is where the bird would go, not the branch it leaves. With {"r", "G", "BG"} the
// locked branch 0 yields nothing, then branch 1 is tried and finds green on branch 2. Each try
// scans the whole board, so with {"", "R"} branch 1 can answer 0.
TEST(HintSearch, GetStandCanSortWithoutABranchTriesEveryBranchInTurn) {
  struct Case {
    const char* name;
    std::vector<std::string_view> board;
    int expected;
  };
  const std::vector<Case> cases = {
      {"the first branch answers first", {"R", "G", "R"}, 2},
      {"a locked first branch gives way to the next", {"r", "G", "BG"}, 2},
      {"a later branch's answer may lie before it", {"", "R"}, 0},
      {"an empty board", {}, kNone},
      {"nothing anywhere", {"R", "G", "b"}, kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Index(hints::GetStandCanSort(MakeBoard(c.board))), c.expected) << c.name;
  }
}

// The groups run in order of preference, and a later one is reached only when the earlier ones
// give nothing. The lock rule comes before them all: in {"rR", "R", ""} branch 1 would take the
// red run, but the locked red beneath it stops every answer.
TEST(HintSearch, GetStandCanSort2FollowsItsOrderOfPreference) {
  struct Case {
    const char* name;
    std::vector<std::string_view> board;
    size_t chosen;
    bool findEmpty;
    // This can be a target or a branch to pick up from, depending on the rule that answered. {"R",
    // "G", ""} gives 2, the empty target, with findEmpty, and 0, the branch to lift from, without
    // it.
    int expected;
  };
  const std::vector<Case> cases = {
      // 1: where the chosen run goes, unless its colour is still locked.
      {"a caged bird of the colour stops every answer", {"R", "GR", "r"}, 0, true, kNone},
      {"a locked bird of the colour under the chosen run", {"rR", "R", ""}, 0, true, kNone},
      {"a locked bird of another colour does not", {"R", "g", "R"}, 0, false, 2},
      {"an egg's bird shows no colour", {"R", "e", "R"}, 0, false, 2},
      {"an empty branch is not where the run goes", {"R", "", "GR"}, 0, false, 2},
      {"a full branch of the colour is skipped", {"R", "3:GRR", "BR"}, 0, false, 2},
      {"the earlier of two targets wins", {"R", "R", "R"}, 2, false, 0},
      // 2: where to pick up, when the chosen run goes nowhere.
      {"the chosen top bird is locked", {"Gr", "B", "GB"}, 0, false, 1},
      {"the chosen run has no target", {"R", "G", "BG"}, 0, false, 1},
      // 3: with find-empty, an empty or matching branch, room not tested.
      {"an empty branch with find-empty", {"R", "G", ""}, 0, true, 2},
      {"a full matching branch with find-empty", {"3:GRR", "3:BRR"}, 0, true, 1},
      {"a full matching branch without find-empty", {"3:GRR", "3:BRR"}, 0, false, kNone},
      {"find-empty comes before the egg", {"R", "", "Ge"}, 0, true, 1},
      // 4: a branch with an egg on top.
      {"an egg on top", {"R", "Ge"}, 0, false, 1},
      {"the egg comes before an empty branch", {"R", "", "Ge"}, 0, false, 2},
      // 5: the branch to pick up from while some branch is empty.
      {"an empty branch without find-empty", {"R", "G", ""}, 0, false, 0},
      // 6.
      {"no movable bird", {"r", "g", ""}, 0, true, kNone},
      {"nothing matches and nothing is empty", {"R", "G", "B"}, 0, true, kNone},
      {"a chosen index off the board", {"R", "R"}, 3, true, kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Index(hints::GetStandCanSort2(MakeBoard(c.board), c.chosen, c.findEmpty)), c.expected)
        << c.name << " (find-empty " << c.findEmpty << ")";
  }
}

// The board mixes a locked bird, an empty branch, an egg and a full branch, so the searches meet
// their special cases while the untouched copy is kept for comparison. The answers themselves are
// of no interest here.
TEST(HintSearch, NoSearchChangesTheBoard) {
  const Board before = MakeBoard({"RGr", "", "Ge", "3:BBB", "R"});
  Board board = before;
  for (size_t i = 0; i < board.stands.size(); ++i) {
    hints::GetPosHint(board, i);
    hints::GetPosHint2(board, i);
    hints::GetStandCanSort(board, i);
    hints::GetStandCanSort2(board, i, true);
    hints::GetStandCanSort2(board, i, false);
  }
  hints::GetPosCanHint(board);
  hints::GetStandCanSort(board);
  EXPECT_EQ(board, before);
}

// The scene's controller answers with the level's branches, as the data
// stands after the taps so far.
TEST(HintController, AnswersWithTheLevelsBranches) {
  testing::GameplayHarness game;
  // Red 0, green 1, blue 2.
  ASSERT_TRUE(game.BootPlaying(7, testing::MakeLevel({{{1, 0}}, {{2}}, {{}}, {{2, 0}}})));
  HintController& hint = *game.root().object().AddComponent<HintController>();

  // Branches 0 and 3 both show red, with green and blue beneath it.
  EXPECT_EQ(hint.GetPosHint(0), &game.stand(3));
  EXPECT_EQ(hint.GetPosCanHint(), &game.stand(0));
  // Blue also lies on branch 3, but under a red bird, so the empty branch 2 is the only place for
  // it.
  EXPECT_EQ(hint.GetPosHint2(1), &game.stand(2));
  EXPECT_EQ(hint.GetStandCanSort(1), &game.stand(2));
  EXPECT_EQ(hint.GetStandCanSort2(0, false), &game.stand(3));
  // Branch numbers are signed here, so both ends are tried: -1 and 4, one past the last of four
  // branches, must give null.
  EXPECT_EQ(hint.GetPosHint(-1), nullptr);
  EXPECT_EQ(hint.GetPosHint(4), nullptr);

  // Red onto the empty branch: the data changes at the tap.
  game.Move(0, 2);
  EXPECT_EQ(hint.GetPosHint(2), &game.stand(3));
  // Lifting the red bird uncovers green on branch 0, and no other branch shows green.
  EXPECT_EQ(hint.GetPosHint(0), nullptr);
  EXPECT_EQ(hint.Snapshot(), game.AsBoard());
}

}  // namespace
}  // namespace puzzle
