// The level validator's play-throughs on small levels that break each rule,
// built by the real gameplay scene in the validator's own engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/app_setup.h"
#include "devtools/levels/level_validator_run.h"
#include "devtools/levels/test_json_level.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/input/input.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/engine/scene/resources.h"
#include "puzzle/model/level_config.h"
#include "puzzle/obstacles/extral_play_controller.h"
#include "puzzle/play/bird_base.h"
#include "puzzle/play/level.h"
#include "puzzle/play/standing_base.h"
#include "shell/profile/use_profile.h"
#include "support/log_capture.h"

namespace devtools {
namespace {

using puzzle::ExtralPlayData;
using puzzle::ExtralPlayPosition;
using puzzle::ExtralPlayType;
using puzzle::LevelConfig;

// Branches bottom bird first, all of four slots.
LevelConfig Level(const std::vector<std::vector<int>>& stands, std::vector<ExtralPlayData> obstacles = {}) {
  LevelConfig level;
  for (size_t i = 0; i < stands.size(); ++i) {
    puzzle::StandConfig stand;
    stand.idBirds = stands[i];
    stand.standData.numSlot = 4;
    stand.side = static_cast<int>(i % 2);
    level.standConfig.push_back(stand);
  }
  level.extralsConfig = std::move(obstacles);
  return level;
}

ExtralPlayData Obstacle(ExtralPlayType type, int stand, int fromTop, std::vector<float> values) {
  ExtralPlayData data;
  data.type = type;
  data.positionData.posType = type == ExtralPlayType::LockStand ? ExtralPlayPosition::InStand : ExtralPlayPosition::InBird;
  data.positionData.indexStand = stand;
  data.positionData.indexBird = fromTop;
  data.extralValues = std::move(values);
  return data;
}

ValidatorRun RunOver(std::map<int, LevelConfig> levels, std::vector<PlayThroughRange> ranges) {
  ValidatorRun run;
  run.resourcesDir = PERCHLINE_RESOURCES_DIR;
  run.registerGame = &app::RegisterAll;
  run.ranges = std::move(ranges);
  run.stepTimeout = 5;
  run.prepare = [levels = std::move(levels)](engine::Engine& e) {
    for (const auto& [n, level] : levels) e.resources().SetText("LevelsTest/Level_" + std::to_string(n), WriteLevelConfig(level));
  };
  return run;
}

std::map<std::string, int> Lines(const ValidatorReport& report) {
  std::map<std::string, int> lines;
  for (const LevelFinding& finding : report.findings) ++lines[finding.line];
  return lines;
}

// A level with no obstacles and no locked bird.
const LevelConfig kPlain = Level({{0, 1, 0, 1}, {1, 0, 1, 0}, {}});

TEST(TestJsonLevelTest, EachPlacementRuleReportsItsLine) {
  struct Case {
    const char* name;
    LevelConfig level;
    std::map<std::string, int> lines;
  };
  const std::vector<Case> cases = {
      {"plain level", kPlain, {}},
      // The egg hides a bird of the hammer colour 2; the hammer bird is on another branch.
      {"egg hides the hammer colour",
       Level({{0, 2, 1, 1}, {2, 3, 3, 3}, {0, 1, 3, 0}, {}}, {Obstacle(ExtralPlayType::EggLock, 0, 2, {2})}),
       {{"******L Egg 7 chim trong Egg cùng loại vs chim cầm búa", 1},
        {"---------L Egg 7 loài chim cầm búa nằm cùng cành vs trứng", 1}}},
      // The egg covers the bottom bird and the hammer bird (colour 0) sits on its branch.
      {"egg beside its hammer",
       Level({{3, 2, 0}, {0, 1, 1, 2}, {3, 0, 2, 1}, {}}, {Obstacle(ExtralPlayType::EggLock, 0, 2, {0})}),
       {{"-------L Egg 7 chim cầm búa nằm cùng cành vs trứng", 1},
        {"---------L Egg 7 loài chim cầm búa nằm cùng cành vs trứng", 1},
        {"L Egg 7 chim giống nhau", 1}}},
      // The key colour is the caged bird's own, above two more of its colour.
      {"cage of the key colour",
       Level({{1, 1, 1}, {0, 0, 0, 1}, {}}, {Obstacle(ExtralPlayType::LockBird, 0, 0, {1})}),
       {{"********L Cage 7 id chim bị nhốt = id chim cầm chìa khoá", 1},
        {"*******L Cage 7 loài chim cầm chìa khoá nằm cùng cành", 3},
        {"L Cage 7 chim giống nhau", 1}}},
      // One key, of a colour the prison holds.
      {"prison with one key",
       Level({{0, 0, 2, 1}, {2, 2, 0, 0}, {1, 3}, {3, 3, 1, 2}}, {Obstacle(ExtralPlayType::LockStand, 2, 0, {0, 0})}),
       {{"******* L Lock Stand 7 chỉ có 1 loài chim cầm chìa khoá", 1},
        {"******* L Lock Stand 7 loài chim cầm chìa khoá nằm trong lồng", 1}}},
      // The yellow clock bird sleeps its own branch's bottom bird.
      {"clock beside its sleeper",
       Level({{2, 4}, {0, 1, 0, 1}, {4, 2, 1, 0}, {}}, {Obstacle(ExtralPlayType::SleepBird, 0, 0, {1, 0})}),
       {{"L Sleep 7 chim cầm đồng hồ nằm cùng cành vs chim ngủ", 1},
        {"L Sleep 7 chim giống nhau", 2},
        {"L Sleep 7 chim cầm đồng hồ là chim vàng id 4", 1}}},
      // A sleeper sits above a bird of the clock colour 0.
      {"sleeper over the clock colour",
       Level({{1, 0}, {0, 2, 3}, {1, 2, 3, 0}, {}}, {Obstacle(ExtralPlayType::SleepBird, 0, 0, {0, 1})}),
       {{"********** L Sleep 7 loài chim cầm chìa bị chặn bởi chim ngủ", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::LogCapture log;
    const ValidatorReport report = RunPlayThroughs(RunOver({{7, c.level}}, {{PlayThrough::kPlacement, 7, 7}}));
    EXPECT_EQ(report.error, "");
    EXPECT_EQ(report.levelsBuilt, 1);
    EXPECT_EQ(Lines(report), c.lines);
    // Every finding is also a line of the log.
    for (const auto& [line, count] : c.lines) EXPECT_EQ(log.Count(line), count) << line;
  }
}

TEST(TestJsonLevelTest, ARangeRunsEachLevelAndAnEmptyRangeNone) {
  const LevelConfig cage = Level({{1, 1, 1}, {0, 0, 0, 1}, {}}, {Obstacle(ExtralPlayType::LockBird, 0, 0, {1})});
  const ValidatorReport both = RunPlayThroughs(
      RunOver({{3, kPlain}, {4, cage}, {5, kPlain}}, {{PlayThrough::kPlacement, 3, 5}, {PlayThrough::kPlacement, 9, 8}}));
  EXPECT_EQ(both.error, "");
  EXPECT_EQ(both.levelsBuilt, 3);
  ASSERT_FALSE(both.findings.empty());
  EXPECT_TRUE(std::all_of(both.findings.begin(), both.findings.end(), [](const LevelFinding& f) { return f.level == 4; }));

  const ValidatorReport none = RunPlayThroughs(RunOver({{3, cage}}, {{PlayThrough::kPlacement, 4, 3}}));
  EXPECT_EQ(none.levelsBuilt, 0);
  EXPECT_TRUE(none.findings.empty());
}

TEST(TestJsonLevelTest, AFolderTheGameDoesNotReadIsBuiltLevelByLevel) {
  // Level 1's egg waits for a hammer colour no bird has; level 2 is the
  // folder's own cage level, not the shipped level 2; level 3 has no file.
  const LevelConfig lost = Level({{0, 2, 1, 1}, {2, 3, 3, 3}, {0, 1, 3, 0}, {}}, {Obstacle(ExtralPlayType::EggLock, 0, 2, {5})});
  const LevelConfig cage = Level({{1, 1, 1}, {0, 0, 0, 1}, {}}, {Obstacle(ExtralPlayType::LockBird, 0, 0, {1})});
  ValidatorRun run = RunOver({}, {{PlayThrough::kPlacement, 1, 2}, {PlayThrough::kLock, 3, 3}});
  run.levelFolder = "LevelsDraft";
  run.prepare = [&](engine::Engine& e) {
    e.resources().SetText("LevelsDraft/Level_1", WriteLevelConfig(lost));
    e.resources().SetText("LevelsDraft/Level_2", WriteLevelConfig(cage));
  };
  const ValidatorReport report = RunPlayThroughs(run);
  EXPECT_EQ(report.error, "");
  EXPECT_EQ(Lines(report), (std::map<std::string, int>{{"Level 1: waited 5 s for an egg's hammer bird", 1},
                                                       {"********L Cage 2 id chim bị nhốt = id chim cầm chìa khoá", 1},
                                                       {"*******L Cage 2 loài chim cầm chìa khoá nằm cùng cành", 3},
                                                       {"L Cage 2 chim giống nhau", 1},
                                                       {"Level 3: LevelsDraft/Level_3 is missing", 1}}));
  EXPECT_EQ(report.levelsBuilt, 2);
}

// The lock play-through in its engine, driven by its key: after the
// obstacles are removed, a lock that stays is reported; a level without any
// obstacle and without a locked bird reports nothing.
TEST(TestJsonLevelTest, TheLockRunReportsALockThatOutlivesTheObstacles) {
  engine::HeadlessOptions options;
  options.resourcesDir = PERCHLINE_RESOURCES_DIR;
  engine::HeadlessApp app(std::move(options));
  app::RegisterAll(app.engine());
  const LevelConfig cage = Level({{1, 2, 0}, {0, 0, 1, 2}, {2, 1}, {}}, {Obstacle(ExtralPlayType::LockBird, 0, 0, {2})});
  app.engine().resources().SetText("LevelsTest/Level_1", WriteLevelConfig(kPlain));
  app.engine().resources().SetText("LevelsTest/Level_2", WriteLevelConfig(cage));
  app.engine().scenes().Register("Validator", [](engine::Engine& e) {
    engine::Object* holder = e.CreateObject("Validator");
    holder->AddComponentWith<TestJsonLevel>([](TestJsonLevel& t) {
      t.staticPassesOnStart = false;
      t.startLevelTest = 1;
      t.endLevelTest = 2;
    });
    holder->DontDestroyOnLoad();
  });
  app.Boot("Validator");
  TestJsonLevel* test = app.FindComponent<TestJsonLevel>("Validator");
  ASSERT_NE(test, nullptr);
  app.PressKey(engine::Key::kQ);
  ASSERT_TRUE(test->running());
  // Once level 2's cage has let its bird go, another bird is locked, as a
  // second lock on one bird would leave it.
  ASSERT_TRUE(app.StepUntil(
      [&] {
        const puzzle::Level* level = puzzle::ActiveLevel();
        const puzzle::ExtralPlayController* extrals = puzzle::ActiveExtrals();
        return level && level->standsInLevel.size() == 4 && extrals && !extrals->extralInGame.empty() &&
               extrals->IsExtralsReady() && !level->standsInLevel[0]->TopBird()->isLockMove();
      },
      30));
  puzzle::ActiveLevel()->standsInLevel[1]->TopBird()->SetIsLockMove(true);
  ASSERT_TRUE(app.StepUntil([&] { return !test->running(); }, 30));
  EXPECT_EQ(test->levelsBuilt(), 2);
  ASSERT_EQ(test->findings.size(), 1u);
  EXPECT_EQ(test->findings[0], (LevelFinding{2, "===== Level 2 Lỗi chim bị trùng lock move"}));
  EXPECT_EQ(app.engine().time().timeScale(), TestJsonLevel::kTimeScale);
  EXPECT_EQ(shell::UseProfile(app.engine().prefs()).CurrentLevel(), 2);
}

TEST(TestJsonLevelTest, TheNameColourIsTheTemplateNumberLessOne) {
  EXPECT_EQ(NameColour("Bird_3"), 2);
  EXPECT_EQ(NameColour("Bird_10(Clone)"), 9);
  EXPECT_EQ(NameColour("Bird"), std::nullopt);
  EXPECT_EQ(NameColour("Bird_x"), std::nullopt);
}

}  // namespace
}  // namespace devtools
