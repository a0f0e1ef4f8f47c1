/*
 * Turns level resources into parsed records or a failure status with one log line, and level
 * numbers into resource names and play choices, checking each result. The fixture collects the log
 * in a vector, so the loading tests can demand silence or exact lines. The last two tests need no
 * engine: they pass plain values to free functions.
 */
#include "puzzle/play/level_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/core/headless_app.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"

namespace puzzle {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class LevelLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetEcho(false);
    // The sink captures this fixture while the log itself is reached through static calls, so
    // TearDown has to clear it before the vector is destroyed.
    engine::Log::SetSink([this](engine::Log::Level, std::string_view line) { lines.emplace_back(line); });
  }
  void TearDown() override {
    engine::Log::SetSink(nullptr);
    engine::Log::SetEcho(true);
  }
  std::vector<std::string> lines;
};

TEST_F(LevelLoaderTest, AShippedLevelLoadsWithoutALogLine) {
  engine::HeadlessOptions options;
  options.resourcesDir = PERCHLINE_RESOURCES_DIR;
  engine::HeadlessApp app(std::move(options));
  for (bool testFolder : {true, false}) {
    const LevelLoad load = LoadLevelConfig(app.engine().resources(), LevelResourceName(testFolder, 1));
    EXPECT_EQ(load.status, LevelLoad::Status::kLoaded);
    ASSERT_TRUE(load.config.has_value());
    EXPECT_FALSE(load.config->standConfig.empty());
  }
  // The sink was set before the app was built, so a line logged during startup would fail this as
  // well.
  EXPECT_TRUE(lines.empty());
}

TEST_F(LevelLoaderTest, MissingAndMalformedFilesGiveNoRecordAndOneLineEach) {
  engine::HeadlessApp app;
  engine::Resources& resources = app.engine().resources();
  // Here a brace closes the inner list, so the text is not JSON at all. The next text is valid
  // JSON with a string where a list belongs, so it fails only when the fields are read.
  resources.SetText("LevelsTest/Level_7", R"({"standConfig": [{"idBirds": [1, 2})");
  resources.SetText("LevelsTest/Level_8", R"({"standConfig": [{"idBirds": "none"}]})");

  const LevelLoad missing = LoadLevelConfig(resources, "LevelsTest/Level_6");
  EXPECT_EQ(missing.status, LevelLoad::Status::kMissing);
  EXPECT_FALSE(missing.config.has_value());
  const LevelLoad broken = LoadLevelConfig(resources, "LevelsTest/Level_7");
  EXPECT_EQ(broken.status, LevelLoad::Status::kMalformed);
  EXPECT_FALSE(broken.config.has_value());
  const LevelLoad wrongType = LoadLevelConfig(resources, "LevelsTest/Level_8");
  EXPECT_EQ(wrongType.status, LevelLoad::Status::kMalformed);

  // Fatal, because the indexing below needs three lines. They stand in the order of the three
  // loads.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_THAT(lines[0], HasSubstr("LevelsTest/Level_6"));
  EXPECT_THAT(lines[1], HasSubstr("LevelsTest/Level_7"));
  EXPECT_THAT(lines[1], HasSubstr("parse error"));
  EXPECT_THAT(lines[2], HasSubstr("LevelsTest/Level_8: standConfig[0].idBirds: expected a list"));
}

TEST(LevelResourceName, NamesTheFolderAndThePlainNumber) {
  EXPECT_EQ(LevelResourceName(true, 12), "LevelsTest/Level_12");
  EXPECT_EQ(LevelResourceName(false, 4400), "Levels/Level_4400");
}

TEST(ChooseLevelNumber, PlaysTheProfileLevelUpToTheLastAndAFixedDrawAfter) {
  std::vector<std::pair<int, int>> draws;
  const auto draw = [&](int min, int max) {
    draws.emplace_back(min, max);
    // No case passes 3141 in, so that number in a result can only have come from the draw.
    return 3141;
  };
  struct Case {
    const char* name;
    int currentLevel, currentLevelPlay, rememberedLevel, rememberedPlay;
    int number;
    bool drawn;
  };
  // A remembered draw counts only for the level it was made for: 4401 remembered with 2500 gives
  // 2500 again at 4401, but at 4402 the remembered level differs and a new number is drawn.
  const std::vector<Case> cases = {
      {"first level", 1, 1, -1, -1, 1, false},
      {"replaying an earlier level", 30, 12, -1, -1, 12, false},
      {"the last level", 4400, 4400, -1, -1, 4400, false},
      {"past the last, first time", 4401, 4401, -1, -1, 3141, true},
      {"past the last, reopened", 4401, 4401, 4401, 2500, 2500, false},
      {"the next one draws anew", 4402, 4402, 4401, 2500, 3141, true},
  };
  for (const Case& c : cases) {
    draws.clear();
    const LevelNumberChoice choice =
        ChooseLevelNumber(c.currentLevel, c.currentLevelPlay, c.rememberedLevel, c.rememberedPlay, draw);
    EXPECT_EQ(choice.number, c.number) << c.name;
    EXPECT_EQ(choice.drawn, c.drawn) << c.name;
    if (c.drawn) {
      EXPECT_THAT(draws, ElementsAre(std::pair{2000, 4400})) << c.name;
    } else {
      EXPECT_TRUE(draws.empty()) << c.name;
    }
  }
}

}  // namespace
}  // namespace puzzle
