/*
 * Checks the duel ladder from its data up to its use: the shipped table and its level files, the
 * parser's refusals, the look-ups by score, the rank-up popup and the drawing of levels. Tests of
 * the shipped data use the table as the component loaded it. The others first swap in a five-rung
 * ladder through UseSmallLadder, whose numbers are small enough to work out by hand. Level files
 * come from the shipped resources in both cases.
 */
#include "pvp/ranking/rank_controller.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/data/json.h"
#include "platform/engine/storage/prefs.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/sprites.h"
#include "shell/profile/versioned_prefs.h"

namespace pvp {
namespace {

// Points the headless engine at the real resources folder, a path fixed at build time, so the
// tests see the same ladder, sprites and levels as the game.
engine::HeadlessOptions Shipped() {
  engine::HeadlessOptions o;
  o.resourcesDir = PERCHLINE_RESOURCES_DIR;
  return o;
}

// A small ladder: three rungs of Egg, two of Iron.
std::string SmallLadder() {
  return R"({"lsRanks":[
    {"rankType":"Egg","grade":1,"minScore":0,"maxScore":9,"winScore":5,"loseScore":0,"toltalTime":60},
    {"rankType":"Egg","grade":2,"minScore":10,"maxScore":19,"winScore":5,"loseScore":-3,"toltalTime":60},
    {"rankType":"Egg","grade":3,"minScore":20,"maxScore":29,"winScore":5,"loseScore":-3,"toltalTime":60},
    {"rankType":"Iron","grade":1,"minScore":30,"maxScore":39,"winScore":5,"loseScore":-3,"toltalTime":90},
    {"rankType":"Iron","grade":2,"minScore":40,"maxScore":49,"winScore":5,"loseScore":-3,"toltalTime":90}],
   "lsDataRank":[
    {"rankType":"Egg","lsStartEndlevel":[{"limit":3,"start":10,"end":20},{"limit":2,"start":100,"end":150}]},
    {"rankType":"Iron","lsStartEndlevel":[{"limit":1,"start":1,"end":2}]}]})";
}

// `app` has to stay declared above `ranks`, whose initializer creates the component in that
// engine. The pointer is a plain view of an object living there.
class RankControllerTest : public ::testing::Test {
 protected:
  engine::HeadlessApp app{Shipped()};
  RankController* ranks = app.engine().CreateObject("Ranks")->AddComponent<RankController>();

  void UseSmallLadder() {
    std::string error;
    std::optional<RankDatabase> db = RankDatabase::Parse(SmallLadder(), &error);
    ASSERT_TRUE(db) << error;
    // Replaces the table the component loaded, so look-ups made after this call use the small
    // ladder.
    ranks->table = *db;
  }
};

// Rows are ordered by type and then grade, five to a type: row 7 is type 7 / 5 = 1 and grade 7 % 5
// + 1 = 3. Each rung starts one point above the end of the last, so no score falls between two
// rungs.
TEST_F(RankControllerTest, TheShippedLadderIsEightTypesOfFiveGradesContiguousFromZero) {
  const std::vector<RankData>& rows = ranks->table.lsRanks;
  ASSERT_EQ(rows.size(), 40u);
  ui::SpriteCatalogue sprites;
  const std::string* spriteText = app.engine().resources().LoadText("sprites");
  ASSERT_NE(spriteText, nullptr);
  ASSERT_TRUE(sprites.LoadJson(*spriteText));
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(static_cast<size_t>(rows[i].rankType), i / 5);
    EXPECT_EQ(static_cast<size_t>(rows[i].grade), i % 5 + 1);
    if (i > 0) {
      EXPECT_EQ(rows[i - 1].maxScore + 1, rows[i].minScore);
    }
    for (const std::string& sprite : {rows[i].frames, rows[i].statue, rows[i].aura}) {
      EXPECT_TRUE(sprites.Has(sprite)) << sprite;
    }
  }
  EXPECT_EQ(rows.front().minScore, 0);
  EXPECT_EQ(rows.front().loseScore, 0);
  // A key is the type times 100 plus the grade, so the last rung, type 7 and grade 5, gives 705.
  EXPECT_EQ(rows.back().Key(), 705);
}

// Duel boards have branches of four, five and six birds only; every level a
// rank may draw must be one.
TEST_F(RankControllerTest, EveryLevelTheLadderCanDrawHoldsOnlyBranchesOfFourToSix) {
  // A set, so a level covered by several ranges is opened once.
  std::set<int> levels;
  for (const LevelDataRank& d : ranks->table.lsDataRank) {
    for (const StartEndLevel& s : d.lsStartEndlevel) {
      // `end` is exclusive: a range from 10 to 20 draws levels 10 to 19.
      for (int n = s.start; n < s.end; ++n) levels.insert(n);
    }
  }
  // Without this, a ladder with no ranges would pass by checking nothing.
  ASSERT_FALSE(levels.empty());
  for (int n : levels) {
    // Read straight from the folder: the check covers thousands of files.
    const std::string path = std::string(PERCHLINE_RESOURCES_DIR) + "/Levels/Level_" + std::to_string(n) + ".json";
    std::ifstream file(path);
    ASSERT_TRUE(file) << path;
    // Broken JSON gives a value that is not an object instead of an exception, so the next check
    // fails with the path of the file.
    const engine::Json level = engine::Json::parse(file, nullptr, /*allow_exceptions=*/false);
    ASSERT_TRUE(level.is_object()) << path;
    const engine::Json& stands = level["standConfig"];
    ASSERT_TRUE(stands.is_array() && !stands.empty()) << path;
    for (const engine::Json& stand : stands) {
      const int kind = stand["standData"]["type"].get<int>();
      ASSERT_TRUE(kind >= 0 && kind <= 2) << path << " has a branch of kind " << kind;
    }
  }
}

// Each case spoils one place in a ladder that is otherwise valid, so the refusal can come from
// that change alone. For the gap, the second rung ends at 19 and the third is moved from 20 to 21,
// which leaves score 20 without a rung.
TEST_F(RankControllerTest, BrokenLaddersAreRefusedWithTheirReason) {
  struct Case {
    const char* why;
    std::string from;
    std::string to;
  };
  const Case cases[] = {
      {"a gap", R"("minScore":20,"maxScore":29)", R"("minScore":21,"maxScore":29)"},
      {"an overlap", R"("minScore":20,"maxScore":29)", R"("minScore":19,"maxScore":29)"},
      {"a first rung taking points", R"("maxScore":9,"winScore":5,"loseScore":0)", R"("maxScore":9,"winScore":5,"loseScore":-1)"},
      {"a rung out of order", R"("rankType":"Iron","grade":1)", R"("rankType":"Egg","grade":1)"},
      {"a range past the files", R"("start":100,"end":150)", R"("start":100,"end":4402)"},
      {"a type without ranges", R"({"rankType":"Iron","lsStartEndlevel":[{"limit":1,"start":1,"end":2}]})", R"({"rankType":"Egg","lsStartEndlevel":[]})"},
      {"not JSON", "{", "]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string text = SmallLadder();
    const size_t at = text.find(c.from);
    // Stops a case whose text no longer occurs in the small ladder, since replace throws on a
    // position past the end.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    std::string error;
    EXPECT_FALSE(RankDatabase::Parse(text, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(RankControllerTest, LookUpsByScore) {
  UseSmallLadder();
  struct Case {
    int score;
    int rung;      // key of GetRankData
    int below;     // key of GetLastRankData, 0: none
    int min, max;  // GetFindRange with span 1
  };
  // Score 45 is on Iron Two, key 102, with Iron One, 101, below it. One rung each way would be 101
  // to 103, but the ladder ends at 102, so the window is 30 to 49. A score of 500 still gets the
  // top rung and its window, yet has no rung below.
  const Case cases[] = {
      {0, 1, 0, 0, 19},    {9, 1, 0, 0, 19},   {10, 2, 1, 0, 29},  {29, 3, 2, 10, 39},
      {45, 102, 101, 30, 49}, {500, 102, 0, 30, 49},
      // Below the ladder: the bottom rung, so nothing breaks.
      {-5, 1, 0, 0, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    ASSERT_NE(ranks->GetRankData(c.score), nullptr);
    EXPECT_EQ(ranks->GetRankData(c.score)->Key(), c.rung);
    const RankData* below = ranks->GetLastRankData(c.score);
    EXPECT_EQ(below ? below->Key() : 0, c.below);
    // Start at -1, which no case expects, so an output left unset fails.
    int min = -1, max = -1;
    ranks->GetFindRange(c.score, min, max, 1);
    EXPECT_EQ(min, c.min);
    EXPECT_EQ(max, c.max);
  }
  EXPECT_EQ(ranks->GetRankData(RankType::Iron, RankGrade::Two)->minScore, 40);
  // Asking by type and grade gives null for a rung the ladder doesn't have, unlike asking by
  // score, which falls back to the nearest end.
  EXPECT_EQ(ranks->GetRankData(RankType::Gold, RankGrade::One), nullptr);
}

TEST_F(RankControllerTest, TheMatchmakingWindowIsTenRungsEachWayClipped) {
  const std::vector<RankData>& rows = ranks->table.lsRanks;
  int min = 0, max = 0;
  ranks->GetFindRange(0, min, max, 10);
  EXPECT_EQ(min, 0);
  // The window spans whole rungs: from row 0 it reaches to the top of row 10, and row 20 gets rows
  // 10 to 30.
  EXPECT_EQ(max, rows[10].maxScore);
  ranks->GetFindRange(rows[20].minScore, min, max, 10);
  EXPECT_EQ(min, rows[10].minScore);
  EXPECT_EQ(max, rows[30].maxScore);
  // Past the top the window is measured from the last rung, row 39, so it begins at row 29.
  ranks->GetFindRange(rows.back().maxScore + 1000, min, max, 10);
  EXPECT_EQ(min, rows[29].minScore);
  EXPECT_EQ(max, rows.back().maxScore);
}

TEST_F(RankControllerTest, ARankUpShowsOnePopupOnceAndIsRememberedWithoutASaveVersion) {
  UseSmallLadder();
  std::vector<std::pair<int, int>> shown;
  // Takes the place of the popup and records which rungs it would have shown.
  ranks->showRankUp = [&](const RankData& from, const RankData& to) { shown.emplace_back(from.Key(), to.Key()); };
  engine::Prefs& prefs = app.engine().prefs();
  ranks->CheckUpRank(5);  // still Egg One
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(prefs.GetInt(RankController::kMaxRankKey), 0);
  ranks->CheckUpRank(35);  // up over several rungs at once: one popup
  // The first rung shown is 3, the one just below the new rung, and not rung 1 where the score of
  // 5 was.
  EXPECT_EQ(shown, (std::vector<std::pair<int, int>>{{3, 101}}));
  EXPECT_EQ(prefs.GetInt(RankController::kMaxRankKey), 101);
  ranks->CheckUpRank(35);
  // 15 is on rung 2, below the stored record of 101, and 31 is on rung 101 again. Neither goes
  // beyond the record, so nothing more is shown.
  ranks->CheckUpRank(15);  // down, then back up to a rung already reached
  ranks->CheckUpRank(31);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_FALSE(prefs.HasKey(shell::VersionedPrefs::kVersionKey));
}

TEST_F(RankControllerTest, ALevelDrawFollowsTheRangesInOrder) {
  UseSmallLadder();
  // Draws are random, so one round could land inside the ranges by luck; twenty make a wrong bound
  // likely to show.
  for (int round = 0; round < 20; ++round) {
    std::vector<puzzle::LevelConfig> levels = ranks->GetLevelConfigByRank(RankType::Egg);
    ASSERT_EQ(levels.size(), 5u);
    // The names run parallel to the returned levels, so entry i names the file that level i came
    // from. The last check of the loop relies on this.
    ASSERT_EQ(ranks->lsName.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
      const int n = std::stoi(ranks->lsName[i]);
      // The first range gives 3 levels and the second 2, so places 0 to 2 hold levels 10 to 19 and
      // places 3 and 4 hold 100 to 149.
      if (i < 3) {
        EXPECT_TRUE(n >= 10 && n < 20) << n;
      } else {
        EXPECT_TRUE(n >= 100 && n < 150) << n;
      }
      const std::string* text = app.engine().resources().LoadText("Levels/Level_" + ranks->lsName[i]);
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(levels[i], *puzzle::ParseLevelConfig(*text).config);
    }
  }
}

}  // namespace
}  // namespace pvp
