/*
 * Checks the level generator from the outside: levels are generated for a seed, folder and number,
 * then judged by the design rules, by replaying the stored solution on the puzzle's own board and
 * by reading the written file back. The curves behind a level, its shape, obstacle kinds and bomb
 * slack, are tested separately, mostly over all levels from 1 to 4400. Obstacle placement, the
 * hand and the random numbers get small tests of their own with fixed input.
 */
#include "level_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "level_rules.h"
#include "puzzle/model/board_obstacles.h"
#include "puzzle/model/board_solver.h"

namespace leveltools {
namespace {

using puzzle::Board;
using puzzle::ExtralPlayType;
using puzzle::BoardStand;

// Every level up to 40, then a thin spread up to 4400, because generating a level costs far more
// than asking for its shape.
std::vector<int> SampleLevels() {
  std::vector<int> levels;
  for (int n = 1; n <= 40; ++n) levels.push_back(n);
  for (int n : {45, 50, 99, 100, 101, 250, 1000, 1999, 2000, 3333, 4399, 4400}) levels.push_back(n);
  return levels;
}

TEST(GenerateLevel, TheSameSeedAndLevelGiveTheSameFile) {
  for (int level : SampleLevels()) {
    for (LevelFolder folder : {LevelFolder::kLevels, LevelFolder::kLevelsTest}) {
      const std::string first = LevelFileText(GenerateLevel(kDefaultSeed, folder, level).config);
      const std::string again = LevelFileText(GenerateLevel(kDefaultSeed, folder, level).config);
      EXPECT_EQ(first, again) << level;
    }
  }
}

// A neighbouring seed has to be enough to change the deal. The number of branches must still
// agree, since the shape depends on the level and not on the seed.
TEST(GenerateLevel, AnotherSeedDealsOtherLevelsOfTheSameShape) {
  int differing = 0;
  for (int level = 3; level <= 40; ++level) {
    const GeneratedLevel a = GenerateLevel(kDefaultSeed, LevelFolder::kLevels, level);
    const GeneratedLevel b = GenerateLevel(kDefaultSeed + 1, LevelFolder::kLevels, level);
    EXPECT_EQ(a.config.standConfig.size(), b.config.standConfig.size()) << level;
    if (!(a.config == b.config)) ++differing;
  }
  // 30 of the 38 levels compared, which leaves room for a few that come out equal under both
  // seeds.
  EXPECT_GE(differing, 30);
}

TEST(GenerateLevel, EveryLevelKeepsTheRulesMatchesItsShapeAndIsWonByItsSolution) {
  for (int level : SampleLevels()) {
    const GeneratedLevel generated = GenerateLevel(kDefaultSeed, LevelFolder::kLevelsTest, level);
    const puzzle::LevelConfig& config = generated.config;
    EXPECT_EQ(CheckDesignRules(config), "") << level;
    // One record for each kind the level is due, so a kind that could not be placed may not be
    // dropped quietly.
    EXPECT_EQ(config.extralsConfig.size(), ObstacleKindsFor(LevelFolder::kLevelsTest, level).size()) << level;
    const LevelShape& shape = generated.shape;
    // There is one branch's worth of birds for each colour, and the empty branches come on top: 5
    // colours with 2 empty branches make 7 branches.
    EXPECT_EQ(static_cast<int>(config.standConfig.size()), shape.colours + shape.emptyStands) << level;
    std::set<int> colours;
    for (const puzzle::StandConfig& stand : config.standConfig) {
      EXPECT_EQ(stand.standData.type, shape.kind) << level;
      colours.insert(stand.idBirds.begin(), stand.idBirds.end());
    }
    // Counts the distinct colours over all branches, so a colour the shape promises but the deal
    // leaves out is noticed.
    EXPECT_EQ(static_cast<int>(colours.size()), shape.colours) << level;
    // An empty text means the solution wins. The board is built with its obstacles, so the moves
    // must also respect those.
    EXPECT_EQ(puzzle::CheckSolution(puzzle::ObstacleBoard::FromLevel(config), generated.solution), "") << level;
    // The file read back is the level that was proven.
    const puzzle::LevelParse parse = puzzle::ParseLevelConfig(LevelFileText(config));
    ASSERT_TRUE(parse.config.has_value()) << level;
    EXPECT_EQ(*parse.config, config) << level;
  }
}

TEST(GenerateLevel, TheFirstTwoLevelsAreTinyAndWonByFollowingTheHand) {
  for (int level : {1, 2}) {
    const GeneratedLevel generated = GenerateLevel(kDefaultSeed, LevelFolder::kLevels, level);
    EXPECT_TRUE(generated.shape.handLed);
    EXPECT_LE(generated.shape.colours, 3);
    EXPECT_LE(generated.config.standConfig.size(), 4u);
    EXPECT_EQ(generated.shape.kind, puzzle::TypeStand::Slot_4);
    const Board board = Board::FromLevel(generated.config);
    // The 5 is the most moves the hand may take.
    EXPECT_TRUE(HandLeadsToWin(board, 5)) << level;
    // The hand starts on branch 0 and fails if that is empty.
    EXPECT_FALSE(board.stands[0].Empty()) << level;
  }
}

TEST(ShapeFor, TheCurveRisesAndStaysOnAPortraitScreen) {
  // Both ends count: 3 to 20 is 18 levels. Comparing averages lets a single level have fewer
  // colours than the one before it while the curve still rises.
  const auto averageColours = [](int from, int to) {
    double sum = 0;
    for (int n = from; n <= to; ++n) sum += ShapeFor(n).colours;
    return sum / (to - from + 1);
  };
  EXPECT_LT(averageColours(3, 20), averageColours(21, 60));
  EXPECT_LT(averageColours(21, 60), averageColours(61, 140));
  EXPECT_LT(averageColours(61, 140), averageColours(300, 4400));
  int largest = 0;
  for (int n = 1; n <= 4400; ++n) {
    const LevelShape shape = ShapeFor(n);
    const int stands = shape.colours + shape.emptyStands;
    // The branches stand in two columns, so this is all the screen has room for.
    EXPECT_LE(stands, 2 * kMaxStandsPerColumn) << n;
    EXPECT_GE(shape.colours, 2) << n;
    EXPECT_LE(shape.colours, puzzle::kBirdColourCount) << n;
    EXPECT_GE(shape.emptyStands, 1) << n;
    // The validator's colour rule knows branch lengths 4 to 6 only.
    EXPECT_LE(puzzle::SlotCountOf(shape.kind), 6) << n;
    if (n < 16) {
      EXPECT_EQ(shape.kind, puzzle::TypeStand::Slot_4) << n;
    }
    if (n < 41) {
      // One empty branch on levels 1 and 2, two on levels 3 to 40. Beyond that only the minimum of
      // one, checked above, applies.
      EXPECT_EQ(shape.emptyStands, n <= 2 ? 1 : 2) << n;
    }
    largest = std::max(largest, shape.colours);
  }
  // The bound in the loop would also hold for a curve that stopped early, so this asks that some
  // level really uses every colour.
  EXPECT_EQ(largest, puzzle::kBirdColourCount);
}

TEST(ObstacleKindsFor, IntroducesEachKindOnItsLevelAndMixesOnlyKnownKinds) {
  for (LevelFolder folder : {LevelFolder::kLevels, LevelFolder::kLevelsTest}) {
    SCOPED_TRACE(std::string(FolderName(folder)));
    const auto intros = ObstacleIntroductions(folder);
    for (const ObstacleIntroduction& intro : intros) {
      // An introduction level carries its own kind and no other.
      EXPECT_EQ(ObstacleKindsFor(folder, intro.level), std::vector<ExtralPlayType>{intro.type}) << intro.level;
    }
    for (int level = 1; level <= 4400; ++level) {
      const std::vector<ExtralPlayType> kinds = ObstacleKindsFor(folder, level);
      const bool introduction =
          std::any_of(intros.begin(), intros.end(), [&](const ObstacleIntroduction& i) { return i.level == level; });
      // Introductions are exempt from the rules below. The test folder's bomb on level 11, for
      // instance, is both before level 21 and on an easy level, as 11 % 5 is 1.
      if (introduction) continue;
      // Nothing before level 21 or ten levels after the first introduction,
      // and nothing on the easy level after a hard one.
      if (level < std::max(intros.front().level + 10, 21) || level % 5 == 1) {
        // A first introduction on level 30 keeps the levels before 40 free, and one on level 11
        // those before 21.
        EXPECT_TRUE(kinds.empty()) << level;
      }
      // The set drops repeats, so equal sizes mean that no kind comes twice on one level.
      std::set<ExtralPlayType> distinct(kinds.begin(), kinds.end());
      EXPECT_EQ(distinct.size(), kinds.size()) << level;
      EXPECT_LE(kinds.size(), 3u) << level;
      for (size_t k = 0; k < kinds.size(); ++k) {
        const auto known = std::find_if(intros.begin(), intros.end(), [&](const ObstacleIntroduction& i) { return i.type == kinds[k]; });
        ASSERT_NE(known, intros.end());
        // Strictly below: a kind may join a mix only after the level that introduced it.
        EXPECT_LT(known->level, level) << level;
        // A bomb is always the last record.
        if (kinds[k] == ExtralPlayType::Boom) {
          EXPECT_EQ(k + 1, kinds.size()) << level;
        }
      }
    }
  }
  // The campaign's first levels stay as they were: the test folder has only
  // its bomb on 11 and its cage on 20 below level 21, the other folder
  // nothing below its bomb on 30.
  for (int level = 1; level <= 20; ++level) {
    const size_t expected = level == 11 || level == 20 ? 1 : 0;
    EXPECT_EQ(ObstacleKindsFor(LevelFolder::kLevelsTest, level).size(), expected) << level;
  }
  for (int level = 1; level < 30; ++level) EXPECT_TRUE(ObstacleKindsFor(LevelFolder::kLevels, level).empty()) << level;
}

TEST(ObstacleKindsFor, ObstaclesComeMoreOftenAndInLargerNumbersAsLevelsRise) {
  for (LevelFolder folder : {LevelFolder::kLevels, LevelFolder::kLevelsTest}) {
    // Counts over a closed range both the levels that carry obstacles and the obstacles on them,
    // since either could rise without the other.
    const auto share = [&](int from, int to) {
      int levels = 0;
      int obstacles = 0;
      for (int n = from; n <= to; ++n) {
        const size_t count = ObstacleKindsFor(folder, n).size();
        levels += count > 0;
        obstacles += static_cast<int>(count);
      }
      return std::pair{levels, obstacles};
    };
    // Both ranges hold 500 levels, so the plain counts can be compared without dividing.
    const auto [early, earlyObstacles] = share(121, 620);
    const auto [late, lateObstacles] = share(3901, 4400);
    EXPECT_LT(early, late);
    EXPECT_LT(earlyObstacles, lateObstacles);
    // Never every level: at most about half of them carry obstacles.
    EXPECT_GT(early, 50);
    EXPECT_LT(late, 300);
  }
}

TEST(GenerateLevel, IntroductionLevelsCarryTheirObstacleWhereTheHandStarts) {
  struct Hand {
    ExtralPlayType type;
    int stand;
  };
  // Which branch the hand starts from for each kind. Boom has no row because its case leaves the
  // loop before the lookup. Any other kind without a row stops the test at the assertion.
  const std::vector<Hand> hands = {{ExtralPlayType::LockBird, 1}, {ExtralPlayType::SleepBird, 1}, {ExtralPlayType::EggLock, 0},
                                   {ExtralPlayType::LockStand, 2}};
  for (LevelFolder folder : {LevelFolder::kLevels, LevelFolder::kLevelsTest}) {
    for (const ObstacleIntroduction& intro : ObstacleIntroductions(folder)) {
      SCOPED_TRACE(std::string(FolderName(folder)) + " " + std::to_string(intro.level));
      const GeneratedLevel generated = GenerateLevel(kDefaultSeed, folder, intro.level);
      const puzzle::LevelConfig& config = generated.config;
      // Asserted, not just expected, because the lines below read the first record.
      ASSERT_EQ(config.extralsConfig.size(), 1u);
      EXPECT_EQ(config.extralsConfig[0].type, intro.type);
      EXPECT_EQ(CheckDesignRules(config), "");
      const puzzle::ObstacleBoard board = puzzle::ObstacleBoard::FromLevel(config);
      EXPECT_EQ(puzzle::CheckSolution(board, generated.solution), "");
      if (intro.type == ExtralPlayType::Boom) {
        // A first bomb does not warn from the start (its count is above 5).
        EXPECT_GT(config.extralsConfig[0].extralValues[0], 5.0f);
        continue;
      }
      // The hand's first branch offers a bird to move.
      const auto hand = std::find_if(hands.begin(), hands.end(), [&](const Hand& h) { return h.type == intro.type; });
      ASSERT_NE(hand, hands.end());
      EXPECT_GT(puzzle::TopRun(board.board.stands[static_cast<size_t>(hand->stand)], false), 0);
    }
  }
}

TEST(GenerateLevel, ObstacleLevelsKeepTheValidatorsRulesAndAreWonWithTheirObstacles) {
  std::set<ExtralPlayType> seen;
  for (LevelFolder folder : {LevelFolder::kLevels, LevelFolder::kLevelsTest}) {
    // The step of 211 leaves remainder 1 when divided by 5, so the sample moves through all five
    // places in the cycle of easy and hard levels. A step of 210 from 21 would land only on levels
    // with n % 5 == 1, which carry no obstacles unless they introduce one.
    for (int level = 21; level <= 4400; level += 211) {
      if (ObstacleKindsFor(folder, level).empty()) continue;
      SCOPED_TRACE(std::string(FolderName(folder)) + " " + std::to_string(level));
      const GeneratedLevel generated = GenerateLevel(kDefaultSeed, folder, level);
      EXPECT_EQ(CheckDesignRules(generated.config), "");
      puzzle::ObstacleBoard board = puzzle::ObstacleBoard::FromLevel(generated.config);
      EXPECT_EQ(board.obstacles.size(), generated.config.extralsConfig.size());
      // Has to run before the moves below, which change the board: the solution is only valid from
      // the starting position.
      EXPECT_EQ(puzzle::CheckSolution(board, generated.solution), "");
      for (const puzzle::ExtralPlayData& record : generated.config.extralsConfig) seen.insert(record.type);
      // Every obstacle is opened on the way to the win.
      for (const puzzle::SolverMove& move : generated.solution) {
        board.Move(static_cast<size_t>(move.from), static_cast<size_t>(move.to));
      }
      EXPECT_EQ(board.LiveCount(), 0);
    }
  }
  // All five kinds must turn up in the sample. Otherwise the levels skipped above could leave a
  // kind untested while the test still passed.
  EXPECT_EQ(seen.size(), 5u);
}

TEST(BombSlackFor, LeavesFewerSpareMovesAsLevelsRise) {
  for (LevelFolder folder : {LevelFolder::kLevels, LevelFolder::kLevelsTest}) {
    // Starts from level 1's own value, so the first comparison holds by itself and the real ones
    // begin at level 2.
    int previous = BombSlackFor(folder, 1);
    for (int level = 1; level <= 4400; ++level) {
      const int slack = BombSlackFor(folder, level);
      EXPECT_LE(slack, previous) << level;
      EXPECT_GE(slack, 1) << level;
      previous = slack;
    }
    // The loop would accept a slack that never changes. This asks for a real drop between the
    // first introduction and the last level.
    EXPECT_GT(BombSlackFor(folder, ObstacleIntroductions(folder).front().level), BombSlackFor(folder, 4400));
  }
}

// A draw may find no place for the obstacles and return nothing, which is allowed. What it does
// return must keep the rules, whatever the seed.
TEST(PlaceObstacles, EveryDrawItKeepsFollowsTheValidatorsRules) {
  using enum ExtralPlayType;
  puzzle::LevelConfig plain = GenerateLevel(kDefaultSeed, LevelFolder::kLevels, 250).config;
  // Level 250 may come with obstacles of its own, and they would be mixed up with those placed
  // here.
  plain.extralsConfig.clear();
  const std::vector<std::vector<ExtralPlayType>> mixes = {{Boom}, {LockBird}, {EggLock}, {SleepBird}, {LockStand},
                                                           {LockBird, EggLock, SleepBird, Boom}, {EggLock, LockStand, Boom}};
  for (const std::vector<ExtralPlayType>& kinds : mixes) {
    int placed = 0;
    for (uint64_t seed = 0; seed < 60; ++seed) {
      LevelRng rng(seed);
      const std::optional<puzzle::LevelConfig> config = PlaceObstacles(plain, kinds, LevelFolder::kLevels, 250, rng);
      if (!config) continue;
      ++placed;
      SCOPED_TRACE(std::to_string(kinds.size()) + " kinds, seed " + std::to_string(seed));
      // Only obstacles are added, in the order asked for.
      EXPECT_EQ(config->standConfig, plain.standConfig);
      ASSERT_EQ(config->extralsConfig.size(), kinds.size());
      for (size_t k = 0; k < kinds.size(); ++k) EXPECT_EQ(config->extralsConfig[k].type, kinds[k]);
      EXPECT_EQ(CheckDesignRules(*config), "");
    }
    // More than half of the 60 seeds must succeed. Without this, a placement that always gave up
    // would pass every check above.
    EXPECT_GT(placed, 30) << kinds.size() << " kinds";
  }
}

TEST(HandLeadsToWin, FollowsTheHandAndFailsWhereItFindsNoPartner) {
  // Builds a branch with 4 slots, its last colour being the top. In the first board below, the 1
  // on branch 0 goes to branch 1 and fills it, which uncovers the 0s that then go to branch 2.
  // That takes more than one move, so the same board fails with a limit of 1.
  const auto stand = [](std::vector<int> colours) {
    BoardStand result{4, {}};
    for (int colour : colours) result.birds.push_back({colour, false});
    return result;
  };
  // Branch 0's top matches branch 1, then the reds on 0 find branch 2.
  EXPECT_TRUE(HandLeadsToWin(Board{{stand({0, 0, 0, 1}), stand({1, 1, 1}), stand({0})}}, 5));
  // The same level, but too few moves allowed.
  EXPECT_FALSE(HandLeadsToWin(Board{{stand({0, 0, 0, 1}), stand({1, 1, 1}), stand({0})}}, 1));
  // Branch 0's top colour is on no other top: the hand has nowhere to go.
  EXPECT_FALSE(HandLeadsToWin(Board{{stand({0, 0, 0, 1}), stand({1, 1, 1, 0}), stand({})}}, 5));
  // The hand starts on an empty branch.
  EXPECT_FALSE(HandLeadsToWin(Board{{stand({}), stand({0, 0}), stand({0, 0})}}, 5));
}

TEST(LevelRng, StaysInRangeAndReachesBothEnds) {
  LevelRng rng(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int value = rng.Between(3, 9);
    EXPECT_GE(value, 3);
    EXPECT_LE(value, 9);
    seen.insert(value);
  }
  // Between includes both ends, so 3 to 9 has 7 values. With 2000 draws from a fixed seed, all of
  // them turn up, and the result is the same on each run.
  EXPECT_EQ(seen.size(), 7u);
  EXPECT_EQ(rng.Below(1), 0);
  // A range of zero has no valid value. Callers get 0 here, so they must check for an empty choice
  // before using the result as an index.
  EXPECT_EQ(rng.Below(0), 0);
  LevelRng a(99), b(99);
  // Equal seeds give equal sequences, which is what lets a level be generated again from its seed.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Next(), b.Next());
}

TEST(FolderName, ReadsBackTheNamesItWrites) {
  for (LevelFolder folder : {LevelFolder::kLevels, LevelFolder::kLevelsTest}) {
    EXPECT_EQ(FolderFromName(FolderName(folder)), folder);
  }
  // A text that is neither folder's name gives no value instead of falling back to one of them.
  EXPECT_FALSE(FolderFromName("levels").has_value());
}

}  // namespace
}  // namespace leveltools
