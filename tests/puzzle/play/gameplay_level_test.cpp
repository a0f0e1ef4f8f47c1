// The level runtime: which file loads, how the columns lay out, the booster's
// branch, bad files, and when a won level asks for a rating.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/anim/skeleton_animation.h"
#include "puzzle/support/drawn_boxes.h"
#include "puzzle/support/gameplay_harness.h"

namespace puzzle {
namespace {

using ::testing::HasSubstr;
using testing::GameplayHarness;
using testing::LogCapture;
using testing::MakeLevel;
using testing::StandSpec;

// Boots the scene on hand-built boards or level files and checks what the runtime makes of them:
// column scale and spacing, the branch a booster adds, the empty level after a bad file, the
// replay draw and the rating rule. Layout, rating and bird size run from value tables, with
// Columns() supplying boards of one bird per branch. Each test owns a GameplayHarness and puts its
// level text in place before the boot. BootPlaying() serves the tests that need a playable level,
// plain Boot() those that look at loading or the profile.
std::vector<StandSpec> Columns(int left, int right, int side = 1) {
  std::vector<StandSpec> stands;
  for (int i = 0; i < left; ++i) stands.push_back({{0}, TypeStand::Slot_4, 0});
  for (int i = 0; i < right; ++i) stands.push_back({{0}, TypeStand::Slot_4, side});
  return stands;
}

struct LayoutCase {
  std::string name;
  std::vector<StandSpec> stands;
  float scale;
  float leftX;  // layout units
  float spacing;
  int sideAddStand;
  size_t leftCount;  // branches built in the left column
};

class GameplayLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(GameplayLayout, ColumnsFollowTheLargerColumnWithRoomForTheBoosterBranch) {
  const LayoutCase& c = GetParam();
  GameplayHarness game;
  game.SetLevel(1, MakeLevel(c.stands));
  game.Boot(1);
  Level& level = game.level();
  for (StandParent* column : {level.StandParentLeft.get(), level.StandParentRight.get()}) {
    EXPECT_FLOAT_EQ(column->scale(), c.scale);
    EXPECT_FLOAT_EQ(column->gridLayout->spacing, c.spacing);
    // Dividing by kLayoutUnit brings the position into the table's units. The right column mirrors
    // the left, so a leftX of 200 is expected there as -200.
    const float x = column->standRect->localPosition().x / kLayoutUnit;
    EXPECT_NEAR(x, column->isRight ? -c.leftX : c.leftX, 1e-3);
  }
  // The side with fewer branches gets the booster's: 4 left and 2 right give 1, the right side,
  // while equal columns give -1.
  EXPECT_EQ(level.sideAddStand, c.sideAddStand);
  EXPECT_EQ(level.leftStandParent->children().size(), c.leftCount);
  // Branches are named by their number and know their place in the level.
  for (size_t j = 0; j < level.standsInLevel.size(); ++j) {
    EXPECT_EQ(level.standsInLevel[j]->object().name(), std::to_string(j + 1));
    EXPECT_EQ(level.standsInLevel[j]->ID, static_cast<int>(j));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, GameplayLayout,
    ::testing::Values(LayoutCase{"ThreeAndThree", Columns(3, 3), 1, 200, 100, -1, 3},
                      LayoutCase{"FourLeftTwoRight", Columns(4, 2), 1, 200, 100, 1, 4},
                      LayoutCase{"FiveAndFive", Columns(5, 5), 1, 200, 70, -1, 5},
                      LayoutCase{"SixAndSix", Columns(6, 6), 0.9f, 140, 65, -1, 6},
                      LayoutCase{"EightAndSeven", Columns(8, 7), 0.71f, 0, 30, 1, 8},
                      LayoutCase{"NineAndNine", Columns(9, 9), 0.65f, 30, 30, -1, 9},
                      // Side 2 counts as right for the size and is built on the left.
                      LayoutCase{"SideTwo", Columns(2, 2, 2), 1, 200, 100, -1, 4}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST(GameplayLevel, TheBoosterBranchJoinsTheShorterColumnAsTheNextBranch) {
  GameplayHarness game;
  ASSERT_TRUE(game.BootPlaying(1, MakeLevel(Columns(4, 2))));
  Level& level = game.level();
  level.AddStandHandle();
  ASSERT_EQ(level.standsInLevel.size(), 7u);
  StandingBase& added = *level.standsInLevel.back();
  EXPECT_EQ(added.ID, 6);
  EXPECT_TRUE(added.object().IsChildOf(level.rightStandParent.get()));
  // The branch starts flat and grows to full height within the half second below, so this has to
  // be read before any frame runs.
  EXPECT_EQ(added.object().localScale().y, 0);
  game.app().Advance(0.5);
  EXPECT_FLOAT_EQ(added.object().localScale().y, 1);
  // Mirrored, like the rest of its column.
  EXPECT_FLOAT_EQ(added.object().localScale().x, -1);
  // Branch 0 holds a single 0 and the new branch is empty, so the move shows that the added branch
  // takes taps and birds like the others.
  game.Move(0, 6);
  EXPECT_EQ(game.Colours()[6], (std::vector<int>{0}));
}

TEST(GameplayLevel, AMissingOrMalformedFileLeavesAnEmptyLevelAndOneLogLine) {
  for (const bool malformed : {false, true}) {
    GameplayHarness game;
    // The bird list is never closed with its bracket, so the text exists but cannot be parsed. The
    // other pass sets no text and asks for level 0 instead.
    if (malformed) game.engine().resources().SetText("LevelsTest/Level_7", R"({"standConfig": [{"idBirds": [1, 2})");
    LogCapture log;
    // There is no level 0 in the folder.
    game.Boot(malformed ? 7 : 0);
    // Two seconds leave time for a late state change or a second log line, so the checks below
    // show that the level stays in Loading.
    game.app().Advance(2);
    EXPECT_TRUE(game.level().isInited);
    EXPECT_TRUE(game.level().standsInLevel.empty());
    EXPECT_EQ(game.root().state, StateGame::Loading);
    // This must be an ASSERT because the next checks index lines[0]. The message guards against an
    // empty log for the same reason.
    ASSERT_EQ(log.lines.size(), 1u) << (log.lines.empty() ? "" : log.lines[0]);
    EXPECT_THAT(log.lines[0], HasSubstr(malformed ? "LevelsTest/Level_7" : "LevelsTest/Level_0"));
    if (malformed) {
      EXPECT_THAT(log.lines[0], HasSubstr("parse"));
    }
  }
}

TEST(GameplayLevel, ALevelPastTheLastPlaysOneDrawnLevelPerLevelNumber) {
  GameplayHarness game;
  shell::UseProfile profile = game.profile();
  // One past the last level forces a draw. The profile keeps the drawn level together with the
  // level number it was drawn for, here kMaxLevel + 1.
  profile.SetCurrentLevel(kMaxLevel + 1);
  game.app().Boot("GamePlay");
  const int drawn = profile.RememberLevelCurrentPlayLevelMax();
  EXPECT_GE(drawn, kFirstReplayLevel);
  EXPECT_LT(drawn, kMaxLevel);
  EXPECT_EQ(profile.RememberLevelCurrentLevelMax(), kMaxLevel + 1);
  EXPECT_EQ(game.level().levelName, LevelResourceName(true, drawn));

  // Loading the scene again with the level number unchanged must reuse the remembered draw, so a
  // restart gives the player the same board.
  game.engine().scenes().LoadScene("GamePlay");
  game.app().Step();
  EXPECT_EQ(game.level().levelName, LevelResourceName(true, drawn));
}

struct RateCase {
  int levelWon;
  bool canShowRate;
  bool showsRate;
};

class GameplayRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(GameplayRate, RatingFollowsTheWinsOfItsLevels) {
  const RateCase& c = GetParam();
  GameplayHarness game;
  game.Boot(1);
  shell::UseProfile profile = game.profile();
  profile.SetCanShowRate(c.canShowRate);
  // The rule works from the level to play next, which is one past the level won: a win of level 5
  // is stored as 6 and shows the rating.
  profile.SetCurrentLevelPlay(c.levelWon + 1);
  EXPECT_EQ(game.root().IsShowRate(), c.showsRate);
}

INSTANTIATE_TEST_SUITE_P(Table, GameplayRate,
                         ::testing::Values(RateCase{4, true, false}, RateCase{5, true, true}, RateCase{6, true, false},
                                           RateCase{10, true, false}, RateCase{11, true, true},
                                           RateCase{21, true, true}, RateCase{31, true, true},
                                           RateCase{41, true, false}, RateCase{11, false, false}));

// Birds on the longer branches are drawn smaller, so neighbours on a full
// branch of any kind cover about as little of each other as on the shortest
// (a quarter of a bird's drawn width, beak and tail included), and every bird
// still stands on the wood.
class GameplayBirdSize : public ::testing::TestWithParam<TypeStand> {};

TEST_P(GameplayBirdSize, NeighboursOnAFullBranchKeepClearOfEachOther) {
  const TypeStand kind = GetParam();
  std::vector<int> birds;
  // Alternating colours fill the branch without making it a completed one, which would clear and
  // leave no birds to measure.
  for (int i = 0; i < SlotCountOf(kind); ++i) birds.push_back(i % 2);
  GameplayHarness game;
  ASSERT_TRUE(game.BootPlaying(1, MakeLevel({{birds, kind}, {{}, kind}})));
  ASSERT_TRUE(game.WaitCalm());
  std::vector<ui::Rect> bodies;
  for (const auto& bird : game.stand(0).birdsOn) {
    bodies.push_back(testing::UnionOf(testing::DrawnBoxes(game.engine(), bird->body->object())));
  }
  // Sorting by left edge makes adjacent entries neighbours on screen, whichever way the slots run
  // along the branch.
  std::sort(bodies.begin(), bodies.end(), [](const ui::Rect& a, const ui::Rect& b) { return a.x < b.x; });
  for (size_t i = 0; i + 1 < bodies.size(); ++i) {
    // Negative when there is a gap, which passes. For a body 100 wide at x 0, a neighbour at 70
    // overlaps by 30 and passes, while one at 60 overlaps by 40 and exceeds the limit of 36.
    const float overlap = bodies[i].xMax() - bodies[i + 1].x;
    EXPECT_LT(overlap, 0.36f * bodies[i].width) << "birds " << i << " and " << i + 1 << " cover each other";
  }
  // The feet (the lowest drawn part) stand on the wood.
  const engine::Object* wood = game.stand(0).icon->Find("Wood");
  ASSERT_NE(wood, nullptr);
  const ui::Rect plank = testing::UnionOf(testing::DrawnBoxes(game.engine(), *wood));
  for (const ui::Rect& body : bodies) {
    // Compares the bottom edge of the bird with the top edge of the plank. Half the plank's height
    // is allowed either way, so both floating and sinking fail.
    EXPECT_NEAR(body.y, plank.yMax(), plank.height * 0.5f) << "a bird floats over or sinks into its branch";
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, GameplayBirdSize,
                         ::testing::Values(TypeStand::Slot_4, TypeStand::Slot_5, TypeStand::Slot_6, TypeStand::Slot_7,
                                           TypeStand::Slot_8),
                         [](const ::testing::TestParamInfo<TypeStand>& info) {
                           return "Slot_" + std::to_string(SlotCountOf(info.param));
                         });

}  // namespace
}  // namespace puzzle
