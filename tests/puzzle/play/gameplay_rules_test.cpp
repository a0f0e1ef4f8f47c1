// The move rules as the runtime applies them to taps, the selection and its
// outlines, and what a fast player gets when tapping while birds still fly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/anim/skeleton_animation.h"
#include "platform/engine/audio/audio.h"
#include "puzzle/support/gameplay_harness.h"

namespace puzzle {
namespace {

using testing::GameplayHarness;
using testing::MakeLevel;
using testing::StandSpec;

using Colours = std::vector<std::vector<int>>;

// A bird by its branch and its index from the bottom.
struct At {
  size_t stand;
  size_t index;
};

struct RuleCase {
  std::string name;
  StandSpec source;
  StandSpec target;
  std::vector<At> locked;
  std::vector<At> eggs;
  std::vector<int> sourceAfter;
  std::vector<int> targetAfter;
  // Refused and full targets take the selection; accepted moves clear it.
  bool targetSelected = false;
};

class RuntimeMoveRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RuntimeMoveRules, TappingSourceThenTargetAppliesTheRule) {
  const RuleCase& c = GetParam();
  GameplayHarness game;
  ASSERT_TRUE(game.BootPlaying(1, MakeLevel({c.source, c.target, {{5}}})));
  for (const At& at : c.locked) game.stand(at.stand).birdsOn.at(at.index)->SetIsLockMove(true);
  for (const At& at : c.eggs) game.stand(at.stand).birdsOn.at(at.index)->id = kEggColour;

  game.Move(0, 1);

  EXPECT_EQ(game.Colours()[0], c.sourceAfter);
  EXPECT_EQ(game.Colours()[1], c.targetAfter);
  EXPECT_EQ(game.level().standChosing(), c.targetSelected ? &game.stand(1) : nullptr);
  const bool moved = c.sourceAfter != c.source.birds;
  EXPECT_EQ(game.undo().stackReturn.size(), moved ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RuntimeMoveRules,
    ::testing::Values(
        RuleCase{"FreeTopSameColourTakesTheWholeRun", {{2, 1, 1}}, {{1}}, {}, {}, {2}, {1, 1, 1}},
        RuleCase{"ARunLongerThanTheRoomMovesWhatFits", {{1, 1, 1}}, {{2, 1, 1}}, {}, {}, {1, 1}, {2, 1, 1, 1}},
        RuleCase{"AnotherColourOnTopRefuses", {{1}}, {{2}}, {}, {}, {1}, {2}, true},
        RuleCase{"AnEmptyTargetTakesTheWholeRun", {{0, 1, 1}}, {{}}, {}, {}, {0}, {1, 1}},
        RuleCase{"AnEmptyTargetTakesAtMostItsCapacity",
                 {{1, 1, 1, 1, 1}, TypeStand::Slot_5},
                 {{}},
                 {},
                 {},
                 {1},
                 {1, 1, 1, 1}},
        RuleCase{"AFullTargetTakesTheSelection", {{1}}, {{2, 2, 2, 3}}, {}, {}, {1}, {2, 2, 2, 3}, true},
        RuleCase{"AnEggOnTopTakesAnyColour", {{1}}, {{2, 3}}, {}, {{1, 1}}, {}, {2, kEggColour, 1}},
        RuleCase{"ALockedTopGivesNothing", {{1, 1}}, {{}}, {{0, 1}}, {}, {1, 1}, {}, true},
        RuleCase{"ALockedBirdEndsTheRun", {{1, 1, 1}}, {{}}, {{0, 0}}, {}, {1}, {1, 1}},
        RuleCase{"ALockedTargetTopTakesItsOwnColour", {{1}}, {{2, 1}}, {{1, 1}}, {}, {}, {2, 1, 1}},
        RuleCase{"ALockedTargetTopRefusesAnotherColour", {{3}}, {{2, 1}}, {{1, 1}}, {}, {3}, {2, 1}, true}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

std::string MaterialOf(const BirdBase& bird) {
  switch (bird.body->material()) {
    case anim::FigureMaterial::kNormal:
      return "normal";
    case anim::FigureMaterial::kOutline:
      return "outline";
    case anim::FigureMaterial::kLockOutline:
      return "lockOutline";
  }
  return "";
}

TEST(GameplaySelection, TheSelectedRunIsOutlinedWithACallAndDeselectingClearsIt) {
  GameplayHarness game;
  ASSERT_TRUE(game.BootPlaying(1, MakeLevel({{{0, 1, 1}}, {{2, 2}}, {{}}})));
  const auto& birds = game.stand(0).birdsOn;
  game.sounds().Clear();

  game.Tap(0);
  EXPECT_EQ(game.level().standChosing(), &game.stand(0));
  EXPECT_EQ(MaterialOf(*birds[2]), "outline");
  EXPECT_EQ(MaterialOf(*birds[1]), "outline");
  EXPECT_EQ(MaterialOf(*birds[0]), "normal");
  EXPECT_FALSE(game.sounds().EventsOf(engine::AudioEvent::kOneShot, "call").empty());

  game.Tap(0);
  EXPECT_EQ(game.level().standChosing(), nullptr);
  for (const auto& bird : birds) EXPECT_EQ(MaterialOf(*bird), "normal");

  // Selecting another branch takes every outline off the first.
  game.stand(1).birdsOn[1]->SetIsLockMove(true);
  game.Tap(0);
  game.Tap(2);  // onto the empty branch: the move goes
  game.Tap(1);
  EXPECT_EQ(game.level().standChosing(), &game.stand(1));
  // A locked bird of the run shows the locked outline.
  EXPECT_EQ(MaterialOf(*game.stand(1).birdsOn[1]), "lockOutline");
  EXPECT_EQ(MaterialOf(*game.stand(1).birdsOn[0]), "outline");
  for (const auto& bird : game.stand(2).birdsOn) EXPECT_EQ(MaterialOf(*bird), "normal");
}

TEST(GameplaySelection, AnEmptyBranchCannotBeSelected) {
  GameplayHarness game;
  ASSERT_TRUE(game.BootPlaying(1, MakeLevel({{{0}}, {{}}})));
  game.Tap(1);
  EXPECT_EQ(game.level().standChosing(), nullptr);
}

// ---- a fast player ----

TEST(GameplayFastTaps, ASecondMoveOntoABranchStillReceivingBirdsStacksOnTheData) {
  GameplayHarness game;
  ASSERT_TRUE(game.BootPlaying(1, MakeLevel({{{0, 0}}, {{1, 0}}, {{}}, {{1}}})));
  game.Move(0, 2);
  ASSERT_TRUE(game.level().isBirdFlying);
  // The second source is free, so its bird goes on top of the first move's.
  game.Move(1, 2);
  EXPECT_EQ(game.Colours(), (Colours{{}, {1}, {0, 0, 0}, {1}}));
  EXPECT_EQ(game.undo().stackReturn.size(), 2u);
  EXPECT_EQ(game.undo().lockCount(), 2);

  ASSERT_TRUE(game.WaitCalm());
  const StandingBase& target = game.stand(2);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(target.birdsOn[i]->object().position().x, target.slots[i].posTrans->position().x, 1e-3);
  }
  EXPECT_EQ(game.undo().lockCount(), 0);
}

TEST(GameplayFastTaps, ABranchStillReceivingBirdsCannotGiveThemAndKeepsTheSelection) {
  GameplayHarness game;
  ASSERT_TRUE(game.BootPlaying(1, MakeLevel({{{0, 0}}, {{}}, {{}}, {{1}}})));
  game.Move(0, 1);
  ASSERT_TRUE(game.stand(1).isLockStand);
  game.Tap(1);
  EXPECT_EQ(game.level().standChosing(), &game.stand(1));
  game.Tap(2);
  EXPECT_EQ(game.Colours(), (Colours{{}, {0, 0}, {}, {1}}));
  EXPECT_EQ(game.level().standChosing(), &game.stand(1));

  // Once they have arrived it gives them.
  ASSERT_TRUE(game.app().StepUntil([&] { return !game.stand(1).isLockStand; }, 3));
  game.Tap(2);
  EXPECT_EQ(game.Colours(), (Colours{{}, {}, {0, 0}, {1}}));
}

TEST(GameplayFastTaps, ACompletedBranchIsFullUntilItClears) {
  GameplayHarness game;
  ASSERT_TRUE(game.BootPlaying(1, MakeLevel({{{0, 0, 0}}, {{0}}, {{1, 1}}, {{}}})));
  game.Move(1, 0);
  // Tapped during the completion: the full branch takes the selection.
  game.Move(2, 0);
  EXPECT_EQ(game.level().standChosing(), &game.stand(0));
  EXPECT_EQ(game.Colours(), (Colours{{0, 0, 0, 0}, {}, {1, 1}, {}}));

  // After the fly-off it is an empty branch again and takes birds.
  ASSERT_TRUE(game.WaitCalm());
  game.Tap(0);  // the selected branch, now empty: deselected
  game.Move(2, 0);
  ASSERT_TRUE(game.WaitCalm());
  EXPECT_EQ(game.Colours(), (Colours{{1, 1}, {}, {}, {}}));
}

TEST(GameplayFastTaps, MovesMadeInQuickSuccessionEndAsTheRulesModelSays) {
  GameplayHarness game;
  const LevelConfig config = MakeLevel({{{0, 1, 2, 0}}, {{1, 2, 0, 1}}, {{2, 0, 1, 2}}, {{}}, {{}}});
  ASSERT_TRUE(game.BootPlaying(1, config));
  Board model = Board::FromLevel(config);
  // Each move's source is free when it is tapped, though birds of earlier
  // moves are still in the air.
  const std::vector<std::pair<size_t, size_t>> moves = {{0, 3}, {1, 4}, {2, 0}, {1, 2}};
  for (const auto& [from, to] : moves) {
    game.Move(from, to);
    model.Move(from, to);
    EXPECT_EQ(game.AsBoard(), model) << "after " << from << " -> " << to;
  }
  ASSERT_TRUE(game.WaitCalm());
  EXPECT_EQ(game.AsBoard(), model);
}

// ---- the level start ----

struct ReadinessCase {
  std::string name;
  std::vector<StandSpec> stands;
  int birdsInLevel;
  bool becomesPlayable;
};

class GameplayReadiness : public ::testing::TestWithParam<ReadinessCase> {};

TEST_P(GameplayReadiness, TheLevelPlaysOnceEveryBirdOfItsFileHasLanded) {
  const ReadinessCase& c = GetParam();
  GameplayHarness game;
  game.SetLevel(1, MakeLevel(c.stands));
  game.Boot(1);
  EXPECT_EQ(game.root().state, StateGame::Loading);
  EXPECT_TRUE(game.level().isBirdFlying);
  EXPECT_EQ(game.level().numBirdInLevel(), c.birdsInLevel);
  EXPECT_EQ(game.level().numBirdCount(), 0);
  // Playing exactly when the count of landed birds reaches the file's.
  for (int frame = 0; frame < 300; ++frame) {
    game.app().Step();
    const int landed = game.level().numBirdCount();
    ASSERT_LE(landed, c.birdsInLevel);
    ASSERT_EQ(game.root().state == StateGame::Playing, landed == c.birdsInLevel && c.birdsInLevel > 0)
        << "frame " << frame << ", " << landed << " landed";
  }
  EXPECT_EQ(game.WaitPlaying(5), c.becomesPlayable);
  if (c.becomesPlayable) {
    EXPECT_EQ(game.level().numBirdCount(), c.birdsInLevel);
    EXPECT_FALSE(game.level().isBirdFlying);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, GameplayReadiness,
                         ::testing::Values(ReadinessCase{"EveryBird", {{{0, 1}}, {{1, 0}}, {{}}}, 4, true},
                                           ReadinessCase{"OneBird", {{{3}}}, 1, true},
                                           // A file listing more birds than slots counts birds that never come.
                                           ReadinessCase{"MoreBirdsThanSlots", {{{0, 0, 0, 0, 0}}}, 5, false},
                                           ReadinessCase{"NoBirds", {{{}}, {{}}}, 0, false}),
                         [](const ::testing::TestParamInfo<ReadinessCase>& info) { return info.param.name; });

// A player who taps while the start birds are still flying in moves birds
// that have not landed yet; the level still starts, with every bird where
// the rules put it.
class GameplayStartFlightTaps : public ::testing::TestWithParam<int> {};

TEST_P(GameplayStartFlightTaps, AMoveOfBirdsStillFlyingInNeverHoldsTheLevelBack) {
  const int frame = GetParam();
  GameplayHarness game;
  const LevelConfig config = MakeLevel({{{0, 0, 1}}, {{1, 1}}, {{}}, {{}}});
  game.SetLevel(1, config);
  game.Boot(1);
  game.app().Step(frame);
  ASSERT_EQ(game.root().state, StateGame::Loading) << "the start flights are over by then";
  Board model = Board::FromLevel(config);
  game.Move(0, 2);
  game.Move(1, 3);
  model.Move(0, 2);
  model.Move(1, 3);
  ASSERT_TRUE(game.WaitPlaying(5)) << "a start flight was lost";
  EXPECT_EQ(game.level().numBirdCount(), 5);
  ASSERT_TRUE(game.WaitCalm());
  EXPECT_EQ(game.AsBoard(), model);
  for (const auto& ref : game.level().standsInLevel) {
    for (const auto& bird : ref->birdsOn) {
      EXPECT_TRUE(bird->onGround);
      EXPECT_EQ(bird->object().parent(), ref->parentBird.get()) << "a bird perched on the wrong branch";
    }
  }
}

// From the first frames of the flights to just before the last bird lands.
INSTANTIATE_TEST_SUITE_P(Frames, GameplayStartFlightTaps, ::testing::Values(31, 40, 55, 70));

}  // namespace
}  // namespace puzzle
