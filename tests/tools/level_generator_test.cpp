#include "level_generator.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "level_rules.h"
#include "puzzle/board_solver.h"

namespace leveltools {
namespace {

using puzzle::Board;
using puzzle::BoardStand;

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

TEST(GenerateLevel, AnotherSeedDealsOtherLevelsOfTheSameShape) {
  int differing = 0;
  for (int level = 3; level <= 40; ++level) {
    const GeneratedLevel a = GenerateLevel(kDefaultSeed, LevelFolder::kLevels, level);
    const GeneratedLevel b = GenerateLevel(kDefaultSeed + 1, LevelFolder::kLevels, level);
    EXPECT_EQ(a.config.standConfig.size(), b.config.standConfig.size()) << level;
    if (!(a.config == b.config)) ++differing;
  }
  EXPECT_GE(differing, 30);
}

TEST(GenerateLevel, EveryLevelKeepsTheRulesMatchesItsShapeAndIsWonByItsSolution) {
  for (int level : SampleLevels()) {
    const GeneratedLevel generated = GenerateLevel(kDefaultSeed, LevelFolder::kLevelsTest, level);
    const puzzle::LevelConfig& config = generated.config;
    EXPECT_EQ(CheckDesignRules(config), "") << level;
    EXPECT_TRUE(config.extralsConfig.empty()) << level;
    const LevelShape& shape = generated.shape;
    EXPECT_EQ(static_cast<int>(config.standConfig.size()), shape.colours + shape.emptyStands) << level;
    std::set<int> colours;
    for (const puzzle::StandConfig& stand : config.standConfig) {
      EXPECT_EQ(stand.standData.type, shape.kind) << level;
      colours.insert(stand.idBirds.begin(), stand.idBirds.end());
    }
    EXPECT_EQ(static_cast<int>(colours.size()), shape.colours) << level;
    EXPECT_EQ(puzzle::CheckSolution(Board::FromLevel(config), generated.solution), "") << level;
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
    EXPECT_TRUE(HandLeadsToWin(board, 5)) << level;
    EXPECT_FALSE(board.stands[0].Empty()) << level;
  }
}

TEST(ShapeFor, TheCurveRisesAndStaysOnAPortraitScreen) {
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
      EXPECT_EQ(shape.emptyStands, n <= 2 ? 1 : 2) << n;
    }
    largest = std::max(largest, shape.colours);
  }
  EXPECT_EQ(largest, puzzle::kBirdColourCount);
}

TEST(HandLeadsToWin, FollowsTheHandAndFailsWhereItFindsNoPartner) {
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
  EXPECT_EQ(seen.size(), 7u);
  EXPECT_EQ(rng.Below(1), 0);
  EXPECT_EQ(rng.Below(0), 0);
  LevelRng a(99), b(99);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Next(), b.Next());
}

TEST(FolderName, ReadsBackTheNamesItWrites) {
  for (LevelFolder folder : {LevelFolder::kLevels, LevelFolder::kLevelsTest}) {
    EXPECT_EQ(FolderFromName(FolderName(folder)), folder);
  }
  EXPECT_FALSE(FolderFromName("levels").has_value());
}

}  // namespace
}  // namespace leveltools
