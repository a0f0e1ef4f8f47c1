/*
 * Builds small levels in memory and checks what CheckDesignRules and CheckObstacleRules say of
 * them, and whether ColourCountsMatch accepts them. The two rule checks return a text: empty for a
 * level that passes, otherwise a message of which a case expects a part. Their tables start from a
 * level that passes, made by Fair or Colourful, and alter it or add obstacles, so that a message
 * can be traced to that one change.
 */
#include "level_rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace leveltools {
namespace {

using ::testing::HasSubstr;
using puzzle::LevelConfig;
using puzzle::StandConfig;
using puzzle::TypeStand;

// The slot count is taken from the kind, so the two agree unless a case sets numSlot or type
// afterwards.
StandConfig Stand(std::vector<int> birds, int side, TypeStand kind = TypeStand::Slot_4) {
  return {std::move(birds), {kind, puzzle::SlotCountOf(kind)}, side};
}

// Each filled branch holds two birds of colour 0 and two of colour 1, which makes four of each,
// the size of a branch. No branch is of one colour, and each side has one filled and one empty
// branch.
LevelConfig Fair() {
  LevelConfig config;
  config.standConfig = {Stand({0, 1, 0, 1}, 0), Stand({1, 0, 1, 0}, 1), Stand({}, 0), Stand({}, 1)};
  return config;
}

TEST(CheckDesignRules, NamesTheFirstRuleALevelBreaks) {
  struct Case {
    const char* name;
    std::function<void(LevelConfig&)> change;
    const char* rule;
  };
  // A change may upset more than one rule, and the expected text then also fixes which is reported
  // first: colour id 10 on the first bird leaves colour 0 with three birds, yet the id is what
  // must be named.
  const std::vector<Case> cases = {
      {"a fair level", [](LevelConfig&) {}, ""},
      {"no branches", [](LevelConfig& c) { c.standConfig.clear(); }, "no branches"},
      {"a colour without a bird template", [](LevelConfig& c) { c.standConfig[0].idBirds[0] = 10; }, "colour id 10"},
      {"an egg in the file", [](LevelConfig& c) { c.standConfig[0].idBirds[0] = puzzle::kEggColour; }, "colour id -100"},
      {"more birds than slots", [](LevelConfig& c) { c.standConfig[2].idBirds = {2, 2, 2, 2, 2}; }, "more birds than slots"},
      {"a kind without a template", [](LevelConfig& c) { c.standConfig[3].standData.type = static_cast<TypeStand>(5); }, "no template"},
      {"two kinds", [](LevelConfig& c) { c.standConfig[3] = Stand({}, 1, TypeStand::Slot_5); }, "kind differs"},
      {"numSlot off its kind", [](LevelConfig& c) { c.standConfig[1].standData.numSlot = 5; }, "numSlot"},
      {"a side that is no column", [](LevelConfig& c) { c.standConfig[2].side = 2; }, "side"},
      {"unbalanced columns", [](LevelConfig& c) { c.standConfig[1].side = 0; c.standConfig[3].side = 0; }, "differ by more than one"},
      {"a stray bird", [](LevelConfig& c) { c.standConfig[2].idBirds = {1}; }, "colour 1 has 5 birds"},
      {"complete at the start", [](LevelConfig& c) {
         // Both branches change together, so that each colour still has four birds and the count
         // rule has nothing to report.
         c.standConfig[0].idBirds = {0, 0, 0, 0};
         c.standConfig[1].idBirds = {1, 1, 1, 1};
       }, "complete before the first move"},
  };
  for (const Case& c : cases) {
    LevelConfig config = Fair();
    c.change(config);
    const std::string rule = CheckDesignRules(config);
    // HasSubstr of an empty text matches whatever it is given, so a level that should pass needs
    // the exact comparison.
    if (std::string(c.rule).empty()) {
      EXPECT_EQ(rule, "") << c.name;
    } else {
      EXPECT_THAT(rule, HasSubstr(c.rule)) << c.name;
    }
  }
}

TEST(CheckDesignRules, SevenBranchesInAColumnDoNotFit) {
  LevelConfig config;
  // Branch n gives three birds of colour n and one of the next colour, wrapping from 9 to 0. Each
  // colour thus has 3 + 1 = 4 birds and no branch starts complete. The ten branches fall five to a
  // side.
  for (int colour = 0; colour < 10; ++colour) {
    config.standConfig.push_back(Stand({colour, colour, colour, (colour + 1) % 10}, colour % 2));
  }
  // The empty branches bring the sides to 7 and 6. They differ by one, which the balance rule
  // allows, so the limit of six is what fails; removing the last one leaves 6 and 6.
  for (int side : {0, 1, 0}) config.standConfig.push_back(Stand({}, side));
  EXPECT_THAT(CheckDesignRules(config), HasSubstr("more than 6"));
  config.standConfig.pop_back();
  EXPECT_EQ(CheckDesignRules(config), "");
}

TEST(ColourCountsMatch, CountsAgainstTheLastBranchOfFourToSixBirds) {
  struct Case {
    const char* name;
    std::vector<std::vector<int>> birds;
    bool match;
  };
  // The expected count comes from list lengths, not from the kind, which is Slot_4 throughout.
  // Lengths 5 then 4 expect 4, so five birds of colour 0 fail. With no list of 4 to 6 birds the
  // count is 4: colour 0 has 2 + 2 and colour 1 has 3 + 1. Lists of seven also leave it at 4,
  // which seven birds of each colour do not match.
  const std::vector<Case> cases = {
      {"five of each in branches of five", {{0, 1, 0, 1, 0}, {1, 0, 1, 0, 1}, {}}, true},
      {"one stray bird", {{0, 1, 0, 1, 0}, {1, 0, 1, 0, 1}, {2}}, false},
      {"the last length of 4 to 6 wins", {{0, 0, 0, 0, 0}, {1, 1, 1, 1}}, false},
      {"no list of 4 to 6 expects 4", {{0, 0}, {0, 0}, {1, 1, 1}, {1}}, true},
      {"lists of seven are not counted", {{0, 0, 0, 0, 0, 0, 1}, {1, 1, 1, 1, 1, 1, 0}}, false},
  };
  for (const Case& c : cases) {
    LevelConfig config;
    for (const auto& birds : c.birds) config.standConfig.push_back(Stand(birds, 0));
    EXPECT_EQ(ColourCountsMatch(config), c.match) << c.name;
  }
}

// Five colours R G B Y P (0-4) in branches written bottom bird first; from
// the top: 0 Y B G R, 1 P R B G, 2 Y Y P P, 3 P G R B, 4 Y B G R.
LevelConfig Colourful(std::vector<puzzle::ExtralPlayData> obstacles) {
  LevelConfig config;
  // Alternating sides puts four branches on side 0 and three on side 1, within the allowed
  // difference of one.
  int side = 0;
  for (std::string_view birds : {"RGBY", "GBRP", "PPYY", "BRGP", "RGBY", "", ""}) {
    std::vector<int> ids;
    // A letter's place in "RGBYP" is its colour id, so "GBRP" becomes 1, 2, 0, 4.
    for (char c : birds) ids.push_back(static_cast<int>(std::string_view("RGBYP").find(c)));
    config.standConfig.push_back(Stand(std::move(ids), side));
    side = 1 - side;
  }
  config.extralsConfig = std::move(obstacles);
  return config;
}

// A prison takes a whole branch, the other kinds one bird, counted from the top: 0 is the top bird
// and 3 the bottom one of a branch of four.
puzzle::ExtralPlayData On(puzzle::ExtralPlayType type, int stand, int fromTop, std::vector<float> values) {
  puzzle::ExtralPlayData record;
  record.type = type;
  record.positionData = {type == puzzle::ExtralPlayType::LockStand ? puzzle::ExtralPlayPosition::InStand
                                                                   : puzzle::ExtralPlayPosition::InBird,
                         stand, fromTop, {}};
  record.extralValues = std::move(values);
  return record;
}

TEST(CheckObstacleRules, KeepsTheValidatorsRulesForEachKind) {
  using enum puzzle::ExtralPlayType;
  struct Case {
    const char* name;
    std::vector<puzzle::ExtralPlayData> obstacles;
    const char* rule;
  };
  // The values name birds as a place from the top, then a branch. A prison lists its key birds so:
  // {2, 0, 1, 3} is the third bird of branch 0 and the second of branch 3, both G, hence one
  // colour. A cage puts the key's colour first: {2, 2, 1} is colour 2 at the third bird of branch
  // 1. A sleep record sits on the clock bird and its values point to the sleeper.
  const std::vector<Case> cases = {
      {"a fair cage", {On(LockBird, 0, 1, {4, 0, 1})}, ""},
      {"a fair egg", {On(EggLock, 0, 1, {4, 0})}, ""},
      {"a fair sleep", {On(SleepBird, 0, 0, {1, 1})}, ""},
      {"a fair prison", {On(LockStand, 2, 0, {1, 1, 1, 3})}, ""},
      {"a bomb", {On(Boom, 4, 0, {20})}, ""},
      {"all of them", {On(LockBird, 0, 1, {4, 0, 1}), On(SleepBird, 4, 0, {1, 3}), On(LockStand, 2, 0, {1, 1, 1, 3})}, ""},
      {"a record the game cannot set up", {On(Boom, 4, 0, {})}, "no count of moves"},
      {"a cage keyed to its own bird's colour", {On(LockBird, 0, 1, {2, 2, 1})}, "the key colour is the caged bird's own"},
      {"a cage whose key colour shares its branch", {On(LockBird, 0, 1, {1, 1, 3})},
       "a bird of the key bird's colour sits on the cage's branch"},
      {"a cage on a bottom bird", {On(LockBird, 0, 3, {4, 0, 1})}, "the cage's branch can complete around a held bird"},
      {"an egg on a bottom bird", {On(EggLock, 0, 3, {4, 0})}, "an egg on the bottom bird"},
      {"an egg hiding its hammer colour", {On(EggLock, 0, 1, {2, 0})}, "the hammer colour 2 is hidden in an egg"},
      {"an egg whose hammer bird shares its branch", {On(EggLock, 0, 2, {3, 0})}, "the hammer bird sits on the egg's branch"},
      {"an egg whose hammer colour shares its branch", {On(EggLock, 0, 1, {1, 0, 3})},
       "a bird of the hammer colour sits on the egg's branch"},
      {"an egg above its own colour only", {On(EggLock, 2, 2, {0, 0})}, "the egg's branch can complete around the egg"},
      {"a prison with one key", {On(LockStand, 2, 0, {1, 1})}, "the prison's keys are of one colour"},
      {"a prison with two keys of one colour", {On(LockStand, 2, 0, {2, 0, 1, 3})}, "the prison's keys are of one colour"},
      {"a prisoner of a key's colour", {On(LockStand, 2, 0, {0, 0, 1, 1})}, "a prisoner has a key bird's colour"},
      {"a clock on a bird of colour 4", {On(SleepBird, 1, 0, {1, 0})}, "the clock bird is of colour 4"},
      {"a sleeper beside the clock", {On(SleepBird, 0, 0, {1, 0})}, "a locked bird shares the clock bird's branch"},
      {"a sleeper above its own colour only", {On(SleepBird, 0, 0, {2, 2})}, "a sleeper's branch can complete around a sleeper"},
      {"a clock colour under a sleeper", {On(SleepBird, 0, 0, {0, 2})}, "a bird of the clock colour sleeps under a sleeper"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LevelConfig config = Colourful(c.obstacles);
    const std::string rule = CheckObstacleRules(config);
    if (std::string(c.rule).empty()) {
      EXPECT_EQ(rule, "");
      // CheckDesignRules must give the same verdict, since it takes in the obstacle rules as well.
      EXPECT_EQ(CheckDesignRules(config), "");
    } else {
      EXPECT_THAT(rule, HasSubstr(c.rule));
      EXPECT_THAT(CheckDesignRules(config), HasSubstr(c.rule));
    }
  }
  EXPECT_EQ(CheckObstacleRules(Colourful({})), "");
}

}  // namespace
}  // namespace leveltools
