// The tutorial hand and the obstacle introduction panels, driven through taps
// on the "GamePlay" scene.
#include "puzzle/tutorial_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/remote/remote_config.h"
#include "platform/ui/canvas.h"
#include "puzzle/game_links.h"
#include "puzzle/hint_controller.h"
#include "puzzle/support/gameplay_harness.h"
#include "shell/localization.h"
#include "shell/remote_config_controller.h"

namespace puzzle {
namespace {

using ::testing::ElementsAre;
using testing::GameplayHarness;
using testing::MakeLevel;

class TutorialControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LevelLogs().logTutLevelStart = [this](int level) { started.push_back(level); };
    LevelLogs().logTutLevelEnd = [this](int level) { ended.push_back(level); };
  }
  void TearDown() override {
    LevelLogs().logTutLevelStart = nullptr;
    LevelLogs().logTutLevelEnd = nullptr;
  }

  TutorialController& tutorial() { return *game.root().tutorialController.get(); }
  engine::Object& hand() { return *tutorial().m_handTutGamePlay.get(); }
  engine::Object* PosTut(size_t id) { return game.stand(id).posTut.get(); }
  // The hand shows and points at this object (its move has ended).
  void ExpectHandAt(engine::Object* target) {
    ASSERT_TRUE(tutorial().HandShown());
    EXPECT_EQ(tutorial().handTarget.get(), target);
    const engine::Vec3 at = hand().position();
    EXPECT_NEAR(at.x, target->position().x, 1e-3);
    EXPECT_NEAR(at.y, target->position().y, 1e-3);
  }
  // Boots a level and waits until the tutorial has started on it.
  void BootWithTutorial(int number, const LevelConfig& config) {
    ASSERT_TRUE(game.BootPlaying(number, config));
    game.app().Advance(Level::kTutorialDelay);
  }
  void SetRemote(const std::string& key, const std::string& value) {
    shell::RemoteConfigController::Values(game.engine())->Update([&](shell::RemoteValues& v) {
      auto config = std::make_shared<remote::ConfigSnapshot>(*v.config);
      config->values[key] = value;
      v.config = config;
      v.keys.insert(key);
      v.fetchDone = true;
    });
  }
  // A world object standing in for a button of the gameplay screen.
  engine::Object* FakeButton(const std::string& name, engine::Vec3 at) {
    engine::Object* o = game.engine().CreateObject(name);
    o->SetPosition(at);
    return o;
  }

  GameplayHarness game;
  std::vector<int> started, ended;
};

// Two colours over three branches: A = {0,0,0,1}, B = {1,1,1}, C = {0}.
LevelConfig FirstLevel() { return MakeLevel({{{0, 0, 0, 1}}, {{1, 1, 1}}, {{0}}}); }

TEST_F(TutorialControllerTest, TheHandLeadsThroughTheFirstLevelTapByTap) {
  BootWithTutorial(1, FirstLevel());
  ExpectHandAt(PosTut(0));
  EXPECT_THAT(started, ElementsAre(1));

  // Choosing A: the hand moves on to B, whose top bird matches.
  game.Tap(0);
  game.app().Advance(TutorialController::kHandMoveSeconds);
  ExpectHandAt(PosTut(1));

  // The move completes B; when B's birds fly off, the hand goes back to A,
  // which has a partner in C, and marks it.
  game.Tap(1);
  ASSERT_TRUE(game.WaitCalm());
  game.app().Advance(TutorialController::kHandMoveSeconds);
  ExpectHandAt(PosTut(0));
  EXPECT_TRUE(game.stand(0).isTargetHint);

  game.Tap(0);
  game.app().Advance(TutorialController::kHandMoveSeconds);
  ExpectHandAt(PosTut(2));
  EXPECT_TRUE(ended.empty());

  // The last move wins: the hand goes away and the tutorial's end is logged.
  game.Tap(2);
  ASSERT_TRUE(game.app().StepUntil([&] { return game.root().state == StateGame::Win; }, 10));
  EXPECT_FALSE(tutorial().HandShown());
  EXPECT_THAT(ended, ElementsAre(1));
}

TEST_F(TutorialControllerTest, DeselectingAMarkedBranchPointsAtItsPartner) {
  BootWithTutorial(2, FirstLevel());
  game.stand(0).isTargetHint = true;
  game.Tap(0);
  game.Tap(0);  // deselects the marked branch
  game.app().Advance(TutorialController::kHandMoveSeconds);
  ExpectHandAt(PosTut(1));
  EXPECT_FALSE(game.stand(0).isTargetHint);
}

struct FirstLevelCase {
  int level;
  bool hand;
};

class TutorialFirstLevelsTest : public TutorialControllerTest,
                                public ::testing::WithParamInterface<FirstLevelCase> {};

TEST_P(TutorialFirstLevelsTest, OnlyLevelsOneAndTwoStartWithTheHand) {
  const FirstLevelCase c = GetParam();
  BootWithTutorial(c.level, FirstLevel());
  EXPECT_EQ(tutorial().HandShown(), c.hand);
  if (c.hand) {
    ExpectHandAt(PosTut(0));
    EXPECT_THAT(started, ElementsAre(c.level));
  } else {
    EXPECT_TRUE(started.empty());
    // Taps do not bring it either.
    game.Tap(0);
    game.app().Advance(TutorialController::kHandMoveSeconds);
    EXPECT_FALSE(tutorial().HandShown());
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, TutorialFirstLevelsTest,
                         ::testing::Values(FirstLevelCase{1, true}, FirstLevelCase{2, true}, FirstLevelCase{3, false}));

// ---- obstacle introductions ----

struct PanelCase {
  bool testFolder;
  int level;
  ExtralPlayType panel;  // None: no panel shows
};

class TutorialPanelTest : public TutorialControllerTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(TutorialPanelTest, TheLevelChoosesThePanel) {
  const PanelCase c = GetParam();
  SetRemote("test_level_cage_boom_ver2", c.testFolder ? "true" : "false");
  BootWithTutorial(c.level, FirstLevel());
  // Whichever obstacle finished showing, the panel is the level's.
  tutorial().ActiveTutExtral(ExtralPlayType::Boom);
  game.app().Advance(TutorialController::kPanelFadeSeconds);
  for (ExtralPlayType kind : {ExtralPlayType::Boom, ExtralPlayType::LockBird, ExtralPlayType::EggLock,
                              ExtralPlayType::SleepBird, ExtralPlayType::LockStand}) {
    ui::CanvasGroup* panel = tutorial().PanelOf(kind);
    ASSERT_NE(panel, nullptr);
    const bool shown = kind == c.panel;
    EXPECT_EQ(panel->object().activeSelf(), shown) << static_cast<int>(kind);
    if (shown) {
      EXPECT_FLOAT_EQ(panel->alpha, 1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, TutorialPanelTest,
                         ::testing::Values(PanelCase{true, 11, ExtralPlayType::Boom},
                                           PanelCase{true, 20, ExtralPlayType::LockBird},
                                           PanelCase{true, 30, ExtralPlayType::SleepBird},
                                           PanelCase{true, 40, ExtralPlayType::EggLock},
                                           PanelCase{true, 50, ExtralPlayType::LockStand},
                                           PanelCase{true, 12, ExtralPlayType::None},
                                           PanelCase{false, 11, ExtralPlayType::None},
                                           PanelCase{false, 30, ExtralPlayType::Boom},
                                           PanelCase{false, 50, ExtralPlayType::LockBird}));

TEST_F(TutorialControllerTest, APanelFadesAtTheNextTouchAndLosesItsEnglishPicturesInFrench) {
  ASSERT_TRUE(shell::Localization::Current().SetLanguage("French"));
  BootWithTutorial(20, FirstLevel());
  tutorial().ActiveTutExtral(ExtralPlayType::LockBird);
  game.app().Advance(TutorialController::kPanelFadeSeconds);
  ui::CanvasGroup* panel = tutorial().PanelOf(ExtralPlayType::LockBird);
  ASSERT_TRUE(panel->object().activeSelf());
  ASSERT_FALSE(tutorial().listTutIcons.empty());
  for (const engine::ObjectRef& icon : tutorial().listTutIcons) EXPECT_FALSE(icon->activeSelf());

  tutorial().DeActiveTutExtral(true);
  EXPECT_TRUE(panel->object().activeSelf());  // still fading
  game.app().Advance(TutorialController::kPanelFadeSeconds + 0.05);
  EXPECT_FALSE(panel->object().activeSelf());
  EXPECT_FLOAT_EQ(panel->alpha, 0);
}

// The cage introduction: A = {1,0,0}, B = {0,1,1}, C = {0}, D = {1}. The
// hand starts on branch 1 (B) and, after each tap, points at where the tapped
// branch's run can go, until the cage opens.
TEST_F(TutorialControllerTest, TheCageIntroductionPointsFromTheStartBranchUntilSolved) {
  BootWithTutorial(20, MakeLevel({{{1, 0, 0}}, {{0, 1, 1}}, {{0}}, {{1}}}));
  // As the cage calls it when its show animation ends.
  tutorial().ActiveTutExtral(ExtralPlayType::LockBird);
  tutorial().ActiveHintLockBird();
  EXPECT_TRUE(tutorial().isTutLevelExtral);
  ExpectHandAt(PosTut(1));

  // B's run of 1s can go onto D, the first branch topped with a 1.
  game.Tap(1);
  game.app().Advance(TutorialController::kHandMoveSeconds);
  ExpectHandAt(PosTut(3));
  EXPECT_EQ(tutorial().numClickStand, 1);

  game.Tap(3);
  ASSERT_TRUE(game.WaitCalm());
  EXPECT_EQ(tutorial().numClickStand, 2);

  // Solved: the hand goes and taps no longer move it.
  tutorial().DoneTutExtral();
  EXPECT_TRUE(tutorial().doneTutExtral);
  EXPECT_FALSE(tutorial().HandShown());
  game.Tap(0);
  game.app().Advance(TutorialController::kHandMoveSeconds);
  EXPECT_FALSE(tutorial().HandShown());
}

// The shipped cage introduction level, with its real cage: when the cage
// has shown, its panel shows and the hand starts on branch 1; the next touch
// fades the panel.
TEST_F(TutorialControllerTest, TheShippedCageLevelIntroducesItsCage) {
  game.Boot(20);
  ASSERT_TRUE(game.WaitPlaying());
  ui::CanvasGroup* panel = tutorial().PanelOf(ExtralPlayType::LockBird);
  ASSERT_TRUE(game.app().StepUntil([&] { return panel->object().activeSelf() && panel->alpha == 1; }, 10));
  EXPECT_TRUE(tutorial().isTutLevelExtral);
  ASSERT_TRUE(game.app().StepUntil([&] { return tutorial().HandShown(); }, 2));
  EXPECT_EQ(tutorial().handTarget.get(), PosTut(1));

  game.Tap(1);
  game.app().Advance(TutorialController::kPanelFadeSeconds + 0.05);
  EXPECT_FALSE(panel->object().activeSelf());
  EXPECT_EQ(tutorial().numClickStand, 1);
}

TEST_F(TutorialControllerTest, TheBombIntroductionHasNoHand) {
  BootWithTutorial(11, FirstLevel());
  tutorial().ActiveHintLockBird();
  EXPECT_FALSE(tutorial().isTutLevelExtral);
  EXPECT_FALSE(tutorial().HandShown());
}

// ---- undo and add-branch hints ----

class TutorialHintButtonsTest : public TutorialControllerTest {
 protected:
  void WireButtons() {
    returnBtn = FakeButton("ReturnBtn", {-2, -4, 0});
    buyStandBtn = FakeButton("BuyStandBtn", {2, -4, 0});
    icon = FakeButton("IconVideo", {-2, -4, 0});
    tutorial().returnBtn = returnBtn->ref();
    tutorial().buyStandBtn = buyStandBtn->ref();
    tutorial().iconVideoReturnBtn = icon->ref();
  }
  engine::Object* returnBtn = nullptr;
  engine::Object* buyStandBtn = nullptr;
  engine::Object* icon = nullptr;
};

TEST_F(TutorialHintButtonsTest, TheUndoHintShowsAfterTheFirstMoveOnlyAndUndoEndsIt) {
  BootWithTutorial(4, MakeLevel({{{0, 0, 1}}, {{1, 1}}, {{}}}));
  WireButtons();
  EXPECT_FALSE(tutorial().HandShown());

  game.Move(0, 1);
  ASSERT_TRUE(game.WaitCalm());
  ExpectHandAt(returnBtn);
  EXPECT_FALSE(icon->activeSelf());

  // Undo: the hand goes and the video icon is back.
  ASSERT_TRUE(game.undo().Return());
  EXPECT_FALSE(tutorial().HandShown());
  EXPECT_TRUE(icon->activeSelf());
  ASSERT_TRUE(game.WaitCalm());

  // A second move in the same level does not bring it back.
  game.Move(0, 2);
  ASSERT_TRUE(game.WaitCalm());
  EXPECT_FALSE(tutorial().HandShown());
}

struct UndoHintCase {
  int level;
  bool tutedReturn;
  bool hand;
};

class TutorialUndoHintTest : public TutorialHintButtonsTest, public ::testing::WithParamInterface<UndoHintCase> {};

TEST_P(TutorialUndoHintTest, FromTheRemoteLevelUntilLearnt) {
  const UndoHintCase c = GetParam();
  game.profile().SetIsTutedReturn(c.tutedReturn);
  BootWithTutorial(c.level, MakeLevel({{{0, 0, 1}}, {{1, 1}}, {{}}}));
  WireButtons();
  game.Move(0, 1);
  ASSERT_TRUE(game.WaitCalm());
  EXPECT_EQ(tutorial().HandShown(), c.hand);
  EXPECT_TRUE(tutorial().isHintedReturn);
}

INSTANTIATE_TEST_SUITE_P(Cases, TutorialUndoHintTest,
                         ::testing::Values(UndoHintCase{3, false, false}, UndoHintCase{4, false, true},
                                           UndoHintCase{9, false, true}, UndoHintCase{4, true, false}));

TEST_F(TutorialHintButtonsTest, TheAddBranchHintFollowsTheUndoHint) {
  game.profile().SetIsTutedReturn(true);
  ASSERT_TRUE(game.BootPlaying(5, MakeLevel({{{0, 0, 1}}, {{1, 1}}, {{}}})));
  WireButtons();
  // The gameplay screen makes the once-only call itself, 2.5 s in.
  game.app().Advance(3);
  ExpectHandAt(buyStandBtn);
  tutorial().OnClickHintBuyStandBtn();
  EXPECT_FALSE(tutorial().HandShown());
  // Once-only calls do nothing the second time; the call after an undo does.
  tutorial().ActiveHintBuyStandBtn(true);
  EXPECT_FALSE(tutorial().HandShown());
  tutorial().ActiveHintBuyStandBtn(false);
  EXPECT_TRUE(tutorial().HandShown());

  // Learnt: never again.
  tutorial().OnClickHintBuyStandBtn();
  game.profile().SetIsTutedBuyStand(true);
  tutorial().ActiveHintBuyStandBtn(false);
  EXPECT_FALSE(tutorial().HandShown());
}

TEST_F(TutorialHintButtonsTest, TheAddBranchHintWaitsForUndoToBeLearnt) {
  BootWithTutorial(5, MakeLevel({{{0, 0, 1}}, {{1, 1}}, {{}}}));
  WireButtons();
  tutorial().ActiveHintBuyStandBtn(false);
  EXPECT_FALSE(tutorial().HandShown());
}

}  // namespace
}  // namespace puzzle
