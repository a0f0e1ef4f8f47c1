// A player wins levels by the solver's moves, tapping branches: levels 1 to
// 20 of the shipped folder one after the other through the level-end popups,
// and each obstacle's introduction level of both folders booted on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "economy/screens/accumulation/reward_congratulation_box.h"
#include "platform/remote/remote_config.h"
#include "platform/ui/canvas.h"
#include "platform/ui/selectable.h"
#include "progression/level_end/dialogue_rate.h"
#include "progression/level_end/win_box.h"
#include "puzzle/model/board_obstacles.h"
#include "puzzle/model/board_solver.h"
#include "puzzle/obstacles/extral_play_controller.h"
#include "puzzle/support/gameplay_harness.h"
#include "puzzle/support/solver_play.h"
#include "puzzle/tutorial/tutorial_controller.h"
#include "shell/remote_config/remote_config_controller.h"

namespace puzzle {
namespace {

using testing::GameplayHarness;
using testing::ObstaclesReady;
using testing::PlayOutBySolver;

constexpr int kLastLevel = 20;

// One game lives through all the levels. Only level 1 is booted; each later level is reached by
// tapping a popup button, so profile progress carries over as it does for a player.
TEST(Playthrough, LevelsOneToTwentyByTheSolversTapsEndOnLevelTwentyOne) {
  GameplayHarness game;
  game.Boot(1);
  for (int number = 1; number <= kLastLevel; ++number) {
    SCOPED_TRACE("level " + std::to_string(number));
    ASSERT_TRUE(game.WaitPlaying());
    ASSERT_EQ(game.level().levelName, LevelResourceName(true, number));
    // A fatal failure inside the helper only returns from the helper, so without this wrapper the
    // loop would go on with a level that was not won.
    ASSERT_NO_FATAL_FAILURE(PlayOutBySolver(game));
    EXPECT_EQ(game.profile().CurrentLevel(), number + 1);

    // Rating levels ask for a rating instead of the win popup; either leads on.
    ASSERT_TRUE(game.app().StepUntil(
        [] { return progression::WinBox::instance() || progression::DialogueRate::instance(); }, 2));
    // Read before the tap further down dismisses the popup; it decides which popup's button gets
    // tapped.
    const bool rating = game.root().IsShowRate();
    game.app().Advance(0.6);  // the panel scales in
    EXPECT_EQ(rating, number == 5 || number == 11);
    // The board has to be looked at here, because the tap below leads on to the next level and its
    // own birds.
    if (number == kLastLevel) {
      // Everything flew off the board.
      for (const auto& stand : game.level().standsInLevel) EXPECT_TRUE(stand->birdsOn.empty());
      for (const BirdBase* bird : game.engine().FindObjectsOfType<BirdBase>()) EXPECT_TRUE(bird->isFlyOut);
    }
    if (rating) {
      ASSERT_NE(progression::DialogueRate::instance(), nullptr);
      game.app().Tap(&progression::DialogueRate::instance()->btnClose->object());
    } else {
      progression::WinBox* win = progression::WinBox::instance();
      ASSERT_NE(win, nullptr);
      // The first checkpoint of the accumulated skin reward is level 15: its
      // congratulation popup leads on instead of the win popup.
      const bool checkpoint = !win->nextLevelBtn->object().activeInHierarchy();
      // An inactive next button on the win popup is the sign of a checkpoint, and within these
      // twenty levels that may happen at level 15 only.
      EXPECT_EQ(checkpoint, number == 15);
      if (checkpoint) {
        ASSERT_TRUE(game.app().StepUntil(
            [] {
              const auto* box = economy::RewardCongratulationBox::instance();
              return box && box->object().activeSelf();
            },
            3));
        // The box being active is not enough to tap it, as its button appears later than the box.
        game.app().Advance(2);  // its next button pops in
        game.app().Tap(&economy::RewardCongratulationBox::instance()->nextLevelBtn->object());
      } else {
        game.app().Tap(&win->nextLevelBtn->object());
      }
    }
    // Gives the tap a frame to act before the wait for the next level begins.
    game.app().Step();
  }
  // The loop also taps on after level 20, so by now level 21 should be loaded, not just recorded
  // in the profile.
  ASSERT_TRUE(game.WaitPlaying());
  EXPECT_EQ(game.profile().CurrentLevel(), kLastLevel + 1);
  EXPECT_EQ(game.level().levelName, LevelResourceName(true, kLastLevel + 1));
}

// ---- the obstacle introduction levels ----

struct Introduction {
  bool testFolder;  // the remote switch "test_level_cage_boom_ver2"
  int level;
  // The level's records must contain this kind, and its panel must be the only one showing.
  ExtralPlayType kind;
  // The branch the hand starts at; -1: the kind has no hand.
  int handBranch;
};

// GoogleTest prints the parameter through this operator, so a failing case reads as
// "LevelsTest/11" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Introduction& c) {
  return out << (c.testFolder ? "LevelsTest" : "Levels") << "/" << c.level;
}

// The game is built but not booted by the fixture, which leaves each test room to set the folder
// switch first.
class IntroductionPlaythroughTest : public ::testing::TestWithParam<Introduction> {
 protected:
  // Sets the switch as if a fetch had delivered it: the value is stored as text, its key is added
  // to the known keys and the fetch is marked done, all within one update.
  void SetFolderSwitch(bool testFolder) {
    shell::RemoteConfigController::Values(game.engine())->Update([&](shell::RemoteValues& v) {
      // The snapshot is copied, changed and then swapped in, so whoever still holds the old
      // pointer keeps seeing unchanged values.
      auto config = std::make_shared<remote::ConfigSnapshot>(*v.config);
      const std::string key = "test_level_cage_boom_ver2";
      config->values[key] = testFolder ? "true" : "false";
      v.config = config;
      v.keys.insert(key);
      v.fetchDone = true;
    });
  }
  TutorialController& tutorial() { return *game.root().tutorialController.get(); }
  // The introduction panels that show now.
  std::vector<ExtralPlayType> ShownPanels() {
    std::vector<ExtralPlayType> shown;
    // The result follows this order, whatever order the panels appeared in. A kind without a panel
    // is passed over.
    for (ExtralPlayType kind : {ExtralPlayType::Boom, ExtralPlayType::LockBird, ExtralPlayType::EggLock,
                                ExtralPlayType::SleepBird, ExtralPlayType::LockStand}) {
      const ui::CanvasGroup* panel = tutorial().PanelOf(kind);
      if (panel && panel->object().activeInHierarchy()) shown.push_back(kind);
    }
    return shown;
  }

  GameplayHarness game;
};

// Checks the level's data first, then the panel and the hand, then plays the level out, so a
// failure shows whether the data, the introduction or the play is at fault.
TEST_P(IntroductionPlaythroughTest, BootedOnItsOwnItShowsItsPanelAndIsWonByTaps) {
  const Introduction c = GetParam();
  // Must come before Boot, since the switch decides which folder the level is loaded from.
  SetFolderSwitch(c.testFolder);
  game.Boot(c.level);
  ASSERT_TRUE(game.WaitPlaying());
  ASSERT_EQ(game.level().levelName, LevelResourceName(c.testFolder, c.level));
  ASSERT_TRUE(game.level().levelConfig.has_value());
  const auto& records = game.level().levelConfig->extralsConfig;
  ASSERT_TRUE(std::any_of(records.begin(), records.end(), [&](const ExtralPlayData& r) { return r.type == c.kind; }))
      << "the level carries no obstacle of the kind it introduces";

  // The panel is judged only after the obstacles are ready and a full fade time has passed;
  // earlier its alpha could still be below 1.
  ASSERT_TRUE(game.app().StepUntil([&] { return ObstaclesReady(game); }, 5));
  game.app().Advance(TutorialController::kPanelFadeSeconds);
  // Comparing with a list of one also rules out a second panel showing beside the expected one.
  EXPECT_EQ(ShownPanels(), std::vector<ExtralPlayType>{c.kind});
  EXPECT_FLOAT_EQ(tutorial().PanelOf(c.kind)->alpha, 1);
  if (c.handBranch >= 0) {
    EXPECT_TRUE(tutorial().isTutLevelExtral);
    ASSERT_TRUE(tutorial().HandShown());
    // Branches count from 0, so a handBranch of 1 means the second stand. The pointers are
    // compared, so the hand must aim at that stand's own anchor and not merely at the same
    // position.
    EXPECT_EQ(tutorial().handTarget.get(), game.stand(static_cast<size_t>(c.handBranch)).posTut.get());
  } else {
    EXPECT_FALSE(tutorial().isTutLevelExtral);
  }

  // The callback receives the index of the move. Only index 0 is checked, as that is where the
  // panel has to disappear.
  ASSERT_NO_FATAL_FAILURE(PlayOutBySolver(game, [&](size_t move) {
    // The first touch fades the panel out.
    if (move == 0) {
      EXPECT_TRUE(ShownPanels().empty());
    }
  }));
  EXPECT_EQ(game.profile().CurrentLevel(), c.level + 1);
  // Solving the obstacle ended the hand tutorial.
  EXPECT_EQ(tutorial().doneTutExtral, c.handBranch >= 0);
}

// Both folders introduce the same five kinds with the same hand branches but at different levels:
// Boom comes at 11 in one and at 30 in the other.
INSTANTIATE_TEST_SUITE_P(
    BothFolders, IntroductionPlaythroughTest,
    ::testing::Values(Introduction{true, 11, ExtralPlayType::Boom, -1},
                      Introduction{true, 20, ExtralPlayType::LockBird, 1},
                      Introduction{true, 30, ExtralPlayType::SleepBird, 1},
                      Introduction{true, 40, ExtralPlayType::EggLock, 0},
                      Introduction{true, 50, ExtralPlayType::LockStand, 2},
                      Introduction{false, 30, ExtralPlayType::Boom, -1},
                      Introduction{false, 50, ExtralPlayType::LockBird, 1},
                      Introduction{false, 70, ExtralPlayType::SleepBird, 1},
                      Introduction{false, 100, ExtralPlayType::EggLock, 0},
                      Introduction{false, 120, ExtralPlayType::LockStand, 2}),
    [](const ::testing::TestParamInfo<Introduction>& info) {
      // Test names may not contain a slash, so the printed form above cannot serve here. The
      // folder prefix is needed because levels 30 and 50 occur in both folders and names must be
      // unique.
      return std::string(info.param.testFolder ? "LevelsTest_" : "Levels_") + std::to_string(info.param.level);
    });

}  // namespace
}  // namespace puzzle
