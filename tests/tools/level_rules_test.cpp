#include "level_rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace leveltools {
namespace {

using ::testing::HasSubstr;
using puzzle::LevelConfig;
using puzzle::StandConfig;
using puzzle::TypeStand;

StandConfig Stand(std::vector<int> birds, int side, TypeStand kind = TypeStand::Slot_4) {
  return {std::move(birds), {kind, puzzle::SlotCountOf(kind)}, side};
}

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
         c.standConfig[0].idBirds = {0, 0, 0, 0};
         c.standConfig[1].idBirds = {1, 1, 1, 1};
       }, "complete before the first move"},
  };
  for (const Case& c : cases) {
    LevelConfig config = Fair();
    c.change(config);
    const std::string rule = CheckDesignRules(config);
    if (std::string(c.rule).empty()) {
      EXPECT_EQ(rule, "") << c.name;
    } else {
      EXPECT_THAT(rule, HasSubstr(c.rule)) << c.name;
    }
  }
}

TEST(CheckDesignRules, SevenBranchesInAColumnDoNotFit) {
  LevelConfig config;
  for (int colour = 0; colour < 10; ++colour) {
    config.standConfig.push_back(Stand({colour, colour, colour, (colour + 1) % 10}, colour % 2));
  }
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

}  // namespace
}  // namespace leveltools
