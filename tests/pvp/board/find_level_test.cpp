/*
 * Checks how a rank's folder of level files becomes the list of duel waves, and that the shipped
 * folders hold levels fit to play. The apps all start on the shipped resources, and one test lays
 * small levels of its own over them with SetText. FindMoreLevel takes a rank and a quantity and
 * leaves its result in lsLevelLimit and lsName, so the tests read those members after the call.
 * ListFolder supplies the expected order, which keeps the tests valid when shipped levels are
 * added or renumbered.
 */
#include "pvp/board/find_level.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/scene/resources.h"
#include "puzzle/model/board_obstacles.h"
#include "puzzle/model/board_solver.h"

namespace pvp {
namespace {

engine::HeadlessOptions Shipped() {
  engine::HeadlessOptions o;
  o.resourcesDir = PERCHLINE_RESOURCES_DIR;
  return o;
}

// Listed by hand: a rank added to the enum goes unchecked until it is added here too.
constexpr RankType kAllTypes[] = {RankType::Egg,  RankType::Iron,     RankType::Bronze, RankType::Silver,
                                  RankType::Gold, RankType::Sapphire, RankType::Ruby,   RankType::Diamon};

// One full branch on side 0 and one empty branch on side 1, so SmallLevel(2) holds the birds
// [2,2,2,2] and [].
std::string SmallLevel(int colour) {
  const std::string c = std::to_string(colour);
  return R"({"standConfig":[{"idBirds":[)" + c + "," + c + "," + c + "," + c +
         R"(],"standData":{"type":0,"numSlot":4},"side":0},{"idBirds":[],"standData":{"type":0,"numSlot":4},"side":1}],"extralsConfig":[]})";
}

TEST(FindLevelShipped, EveryDuelFolderHoldsTenOrMoreSolvablePlainLevels) {
  engine::HeadlessApp app{Shipped()};
  engine::Resources& resources = app.engine().resources();
  for (RankType type : kAllTypes) {
    const std::vector<std::string> names = resources.ListFolder(FindLevel::FolderOf(type));
    EXPECT_GE(names.size(), 10u) << FindLevel::FolderOf(type);
    for (const std::string& name : names) {
      const std::string* text = resources.LoadText(name);
      ASSERT_NE(text, nullptr) << name;
      puzzle::LevelParse parsed = puzzle::ParseLevelConfig(*text);
      ASSERT_TRUE(parsed.config) << name << ": " << parsed.error;
      for (const puzzle::StandConfig& stand : parsed.config->standConfig) {
        // Compared by enum value, so a branch kind numbered above Slot_6 fails.
        EXPECT_LE(static_cast<int>(stand.standData.type), static_cast<int>(puzzle::TypeStand::Slot_6)) << name;
      }
      const puzzle::ObstacleBoard board = puzzle::ObstacleBoard::FromLevel(*parsed.config);
      // Only kSolved passes, so a level the solver cannot settle within this limit fails like an
      // unsolvable one.
      const puzzle::SolveResult solved = puzzle::SolveBoard(board, puzzle::SolverLimits{2'000'000});
      ASSERT_EQ(solved.status, puzzle::SolveStatus::kSolved) << name;
      EXPECT_EQ(puzzle::CheckSolution(board, solved.moves), "") << name;
    }
    const std::optional<DataScoreLevelJson> fake = FindLevel::Of(app.engine()).lsFakeDataScore(type);
    ASSERT_TRUE(fake) << FindLevel::FakeDataScoreName(type);
    // The fake scores need one entry per level file: a folder of 12 levels needs 12 entries.
    EXPECT_EQ(fake->data.size(), names.size()) << FindLevel::FakeDataScoreName(type);
  }
}

TEST(FindLevelShipped, ExtraWavesAreTheFirstTenOfTheOwnRankFolder) {
  engine::HeadlessApp app{Shipped()};
  FindLevel& find = FindLevel::Of(app.engine());
  find.FindMoreLevel(RankType::Gold, 10);
  ASSERT_EQ(find.lsLevelLimit.size(), 10u);
  const std::vector<std::string> names = app.engine().resources().ListFolder("LevelPvPs/Gold");
  for (size_t i = 0; i < 10; ++i) {
    // Rebuilding the path checks number and order together: a wave numbered 7 at index i needs
    // names[i] to end in Level_7.
    EXPECT_EQ("LevelPvPs/Gold/Level_" + std::to_string(find.lsLevelLimit[i].level), names[i]);
    EXPECT_FALSE(find.lsLevelLimit[i].levelConfig.standConfig.empty());
    EXPECT_EQ(find.lsName[i], std::to_string(find.lsLevelLimit[i].level));
  }
}

TEST(FindLevel, WavesAreNumberedByFileNameInLoadOrderAndBadAssetsAreLeftOut) {
  engine::HeadlessApp app{Shipped()};
  engine::Resources& resources = app.engine().resources();
  // Only test assets in this folder: the shipped folder's files would mix in.
  resources.SetText("LevelPvPs/Ruby/Level_7", SmallLevel(1));
  resources.SetText("LevelPvPs/Ruby/Level_30", SmallLevel(2));
  // Two assets to leave out: this one has a good level under a name that is not a plain number,
  // the next a good name over text that does not parse.
  resources.SetText("LevelPvPs/Ruby/Level_12x", SmallLevel(3));
  resources.SetText("LevelPvPs/Ruby/Level_9", "not a level");
  FindLevel find(resources);
  // The quantity must exceed the folder's file count, or the list would be cut short of the
  // expected one.
  find.FindMoreLevel(RankType::Ruby, 1000);
  std::vector<int> numbers;
  for (const LevelConfigWithID& wave : find.lsLevelLimit) numbers.push_back(wave.level);
  // In load order (numbers by value), named by the file, never by position.
  std::vector<int> shippedAndTest;
  for (const std::string& name : resources.ListFolder("LevelPvPs/Ruby")) {
    // The skip has to come before stoi, which would read "12x" as 12 and expect a wave that is not
    // loaded.
    if (name == "LevelPvPs/Ruby/Level_12x" || name == "LevelPvPs/Ruby/Level_9") continue;
    shippedAndTest.push_back(std::stoi(name.substr(std::string("LevelPvPs/Ruby/Level_").size())));
  }
  EXPECT_EQ(numbers, shippedAndTest);
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), 7), numbers.end());
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), 30), numbers.end());
  EXPECT_EQ(std::find(numbers.begin(), numbers.end(), 9), numbers.end());
}

TEST(FindLevel, AQuantityTakesOnlyTheFirstLevels) {
  engine::HeadlessApp app{Shipped()};
  FindLevel find(app.engine().resources());
  find.FindMoreLevel(RankType::Egg, 3);
  EXPECT_EQ(find.lsLevelLimit.size(), 3u);
  // A new call replaces the earlier three waves, and a quantity of 0 means none, not all.
  find.FindMoreLevel(RankType::Egg, 0);
  EXPECT_TRUE(find.lsLevelLimit.empty());
}

}  // namespace
}  // namespace pvp
