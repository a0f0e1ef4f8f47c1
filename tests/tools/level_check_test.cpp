/*
 * Feeds level texts to CheckLevelText and reads the report: an empty failure with a count of moves
 * means the level passed, otherwise the failure says what is wrong. Good levels come straight from
 * the generator, while bad ones are written by hand so that each goes wrong in one known way.
 * LevelSelection, which picks the levels to check, is tested on its own at the end.
 */
#include "level_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "level_generator.h"

namespace leveltools {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(CheckLevelText, PassesAGeneratedLevelAndNamesWhatIsWrongWithOthers) {
  const std::string good = LevelFileText(GenerateLevel(kDefaultSeed, LevelFolder::kLevels, 12).config);
  const LevelReport passed = CheckLevelText(12, good);
  EXPECT_EQ(passed.failure, "");
  EXPECT_GT(passed.moves, 0u);

  struct Case {
    const char* name;
    std::optional<std::string> text;
    const char* failure;
  };
  // Both branches have all 4 slots filled and no colour gathered, so there is nowhere to move a
  // bird.
  const char* packed = R"({"standConfig":[{"idBirds":[0,1,0,1],"standData":{"type":0,"numSlot":4},"side":0},)"
                       R"({"idBirds":[1,0,1,0],"standData":{"type":0,"numSlot":4},"side":1}],"extralsConfig":[]})";
  // The same two full branches with an empty third one, so room is not the problem here. The
  // obstacle record has a type but no values, and that is what the expected message names.
  const char* bomb = R"({"standConfig":[{"idBirds":[0,1,0,1],"standData":{"type":0,"numSlot":4},"side":0},)"
                     R"({"idBirds":[1,0,1,0],"standData":{"type":0,"numSlot":4},"side":1},)"
                     R"({"idBirds":[],"standData":{"type":0,"numSlot":4},"side":0}],"extralsConfig":[{"type":1}]})";
  // The reds complete by 1 -> 0 once branch 0's green is moved: one
  // counted move, which a count of 2 allows and a count of 1 does not.
  const auto bombWithCount = [](const char* count) {
    return std::string(R"({"standConfig":[{"idBirds":[0,0,0,1],"standData":{"type":0,"numSlot":4},"side":0},)"
                       R"({"idBirds":[1,1,1,0],"standData":{"type":0,"numSlot":4},"side":1},)"
                       R"({"idBirds":[],"standData":{"type":0,"numSlot":4},"side":0}],)"
                       R"("extralsConfig":[{"type":1,"positionData":{"posType":0,"indexStand":1,"indexBird":0},)"
                       R"("extralValues":[)") +
           count + "]}]}";
  };
  // The same board returns in the table below with a count of 1. Passing here shows that only the
  // count makes that case fail.
  EXPECT_EQ(CheckLevelText(5, bombWithCount("2")).failure, "");
  // The record in "a broken rule" leaves out the sides and the obstacle list, yet the failure
  // expected is about its single bird: the text must get through parsing to reach the rules.
  const std::vector<Case> cases = {
      {"missing", std::nullopt, "missing"},
      {"not JSON", std::string("{\"standConfig\":"), "not a level record"},
      {"a broken rule", std::string(R"({"standConfig":[{"idBirds":[0],"standData":{"type":0,"numSlot":4}}]})"),
       "colour 0 has 1 birds"},
      {"no free slot", std::string(packed), "cannot be won"},
      {"an obstacle the game cannot set up", std::string(bomb), "obstacle 0 (Boom): no count of moves"},
      {"a bomb whose count runs out first", bombWithCount("1"), "cannot be won"},
  };
  for (const Case& c : cases) {
    const LevelReport report = CheckLevelText(5, c.text);
    EXPECT_EQ(report.level, 5);
    // Each expected text is non-empty. An empty one would be found in every failure, even that of
    // a level that passed.
    EXPECT_THAT(report.failure, HasSubstr(c.failure)) << c.name;
  }
}

// Each introduction level is generated, written as text and checked from that text, so the check
// has to accept the obstacle records in the form the generator writes them.
TEST(CheckLevelText, PassesTheObstacleIntroductionLevelsOfBothFolders) {
  for (LevelFolder folder : {LevelFolder::kLevels, LevelFolder::kLevelsTest}) {
    for (const ObstacleIntroduction& intro : ObstacleIntroductions(folder)) {
      const std::string text = LevelFileText(GenerateLevel(kDefaultSeed, folder, intro.level).config);
      const LevelReport report = CheckLevelText(intro.level, text);
      EXPECT_EQ(report.failure, "") << FolderName(folder) << " " << intro.level;
      EXPECT_GT(report.moves, 0u);
    }
  }
}

// The four numbers are the first level, the last, the step and the size of the head. {1, 200, 50,
// 3} keeps 1 to 3 and then the multiples of 50. Steps are multiples of the number itself, not
// counted from the first level: 48 to 151 gives 50, 100 and 150, not 48, 98 and 148. A last level
// below the first selects nothing.
TEST(LevelSelection, KeepsTheHeadAndEveryNth) {
  EXPECT_THAT((LevelSelection{1, 10, 1, 0}.Levels()), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10));
  EXPECT_THAT((LevelSelection{1, 200, 50, 3}.Levels()), ElementsAre(1, 2, 3, 50, 100, 150, 200));
  EXPECT_THAT((LevelSelection{48, 151, 50, 0}.Levels()), ElementsAre(50, 100, 150));
  EXPECT_TRUE((LevelSelection{5, 4, 1, 0}.Levels()).empty());
}

}  // namespace
}  // namespace leveltools
