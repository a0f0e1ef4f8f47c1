#include "puzzle/model/board_obstacles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "puzzle/model/board_solver.h"

namespace puzzle {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Birds by letter: R G B Y P are colours 0-4; a branch is written bottom bird
// first, as in the level file.
constexpr std::string_view kLetters = "RGBYP";

int ColourOf(char c) {
  const size_t at = kLetters.find(c);
  if (at == std::string_view::npos) ADD_FAILURE() << "unknown bird " << c;
  return static_cast<int>(at);
}

LevelConfig Level(std::vector<std::string_view> branches, std::vector<ExtralPlayData> obstacles,
                  TypeStand kind = TypeStand::Slot_4) {
  LevelConfig config;
  for (size_t j = 0; j < branches.size(); ++j) {
    StandConfig stand{{}, {kind, SlotCountOf(kind)}, static_cast<int>(j % 2)};
    for (char c : branches[j]) stand.idBirds.push_back(ColourOf(c));
    config.standConfig.push_back(std::move(stand));
  }
  config.extralsConfig = std::move(obstacles);
  return config;
}

ExtralPlayData OnBird(ExtralPlayType type, int stand, int fromTop, std::vector<float> values) {
  ExtralPlayData record;
  record.type = type;
  record.positionData = {ExtralPlayPosition::InBird, stand, fromTop, {}};
  record.extralValues = std::move(values);
  return record;
}

ExtralPlayData Prison(int stand, std::vector<float> values) {
  ExtralPlayData record;
  record.type = ExtralPlayType::LockStand;
  record.positionData = {ExtralPlayPosition::InStand, stand, 0, {}};
  record.extralValues = std::move(values);
  return record;
}

ExtralPlayData Bomb(int stand, int fromTop, float count) { return OnBird(ExtralPlayType::Boom, stand, fromTop, {count}); }
ExtralPlayData Cage(int stand, int fromTop, std::vector<float> values) {
  return OnBird(ExtralPlayType::LockBird, stand, fromTop, std::move(values));
}
ExtralPlayData Egg(int stand, int fromTop, std::vector<float> values) {
  return OnBird(ExtralPlayType::EggLock, stand, fromTop, std::move(values));
}
ExtralPlayData Sleep(int stand, int fromTop, std::vector<float> values) {
  return OnBird(ExtralPlayType::SleepBird, stand, fromTop, std::move(values));
}

constexpr float R = 0, G = 1, B = 2;

// The board as letters, bottom first; a held bird in lower case, an egg as E.
std::vector<std::string> Show(const ObstacleBoard& state) {
  std::vector<std::string> out;
  for (const BoardStand& stand : state.board.stands) {
    std::string text;
    for (const BoardBird& bird : stand.birds) {
      const char letter = bird.colour == kEggColour ? 'E' : kLetters[static_cast<size_t>(bird.colour)];
      text += bird.locked ? static_cast<char>(letter - 'A' + 'a') : letter;
    }
    out.push_back(text);
  }
  return out;
}

std::string Describe(StateExtral state) {
  switch (state) {
    case StateExtral::Appear: return "appear";
    case StateExtral::Life: return "life";
    case StateExtral::Success: return "success";
    case StateExtral::Fail: return "fail";
  }
  return "?";
}

// One obstacle rule: a level, the moves played (each must be accepted), and
// what the board and the level's first obstacle look like after them.
struct RuleCase {
  const char* name;
  LevelConfig level;
  std::vector<SolverMove> moves;
  std::vector<std::string> board;
  StateExtral state;
  bool opened;
  bool lost = false;
};

void RunRuleCases(const std::vector<RuleCase>& cases) {
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(ObstacleFault(c.level), "");
    ObstacleBoard state = ObstacleBoard::FromLevel(c.level);
    ASSERT_FALSE(state.obstacles.empty());
    for (const SolverMove& move : c.moves) {
      const ObstacleMoveResult result = state.Move(static_cast<size_t>(move.from), static_cast<size_t>(move.to));
      ASSERT_EQ(result.check.outcome, MoveOutcome::kAccepted) << move.from << " -> " << move.to;
    }
    EXPECT_THAT(Show(state), ElementsAreArray(c.board));
    EXPECT_EQ(Describe(state.obstacles[0].state), Describe(c.state));
    EXPECT_EQ(state.obstacles[0].opened, c.opened);
    EXPECT_EQ(state.lost, c.lost);
  }
}

// Four colours, one move from completing each: 1->0 reds (the bomb's bird
// on top of branch 1), 3->2 blues, then 4->1 greens; 4->5 and back moves a
// green without completing anything.
LevelConfig BombLevel(float count) {
  return Level({"RRR", "GGGR", "BBB", "YYYB", "G", "", "Y"}, {Bomb(1, 0, count)});
}

TEST(Bomb, CountsMovesDownAndIsDefusedByItsColour) {
  const std::vector<std::string> start = {"RRR", "GGGR", "BBB", "YYYB", "G", "", "Y"};
  RunRuleCases({
      {"each move that completes nothing costs one; the third of three explodes",
       BombLevel(3), {{4, 5}, {5, 4}, {4, 5}}, {"RRR", "GGGR", "BBB", "YYYB", "", "G", "Y"}, StateExtral::Fail, false, true},
      {"two of three leave it counting", BombLevel(3), {{4, 5}, {5, 4}}, start, StateExtral::Life, false},
      {"a branch of another colour completing costs one as well", BombLevel(1), {{3, 2}},
       {"RRR", "GGGR", "", "YYY", "G", "", "Y"}, StateExtral::Fail, false, true},
      {"completing its bird's colour defuses it, and its bird flies with it", BombLevel(1), {{1, 0}},
       {"", "GGG", "BBB", "YYYB", "G", "", "Y"}, StateExtral::Success, true},
      {"a fractional count runs out one move later", BombLevel(2.5f), {{4, 5}, {5, 4}},
       start, StateExtral::Life, false},
      {"a count of 0 explodes at the first counted move", BombLevel(0), {{4, 5}},
       {"RRR", "GGGR", "BBB", "YYYB", "", "G", "Y"}, StateExtral::Fail, false, true},
      {"a count of 0 still lets the defusing move through", BombLevel(0), {{1, 0}},
       {"", "GGG", "BBB", "YYYB", "G", "", "Y"}, StateExtral::Success, true},
      // Eight reds: the first red branch to complete is not the bomb's.
      {"its colour completed elsewhere stops the count; its end waits for its bird",
       Level({"RRR", "R", "RRRG", "GGG", "", "R"}, {Bomb(2, 1, 2)}), {{1, 0}, {2, 3}},
       {"", "", "RRR", "", "", "R"}, StateExtral::Success, false},
      {"and it ends when its bird flies off with its own branch",
       Level({"RRR", "R", "RRRG", "GGG", "", "R"}, {Bomb(2, 1, 2)}), {{1, 0}, {2, 3}, {5, 2}},
       {"", "", "", "", "", ""}, StateExtral::Success, true},
  });
}

TEST(Bomb, ARefusedMoveCostsNothingAndALostLevelTakesNoMove) {
  ObstacleBoard state = ObstacleBoard::FromLevel(BombLevel(1));
  EXPECT_EQ(state.Move(0, 2).check.outcome, MoveOutcome::kRefused);
  EXPECT_EQ(state.obstacles[0].timeCoolDown, 1);
  EXPECT_TRUE(state.Move(4, 5).lost);
  const ObstacleBoard lost = state;
  EXPECT_EQ(state.Move(1, 0).check.outcome, MoveOutcome::kRefused);
  EXPECT_EQ(state, lost);
  EXPECT_FALSE(state.IsWin());
}

TEST(Bomb, AnUndoGivesOneMoveBackButNeverAboveTheStart) {
  ObstacleBoard state = ObstacleBoard::FromLevel(BombLevel(5));
  state.Move(4, 5);
  state.Move(5, 4);
  state.ReturnExtrals();
  EXPECT_EQ(state.obstacles[0].timeCoolDown, 4);
  state.ReturnExtrals();
  state.ReturnExtrals();
  EXPECT_EQ(state.obstacles[0].timeCoolDown, 5);
  // Once defused, an undo leaves it alone.
  state.Move(1, 0);
  state.ReturnExtrals();
  EXPECT_EQ(Describe(state.obstacles[0].state), "success");
  EXPECT_EQ(state.obstacles[0].timeCoolDown, 5);
}

// A caged blue on branch 0 (under a red); the key colour is green, with the
// key bird on top of branch 2. Greens complete by 2->1, reds by 0->4.
LevelConfig CageLevel(std::vector<float> values) {
  return Level({"YBR", "GGG", "BBBG", "", "RRR", "YYY"}, {Cage(0, 1, std::move(values))});
}
// Eight greens: 3->1 completes the first green branch without the key bird
// on top of branch 2, which then completes on 4 by 2->4.
LevelConfig TwoGreensCage(std::vector<float> values) {
  return Level({"YBR", "GGG", "BBBG", "G", "GGG", ""}, {Cage(0, 1, std::move(values))});
}

TEST(Cage, HoldsItsBirdUntilTheKeyBirdFliesOffWithTheKeyColour) {
  RunRuleCases({
      {"the caged bird is held from the start", CageLevel({G, 0, 2}), {},
       {"YbR", "GGG", "BBBG", "", "RRR", "YYY"}, StateExtral::Life, false},
      {"a branch of another colour leaves it shut", CageLevel({G, 0, 2}), {{0, 4}},
       {"Yb", "GGG", "BBBG", "", "", "YYY"}, StateExtral::Life, false},
      {"the key colour with the key bird opens it at once", CageLevel({G, 0, 2}), {{2, 1}},
       {"YBR", "", "BBB", "", "RRR", "YYY"}, StateExtral::Success, true},
      {"the key colour without the key bird counts, but the cage stays shut", TwoGreensCage({G, 0, 2}), {{3, 1}},
       {"YbR", "", "BBBG", "", "GGG", ""}, StateExtral::Success, false},
      {"until the key bird flies off later", TwoGreensCage({G, 0, 2}), {{3, 1}, {2, 4}},
       {"YBR", "", "BBB", "", "", ""}, StateExtral::Success, true},
      // The board search meets branch 1's top green first: that is the key bird.
      {"the short form takes the first bird of the key colour", TwoGreensCage({G}), {{3, 1}},
       {"YBR", "", "BBBG", "", "GGG", ""}, StateExtral::Success, true},
  });
}

TEST(Cage, TheShortFormCanFindTheCagedBirdItself) {
  // The caged green is the first green the search meets, so it carries its
  // own key. Held at the bottom, it still completes with the greens put on
  // it, and flies off caged.
  ObstacleBoard state = ObstacleBoard::FromLevel(Level({"GR", "GGG", "", "RRR"}, {Cage(0, 1, {G})}));
  EXPECT_EQ(state.obstacles[0].waitBird, state.obstacles[0].bird);
  state.Move(0, 3);
  EXPECT_THAT(Show(state), ElementsAreArray({"g", "GGG", "", ""}));
  EXPECT_TRUE(state.Move(1, 0).completed);
  EXPECT_EQ(Describe(state.obstacles[0].state), "success");
  EXPECT_TRUE(state.obstacles[0].opened);
  EXPECT_TRUE(state.IsWin());
}

// A red hidden in an egg on branch 0 (under a blue); the hammer colour is
// green, whose four birds complete by 2->1.
LevelConfig EggLevel(std::vector<float> values) {
  return Level({"YRB", "GGG", "BBBG", "RRR", "YYY", ""}, {Egg(0, 1, std::move(values))});
}

TEST(Egg, HidesItsBirdUntilTheHammerBirdFliesOff) {
  RunRuleCases({
      {"the bird shows the egg and is held", EggLevel({G, 0}), {},
       {"YeB", "GGG", "BBBG", "RRR", "YYY", ""}, StateExtral::Life, false},
      // Two of the three yellows fit; the egg below them keeps the branch
      // from completing.
      {"an uncovered egg takes any colour on top", EggLevel({G, 0}), {{0, 5}, {4, 0}},
       {"YeYY", "GGG", "BBBG", "RRR", "Y", "B"}, StateExtral::Life, false},
      {"the hammer colour breaks it and the bird shows its colour again", EggLevel({G, 0}), {{2, 1}},
       {"YRB", "", "BBB", "RRR", "YYY", ""}, StateExtral::Success, true},
      {"a branch of another colour leaves it whole", EggLevel({G, 0}), {{2, 5}, {0, 2}},
       {"Ye", "GGG", "", "RRR", "YYY", "G"}, StateExtral::Life, false},
  });
}

TEST(Egg, ItsLongFormNamesTheHammerBirdByTheHammerColourAsItsPosition) {
  // Values 2, 0, 3: hammer colour blue, and the hammer bird is the bird two
  // from the top of branch 3, whatever its colour.
  const LevelConfig config = Level({"YRG", "GGG", "BBB", "BYYR", "", ""}, {Egg(0, 1, {B, 0, 3})});
  const ObstacleBoard state = ObstacleBoard::FromLevel(config);
  ASSERT_EQ(state.obstacles.size(), 1u);
  EXPECT_EQ(state.obstacles[0].colour, 2);
  EXPECT_EQ(BirdAt(state.board, {3, 2})->tag, state.obstacles[0].waitBird);
  EXPECT_EQ(state.obstacles[0].hiddenColour, 0);
}

TEST(Egg, ItsShortFormNeverFindsItsOwnBird) {
  // The egg's green is the first green of the board, but it already shows
  // the egg when the hammer bird is looked for.
  const ObstacleBoard state = ObstacleBoard::FromLevel(Level({"YGB", "RGGG", ""}, {Egg(0, 1, {G, 1})}));
  EXPECT_EQ(BirdAt(state.board, {1, 0})->tag, state.obstacles[0].waitBird);
  EXPECT_EQ(state.obstacles[0].look, 1);
}

// The clock sits on branch 0's top red; a green and a blue sleep one from
// the top of branches 1 and 2. Reds complete by 0->3.
LevelConfig SleepLevel(std::vector<float> values, std::string_view extra = "") {
  return Level({"YYYR", "BGB", "GBY", "RRR", "", extra}, {Sleep(0, 0, std::move(values))});
}

TEST(Sleep, SleepersWakeWhenTheClockBirdFliesOffWithItsColour) {
  RunRuleCases({
      {"the named birds sleep, the clock bird does not", SleepLevel({1, 1, 1, 2}), {},
       {"YYYR", "BgB", "GbY", "RRR", "", ""}, StateExtral::Life, false},
      {"the clock colour with the clock bird wakes them", SleepLevel({1, 1, 1, 2}), {{0, 3}},
       {"YYY", "BGB", "GBY", "", "", ""}, StateExtral::Success, true},
      {"another colour leaves them asleep", SleepLevel({1, 1, 1, 2}, "YYY"), {{2, 5}},
       {"YYYR", "BgB", "Gb", "RRR", "", ""}, StateExtral::Life, false},
      {"without pairs only the clock rings", SleepLevel({}), {{0, 3}},
       {"YYY", "BGB", "GBY", "", "", ""}, StateExtral::Success, true},
      {"a pair naming the clock bird puts it to sleep too", SleepLevel({0, 0}), {},
       {"YYYr", "BGB", "GBY", "RRR", "", ""}, StateExtral::Life, false},
  });
}

TEST(Sleep, TheClockColourCompletedElsewhereWaitsForTheClockBird) {
  ObstacleBoard state =
      ObstacleBoard::FromLevel(Level({"YYYR", "BGB", "GBY", "RRR", "R", "", "RRR"}, {Sleep(0, 0, {1, 1})}));
  state.Move(4, 3);
  EXPECT_EQ(Describe(state.obstacles[0].state), "success");
  EXPECT_FALSE(state.obstacles[0].opened);
  EXPECT_EQ(Show(state)[1], "BgB");
  state.Move(0, 6);
  EXPECT_TRUE(state.obstacles[0].opened);
  EXPECT_EQ(Show(state)[1], "BGB");
}

// A prison on branch 0 with a green key on branch 1 and a red key on
// branch 2: greens complete by 1->3, reds by 2->4.
LevelConfig PrisonLevel(std::vector<float> values) {
  return Level({"YBYB", "YG", "BR", "GGG", "RRR", "", "G", "GGG"}, {Prison(0, std::move(values))});
}

TEST(Prison, OpensWhenEveryKeyHasFlown) {
  RunRuleCases({
      {"every bird on the branch is held", PrisonLevel({0, 1, 0, 2}), {},
       {"ybyb", "YG", "BR", "GGG", "RRR", "", "G", "GGG"}, StateExtral::Life, false},
      {"one key of two leaves it shut", PrisonLevel({0, 1, 0, 2}), {{1, 3}},
       {"ybyb", "Y", "BR", "", "RRR", "", "G", "GGG"}, StateExtral::Life, false},
      {"the last key opens it", PrisonLevel({0, 1, 0, 2}), {{1, 3}, {2, 4}},
       {"YBYB", "Y", "B", "", "", "", "G", "GGG"}, StateExtral::Success, true},
      // Each key flies once: the second green branch finds no unused green key.
      {"a second branch of a key's colour does not count that key again", PrisonLevel({0, 1, 0, 2}), {{6, 3}, {1, 7}},
       {"ybyb", "Y", "BR", "", "RRR", "", "", ""}, StateExtral::Life, false},
      {"two keys of one colour need two branches of it", PrisonLevel({0, 1, 0, 6}), {{6, 3}, {1, 7}},
       {"YBYB", "Y", "BR", "", "RRR", "", "", ""}, StateExtral::Success, true},
  });
}

TEST(Prison, ReleasesOnlyWhatItHeldAndABirdHeldTwiceStaysHeld) {
  // The bottom prisoner is caged as well (red key on branch 2); the prison's
  // one key is green on branch 1.
  const LevelConfig config =
      Level({"YB", "YG", "BR", "GGG", "RRR", "B"}, {Prison(0, {0, 1}), Cage(0, 1, {R, 0, 2})});
  ASSERT_EQ(ObstacleFault(config), "");
  ObstacleBoard state = ObstacleBoard::FromLevel(config);
  EXPECT_THAT(Show(state), ElementsAreArray({"yb", "YG", "BR", "GGG", "RRR", "B"}));
  EXPECT_EQ(state.birds[static_cast<size_t>(BirdAt(state.board, {0, 1})->tag)].locks, 2);
  // A shut prison still takes a bird of its top's colour, and the newcomer
  // is not held.
  ASSERT_EQ(state.Move(5, 0).check.outcome, MoveOutcome::kAccepted);
  EXPECT_THAT(Show(state), ElementsAreArray({"ybB", "YG", "BR", "GGG", "RRR", ""}));
  state.Move(1, 3);
  EXPECT_THAT(Show(state), ElementsAreArray({"yBB", "Y", "BR", "", "RRR", ""}));
  state.Move(2, 4);
  EXPECT_THAT(Show(state), ElementsAreArray({"YBB", "Y", "B", "", "", ""}));
}

TEST(Remover, OpensEveryObstacleOfItsKindAtOnce) {
  struct Case {
    const char* name;
    LevelConfig level;
    ExtralPlayType kind;
    std::vector<std::string> board;
  };
  const std::vector<Case> cases = {
      {"cage", CageLevel({G, 0, 2}), ExtralPlayType::LockBird, {"YBR", "GGG", "BBBG", "", "RRR", "YYY"}},
      {"egg", EggLevel({G, 0}), ExtralPlayType::EggLock, {"YRB", "GGG", "BBBG", "RRR", "YYY", ""}},
      {"sleep", SleepLevel({1, 1, 1, 2}), ExtralPlayType::SleepBird, {"YYYR", "BGB", "GBY", "RRR", "", ""}},
      {"prison", PrisonLevel({0, 1, 0, 2}), ExtralPlayType::LockStand, {"YBYB", "YG", "BR", "GGG", "RRR", "", "G", "GGG"}},
      {"bomb", BombLevel(1), ExtralPlayType::Boom, {"RRR", "GGGR", "BBB", "YYYB", "G", "", "Y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObstacleBoard state = ObstacleBoard::FromLevel(c.level);
    state.DestroyExtral(ExtralPlayType::None);
    EXPECT_EQ(state.LiveCount(), 1);
    state.DestroyExtral(c.kind);
    EXPECT_EQ(state.LiveCount(), 0);
    EXPECT_TRUE(state.obstacles[0].opened);
    EXPECT_THAT(Show(state), ElementsAreArray(c.board));
    // Nothing counts or opens again afterwards.
    const ObstacleBoard removed = state;
    state.ReturnExtrals();
    state.DestroyExtral(c.kind);
    EXPECT_EQ(state, removed);
  }
  // A removed bomb no longer counts.
  ObstacleBoard bomb = ObstacleBoard::FromLevel(BombLevel(1));
  bomb.DestroyExtral(ExtralPlayType::Boom);
  EXPECT_FALSE(bomb.Move(4, 5).lost);
}

TEST(ObstacleSetUp, RunsInFileOrderOnTheBoardTheRecordsBeforeLeft) {
  // The egg hides branch 0's green before the cage looks for a green key:
  // the key is then branch 1's green. In the other order the cage takes
  // the green that the egg then hides.
  const std::vector<std::string_view> birds = {"YGB", "RGY", "GGY", ""};
  const ObstacleBoard eggFirst = ObstacleBoard::FromLevel(Level(birds, {Egg(0, 1, {2, 0}), Cage(2, 1, {G})}));
  ASSERT_EQ(eggFirst.obstacles.size(), 2u);
  EXPECT_EQ(BirdAt(eggFirst.board, {1, 1})->tag, eggFirst.obstacles[1].waitBird);
  const ObstacleBoard cageFirst = ObstacleBoard::FromLevel(Level(birds, {Cage(2, 1, {G}), Egg(0, 1, {2, 0})}));
  ASSERT_EQ(cageFirst.obstacles.size(), 2u);
  EXPECT_EQ(cageFirst.obstacles[0].waitBird, cageFirst.obstacles[1].bird);
  EXPECT_EQ(cageFirst.birds[static_cast<size_t>(cageFirst.obstacles[0].waitBird)].colour, kEggColour);
}

TEST(ObstacleSetUp, NamesTheFirstFaultyRecordAndLeavesItOut) {
  const std::vector<std::string_view> birds = {"YGB", "RGGY", "GBR", ""};
  ExtralPlayData wrongPlace = Bomb(0, 0, 5);
  wrongPlace.positionData.posType = ExtralPlayPosition::InStand;
  ExtralPlayData none = Bomb(0, 0, 5);
  none.type = ExtralPlayType::None;
  ExtralPlayData unknown = Bomb(0, 0, 5);
  unknown.type = static_cast<ExtralPlayType>(9);
  ExtralPlayData prisonOnBird = Prison(0, {0, 1});
  prisonOnBird.positionData.posType = ExtralPlayPosition::InBird;
  struct Case {
    const char* name;
    LevelConfig level;
    const char* fault;
  };
  const std::vector<Case> cases = {
      {"a kind without a template", Level(birds, {none}), "kind 0 has no template"},
      {"a kind beyond the last", Level(birds, {unknown}), "kind 9 has no template"},
      {"a bomb on a branch", Level(birds, {wrongPlace}), "placed as 1"},
      {"a prison on a bird", Level(birds, {prisonOnBird}), "placed as 0"},
      {"a bird off its branch", Level(birds, {Bomb(0, 3, 5)}), "no bird 3 from the top of branch 0"},
      {"a branch off the board", Level(birds, {Bomb(7, 0, 5)}), "branch 7"},
      {"a bomb without a count", Level(birds, {OnBird(ExtralPlayType::Boom, 0, 0, {})}), "no count of moves"},
      {"a cage with two values", Level(birds, {Cage(0, 1, {G, 0})}), "a key branch without its bird"},
      {"a cage key bird off the board", Level(birds, {Cage(0, 1, {G, 0, 9})}), "no key bird"},
      {"a cage key colour nowhere", Level(birds, {Cage(0, 1, {4})}), "no bird of the key colour 4"},
      {"an egg with one value", Level(birds, {Egg(0, 1, {B})}), "no hammer colour and look"},
      {"an egg look beyond the pictures", Level(birds, {Egg(0, 1, {B, 3})}), "no hammer look 3"},
      {"an egg hammer position off its branch", Level(birds, {Egg(0, 1, {4, 0, 1})}), "no hammer bird"},
      {"an egg on an egg", Level(birds, {Egg(0, 1, {B, 0}), Egg(0, 1, {R, 0})}), "already hidden"},
      {"a sleep record with an odd value", Level(birds, {Sleep(0, 0, {1, 1, 0})}), "an odd number of values"},
      {"a sleeper off the board", Level(birds, {Sleep(0, 0, {5, 1})}), "no bird 5 from the top of branch 1"},
      {"a sleeper named twice", Level(birds, {Sleep(0, 0, {1, 1, 1, 1})}), "named twice"},
      {"a prison without a key", Level(birds, {Prison(0, {})}), "no key"},
      {"a prison on branches without a prison view", Level(birds, {Prison(0, {0, 1})}, TypeStand::Slot_7),
       "no prison view"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(ObstacleFault(c.level), HasSubstr(c.fault));
    const ObstacleBoard state = ObstacleBoard::FromLevel(c.level);
    EXPECT_LT(state.obstacles.size(), c.level.extralsConfig.size());
  }
  // The records after a faulty one are still set up, keeping their ids.
  const LevelConfig mixed = Level(birds, {Bomb(0, 3, 5), Bomb(1, 0, 5)});
  EXPECT_THAT(ObstacleFault(mixed), HasSubstr("obstacle 0 (Boom)"));
  const ObstacleBoard state = ObstacleBoard::FromLevel(mixed);
  ASSERT_EQ(state.obstacles.size(), 1u);
  EXPECT_EQ(state.obstacles[0].id, 1);
  EXPECT_EQ(state.Shown(), Board::FromLevel(mixed));
}

TEST(FindFirstBirdOfColour, SearchesBranchesInOrderEachFromTheTop) {
  const Board board = Board::FromLevel(Level({"YB", "GRG", "RG", ""}, {}));
  EXPECT_EQ(FindFirstBirdOfColour(board, 1), (BirdPlace{1, 0}));
  EXPECT_EQ(FindFirstBirdOfColour(board, 0), (BirdPlace{1, 1}));
  EXPECT_EQ(FindFirstBirdOfColour(board, 3), (BirdPlace{0, 1}));
  EXPECT_FALSE(FindFirstBirdOfColour(board, 4).has_value());
  EXPECT_FALSE(CheckedPlace(board, 3, 0).has_value());
  EXPECT_FALSE(CheckedPlace(board, -1, 0).has_value());
  EXPECT_EQ(CheckedPlace(board, 1, 2), (BirdPlace{1, 2}));
}

}  // namespace
}  // namespace puzzle
