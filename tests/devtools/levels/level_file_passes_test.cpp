// The validator's static passes over small level files that break each rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "devtools/levels/level_file_passes.h"
#include "puzzle/model/level_config.h"
#include "support/log_capture.h"

namespace devtools {
namespace {

using puzzle::ExtralPlayData;
using puzzle::ExtralPlayType;
using puzzle::LevelConfig;

// Builds small levels in memory, writes them out as level text and runs the static passes over
// them, comparing the reported lines and the log with what each broken rule should give. Level and
// Egg make the configuration, RunFiles serves the texts through a read callback in place of a
// folder, and LinesOf strips the findings down to their text in report order. Birds are listed
// from the bottom of a branch up, while an egg's position counts from the top.
LevelConfig Level(const std::vector<std::vector<int>>& stands, std::vector<ExtralPlayData> obstacles = {}) {
  LevelConfig level;
  for (const std::vector<int>& birds : stands) {
    puzzle::StandConfig stand;
    stand.idBirds = birds;
    level.standConfig.push_back(stand);
  }
  level.extralsConfig = std::move(obstacles);
  return level;
}

// The count from the top starts at 0: on a branch of four, 3 is the bottom bird and 4 is already
// off the branch. With birds {0, 1, 0, 1} and fromTop 2, the egg covers the second bird from the
// bottom, colour 1. The first value is the hammer colour; an empty list means the egg names none.
ExtralPlayData Egg(int stand, int fromTop, std::vector<float> values) {
  ExtralPlayData egg;
  egg.type = ExtralPlayType::EggLock;
  egg.positionData.indexStand = stand;
  egg.positionData.indexBird = fromTop;
  egg.extralValues = std::move(values);
  return egg;
}

// Every level of 1..last reads from `texts`; a number it lacks has no file.
std::vector<LevelFinding> RunFiles(const std::map<int, std::string>& texts, StaticPassRanges ranges) {
  LevelFiles files;
  files.folder = "LevelsTest";
  // An empty optional stands for a file that does not exist, which the passes report as missing;
  // text that fails to parse gets a different line.
  files.read = [&texts](int n) -> std::optional<std::string> {
    auto found = texts.find(n);
    if (found == texts.end()) return std::nullopt;
    return found->second;
  };
  return RunStaticPasses(files, ranges);
}

std::vector<std::string> LinesOf(const std::vector<LevelFinding>& findings) {
  std::vector<std::string> lines;
  for (const LevelFinding& f : findings) lines.push_back(f.line);
  return lines;
}

TEST(LevelFilePassesTest, EachRuleReportsItsLine) {
  struct Case {
    const char* name;
    LevelConfig level;
    std::vector<std::string> lines;
  };
  // In the first case colour 0 has 3 + 2 birds and colour 1 has 2 + 3, five each, to fit the
  // branches of five. In the third, colours 0 and 1 both miss the count, yet the level gets a
  // single line.
  const std::vector<Case> cases = {
      {"five of each colour on branches of five", Level({{0, 0, 1, 1, 0}, {1, 1, 0, 0, 1}, {}}), {}},
      {"one stray bird", Level({{0, 0, 1, 1, 0}, {1, 1, 0, 0, 1}, {2}}), {"Level 1 sai chim"}},
      // Four of each colour, but the last branch of length 4 to 6 holds five.
      {"the last full length counts", Level({{0, 0, 1, 1}, {1, 1, 0, 0}, {2, 2, 2, 2, 2}, {}}), {"Level 1 sai chim"}},
      {"lengths outside 4 to 6 leave the count at 4", Level({{0, 0, 0}, {0, 1, 1, 1, 1, 2, 2, 2}, {2}}), {}},
      {"an egg on the bottom bird", Level({{0, 1, 0, 1}, {1, 0, 1, 0}}, {Egg(0, 3, {1})}), {"==== level L 1 type EggLock"}},
      {"an egg one above the bottom", Level({{0, 1, 0, 1}, {1, 0, 1, 0}}, {Egg(0, 2, {0})}), {}},
      // The egg hides a bird of colour 1, the hammer colour.
      {"the hammer colour inside the egg", Level({{0, 1, 0, 1}, {1, 0, 1, 0}}, {Egg(0, 2, {1})}),
       {"lv Egg lỗi, loài chim cầm búa nằm trong trứng 1"}},
      // Each egg's hammer is checked against every egg's hidden bird.
      {"one egg hides the other's hammer colour",
       Level({{0, 1, 0, 1}, {1, 0, 1, 0}}, {Egg(0, 1, {1}), Egg(1, 1, {5})}),
       {"lv Egg lỗi, loài chim cầm búa nằm trong trứng 1"}},
      {"an egg on a branch the level lacks", Level({{0, 1, 0, 1}, {1, 0, 1, 0}}, {Egg(5, 0, {1})}),
       {"Level 1: egg 0 is on branch 5 of 2"}},
      {"an egg below the bottom bird", Level({{0, 1, 0, 1}, {1, 0, 1, 0}}, {Egg(0, 4, {1})}),
       {"Level 1: egg 0 covers bird 4 from the top of a branch of 4"}},
      {"an egg without a hammer colour", Level({{0, 1, 0, 1}, {1, 0, 1, 0}}, {Egg(0, 0, {})}),
       {"Level 1: egg 0 names no hammer colour"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case keeps the first logged line that of this case's own run.
    test_support::LogCapture log;
    // The first number is the last level of the colour pass, the second the last level of the egg
    // passes.
    const std::vector<LevelFinding> findings = RunFiles({{1, WriteLevelConfig(c.level)}}, {1, 1});
    EXPECT_EQ(LinesOf(findings), c.lines);
    for (const LevelFinding& f : findings) EXPECT_EQ(f.level, 1);
    // The colour pass logs the bare "Level " first, then every finding.
    const std::vector<std::string> logged = log.lines();
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.front(), "Level ");
    // After the bare line the log must hold the findings in the same order and nothing else.
    EXPECT_EQ(std::vector<std::string>(logged.begin() + 1, logged.end()), c.lines);
  }
}

TEST(LevelFilePassesTest, PassesKeepTheirOrderAndRangesAndABadFileStopsNothing) {
  // Breaks three rules at once: colour 2 has a single bird, the egg sits on the bottom bird of
  // branch 0, and that bird has the egg's own hammer colour 0.
  const std::string bad = WriteLevelConfig(Level({{0, 0, 1, 1}, {1, 1, 0, 0}, {2}}, {Egg(0, 3, {0})}));
  // Level 2 exists but does not parse, and level 3 has no text at all, so both kinds of bad file
  // lie between two readable levels.
  const std::map<int, std::string> texts = {{1, bad}, {2, "{not json"}, {4, bad}};
  test_support::LogCapture log;
  const std::vector<LevelFinding> findings = RunFiles(texts, {4, 2});
  // Findings come pass by pass, not level by level: the colour pass covers 1 to 4 before the egg
  // passes start again at 1. Level 4 holds the same bad egg but gets no egg line. The second entry
  // is compared with itself here; its fixed beginning is checked below.
  EXPECT_EQ(LinesOf(findings), (std::vector<std::string>{
                                   "Level 1 sai chim",
                                   findings[1].line,  // the parser's reason follows
                                   "Level 3: LevelsTest/Level_3 is missing",
                                   "Level 4 sai chim",
                                   // The egg passes stop at level 2.
                                   "==== level L 1 type EggLock",
                                   "lv Egg lỗi, loài chim cầm búa nằm trong trứng 1",
                               }));
  EXPECT_EQ(findings[1].line.rfind("Level 2: LevelsTest/Level_2 is not a level file: ", 0), 0u) << findings[1].line;
  const std::vector<std::string> logged = log.lines();
  // The bare line is logged once per level in the colour range, the unreadable and the missing one
  // included.
  EXPECT_EQ(std::count(logged.begin(), logged.end(), "Level "), 4);
}

}  // namespace
}  // namespace devtools
