// The tutorial hand and the obstacle introduction panels, driven through taps
// on the "GamePlay" scene.
#include "puzzle/tutorial/tutorial_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/scene/camera.h"
#include "platform/attribution/local_attribution.h"
#include "platform/remote/local_remote_platform.h"
#include "platform/remote/remote_config.h"
#include "platform/ui/canvas.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"
#include "puzzle/tutorial/hint_controller.h"
#include "puzzle/support/gameplay_harness.h"
#include "services/ads_analytics/analytics_controller.h"
#include "shell/localization/localization.h"
#include "shell/remote_config/remote_config_controller.h"

namespace puzzle {
namespace {

using ::testing::ElementsAre;
using testing::GameplayHarness;
using testing::MakeLevel;

class TutorialControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { ads_analytics::AnalyticsController::SetFirebaseInitialized(true); }

  TutorialController& tutorial() { return *game.root().tutorialController.get(); }
  engine::Object& hand() { return *tutorial().m_handTutGamePlay.get(); }
  engine::Object* PosTut(size_t id) { return game.stand(id).posTut.get(); }

  // Where an object is on screen: a UI object's middle, else its position.
  engine::Vec2 ScreenOf(engine::Object& o) {
    if (auto onScreen = ui::UiSystem::Of(game.engine()).ScreenPointOf(&o)) return *onScreen;
    return game.engine().camera().WorldToScreen(o.position());
  }
  // The fingertip of the hand on screen.
  engine::Vec2 HandTip() {
    if (ui::Canvas* canvas = hand().GetComponentInParent<ui::Canvas>()) return canvas->WorldToScreen(hand().position());
    return game.engine().camera().WorldToScreen(hand().position());
  }
  // The hand shows and points at this object (its move has ended).
  void ExpectHandAt(engine::Object* target) {
    ASSERT_TRUE(tutorial().HandShown());
    EXPECT_EQ(tutorial().handTarget.get(), target);
    const engine::Vec2 tip = HandTip(), at = ScreenOf(*target);
    EXPECT_NEAR(tip.x, at.x, 1);
    EXPECT_NEAR(tip.y, at.y, 1);
  }
  // The hand is drawn after (over) the UI object `o`: it draws with a
  // canvas that comes after `o`'s. (A hand drawn with the world is hidden
  // under an overlay screen.)
  bool HandDrawsOver(engine::Object& o) {
    ui::Canvas* handCanvas = hand().GetComponentInParent<ui::Canvas>();
    ui::Canvas* under = o.GetComponentInParent<ui::Canvas>();
    if (!handCanvas || !under) return false;
    const std::vector<ui::Canvas*> order = ui::UiSystem::Of(game.engine()).DrawOrder();
    const auto handAt = std::find(order.begin(), order.end(), handCanvas->sortingCanvas());
    const auto underAt = std::find(order.begin(), order.end(), under->sortingCanvas());
    return handAt != order.end() && underAt != order.end() && handAt > underAt;
  }
  // What a player does with the hint: tap where the finger points.
  void TapHand() { game.app().TapAt(HandTip()); }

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
  // What the analytics took in, in order, and the names of its tutorial events.
  const std::vector<remote::AnalyticsRecord>& Analytics() {
    auto& platform = dynamic_cast<remote::LocalRemotePlatform&>(remote::RemotePlatform::Of(game.engine()));
    return platform.localAnalytics().records();
  }
  const std::vector<attribution::AttributionRecord>& Attributions() {
    return dynamic_cast<attribution::LocalAttribution&>(attribution::Attribution::Of(game.engine())).records();
  }
  // The tutorial's analytics events, then its attribution events.
  std::vector<std::string> TutorialEvents() {
    std::vector<std::string> names;
    for (const remote::AnalyticsRecord& r : Analytics()) {
      if (r.kind != remote::AnalyticsRecord::Kind::kEvent) continue;
      if (r.name.find("tutorial") != std::string::npos) names.push_back(r.name);
    }
    for (const attribution::AttributionRecord& r : Attributions()) {
      if (r.name.find("tutorial") != std::string::npos) names.push_back(r.name);
    }
    return names;
  }

  GameplayHarness game;
};

// Two colours over three branches: A = {0,0,0,1}, B = {1,1,1}, C = {0}.
LevelConfig FirstLevel() { return MakeLevel({{{0, 0, 0, 1}}, {{1, 1, 1}}, {{0}}}); }

TEST_F(TutorialControllerTest, TheHandLeadsThroughTheFirstLevelTapByTap) {
  BootWithTutorial(1, FirstLevel());
  ExpectHandAt(PosTut(0));
  EXPECT_THAT(TutorialEvents(), ElementsAre("tutorial_start_1"));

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
  EXPECT_THAT(TutorialEvents(), ElementsAre("tutorial_start_1"));

  // The last move wins: the hand goes away and the tutorial's end is logged.
  game.Tap(2);
  ASSERT_TRUE(game.app().StepUntil([&] { return game.root().state == StateGame::Win; }, 10));
  EXPECT_FALSE(tutorial().HandShown());
  EXPECT_THAT(TutorialEvents(), ElementsAre("tutorial_start_1", "tutorial_end_1", "af_tutorial_completion"));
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
    EXPECT_THAT(TutorialEvents(), ElementsAre("tutorial_start_" + std::to_string(c.level)));
  } else {
    EXPECT_THAT(TutorialEvents(), ::testing::IsEmpty());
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

// ---- undo and add-branch hints, on the gameplay screen's own buttons ----

// A = {0,0,1}, B = {1,1}, C = {}: moving A's 1 onto B leaves a move to undo.
LevelConfig UndoLevel() { return MakeLevel({{{0, 0, 1}}, {{1, 1}}, {{}}}); }

class TutorialHintButtonsTest : public TutorialControllerTest {
 protected:
  engine::Object& ReturnBtn() { return *game.app().Find("GameUI/BoosterBar/ReturnBtn"); }
  engine::Object& BuyStandBtn() { return *game.app().Find("GameUI/BoosterBar/BuyStandBtn"); }
  // The add-branch button takes taps again a moment after the board calms.
  bool WaitBuyStandTakesTaps() {
    ui::Button* button = BuyStandBtn().GetComponent<ui::Button>();
    return game.app().StepUntil([&] { return button->IsInteractable(); }, 2);
  }
};

TEST_F(TutorialHintButtonsTest, TheScreenWiresItsOwnButtons) {
  BootWithTutorial(4, UndoLevel());
  ASSERT_NE(game.app().Find("GameUI/BoosterBar/ReturnBtn"), nullptr);
  ASSERT_NE(game.app().Find("GameUI/BoosterBar/BuyStandBtn"), nullptr);
  EXPECT_EQ(tutorial().returnBtn.get(), &ReturnBtn());
  EXPECT_EQ(tutorial().buyStandBtn.get(), &BuyStandBtn());
  ASSERT_NE(tutorial().iconVideoReturnBtn.get(), nullptr);
  EXPECT_EQ(tutorial().iconVideoReturnBtn->parent(), &ReturnBtn());
}

TEST_F(TutorialHintButtonsTest, TheUndoHandShowsOnTheUndoButtonAndATapThereUndoes) {
  game.profile().SetCurrentNumReturn(2);
  BootWithTutorial(4, UndoLevel());
  const auto start = game.Colours();
  EXPECT_FALSE(tutorial().HandShown());

  game.Move(0, 1);
  ASSERT_TRUE(game.WaitCalm());
  ExpectHandAt(&ReturnBtn());
  EXPECT_TRUE(HandDrawsOver(ReturnBtn()));
  EXPECT_FALSE(tutorial().iconVideoReturnBtn->activeSelf());

  // The player taps where the finger points: the undo button.
  TapHand();
  ASSERT_TRUE(game.WaitCalm());
  EXPECT_EQ(game.Colours(), start);
  EXPECT_EQ(game.profile().CurrentNumReturn(), 1);
  EXPECT_TRUE(game.profile().IsTutedReturn());
  EXPECT_FALSE(tutorial().HandShown());

  // Not again in this level, nor in the next one: undo is learnt.
  game.Move(0, 2);
  ASSERT_TRUE(game.WaitCalm());
  EXPECT_FALSE(tutorial().HandShown());
  BootWithTutorial(5, UndoLevel());
  game.Move(0, 1);
  ASSERT_TRUE(game.WaitCalm());
  EXPECT_NE(tutorial().handTarget.get(), &ReturnBtn());
}

struct UndoHintCase {
  int level;
  bool tutedReturn;
  const char* remoteLevel;  // "level_start_tut_return"; nullptr: the default 4
  bool hand;
};

class TutorialUndoHintTest : public TutorialHintButtonsTest, public ::testing::WithParamInterface<UndoHintCase> {};

TEST_P(TutorialUndoHintTest, FromTheRemoteLevelUntilLearnt) {
  const UndoHintCase c = GetParam();
  game.profile().SetIsTutedReturn(c.tutedReturn);
  if (c.remoteLevel) SetRemote("level_start_tut_return", c.remoteLevel);
  BootWithTutorial(c.level, UndoLevel());
  game.Move(0, 1);
  ASSERT_TRUE(game.WaitCalm());
  EXPECT_EQ(tutorial().HandShown() && tutorial().handTarget.get() == &ReturnBtn(), c.hand);
  EXPECT_TRUE(tutorial().isHintedReturn);
}

INSTANTIATE_TEST_SUITE_P(Cases, TutorialUndoHintTest,
                         ::testing::Values(UndoHintCase{3, false, nullptr, false}, UndoHintCase{4, false, nullptr, true},
                                           UndoHintCase{9, false, nullptr, true}, UndoHintCase{4, true, nullptr, false},
                                           UndoHintCase{6, false, "7", false}, UndoHintCase{7, false, "7", true}));

TEST_F(TutorialHintButtonsTest, TheAddBranchHandShowsOnItsButtonAndATapThereAddsABranch) {
  game.profile().SetIsTutedReturn(true);
  ASSERT_TRUE(game.BootPlaying(5, UndoLevel()));
  // The screen raises the hint a moment after the level starts.
  game.app().Advance(2.5);
  ExpectHandAt(&BuyStandBtn());
  EXPECT_TRUE(HandDrawsOver(BuyStandBtn()));

  ASSERT_TRUE(WaitBuyStandTakesTaps());
  TapHand();
  ASSERT_TRUE(game.WaitCalm());
  EXPECT_EQ(game.level().standsInLevel.size(), 4u);
  EXPECT_TRUE(game.profile().IsTutedBuyStand());
  EXPECT_FALSE(tutorial().HandShown());

  // Learnt: an undo no longer brings it back, nor does the next level.
  game.Move(0, 1);
  ASSERT_TRUE(game.WaitCalm());
  game.app().Tap(&ReturnBtn());
  ASSERT_TRUE(game.WaitCalm());
  EXPECT_FALSE(tutorial().HandShown());
  ASSERT_TRUE(game.BootPlaying(5, UndoLevel()));
  game.app().Advance(3);
  EXPECT_FALSE(tutorial().HandShown());
}

// A player who has learnt neither: the undo hand on the first move, and
// right after that undo the add-branch hand.
TEST_F(TutorialHintButtonsTest, TheAddBranchHandFollowsTheFirstUndo) {
  BootWithTutorial(5, UndoLevel());
  game.app().Advance(2);
  EXPECT_FALSE(tutorial().HandShown()) << "undo is not learnt yet";

  game.Move(0, 1);
  ASSERT_TRUE(game.WaitCalm());
  ExpectHandAt(&ReturnBtn());
  TapHand();
  ExpectHandAt(&BuyStandBtn());
  ASSERT_TRUE(game.WaitCalm());

  ASSERT_TRUE(WaitBuyStandTakesTaps());
  TapHand();
  ASSERT_TRUE(game.WaitCalm());
  EXPECT_EQ(game.level().standsInLevel.size(), 4u);
  EXPECT_TRUE(game.profile().IsTutedReturn());
  EXPECT_TRUE(game.profile().IsTutedBuyStand());
  EXPECT_FALSE(tutorial().HandShown());
}

// Ignored, the add-branch hand stays until the next undo, which raises it
// again: the start-of-level hint comes once, the one after an undo each time.
TEST_F(TutorialHintButtonsTest, AnIgnoredAddBranchHintComesBackAfterEachUndo) {
  game.profile().SetIsTutedReturn(true);
  ASSERT_TRUE(game.BootPlaying(5, UndoLevel()));
  game.app().Advance(2.5);
  ExpectHandAt(&BuyStandBtn());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    game.Move(0, 1);
    ASSERT_TRUE(game.WaitCalm());
    game.app().Tap(&ReturnBtn());
    ExpectHandAt(&BuyStandBtn());
    ASSERT_TRUE(game.WaitCalm());
  }
  EXPECT_FALSE(game.profile().IsTutedBuyStand());
}

// ---- tutorial analytics ----

struct TutorialLogCase {
  bool analyticsReady;
  std::vector<std::string> events;
};

class TutorialAnalyticsTest : public TutorialControllerTest, public ::testing::WithParamInterface<TutorialLogCase> {};

// The attribution event is counted whether or not analytics has started.
TEST_P(TutorialAnalyticsTest, ALevelOneStartAndWinAreLogged) {
  const TutorialLogCase& c = GetParam();
  ads_analytics::AnalyticsController::SetFirebaseInitialized(c.analyticsReady);
  // One move wins: B's bird completes A.
  BootWithTutorial(1, MakeLevel({{{0, 0, 0}}, {{0}}}));
  game.Move(1, 0);
  ASSERT_TRUE(game.app().StepUntil([&] { return game.root().state == StateGame::Win; }, 10));
  EXPECT_EQ(TutorialEvents(), c.events);
  for (const attribution::AttributionRecord& r : Attributions()) {
    if (r.name != "af_tutorial_completion") continue;
    EXPECT_EQ(r.values, (attribution::Values{{"af_success", "1"}, {"af_tutorial_id", "1"}}));
  }
}

INSTANTIATE_TEST_SUITE_P(Readiness, TutorialAnalyticsTest,
                         ::testing::Values(TutorialLogCase{true, {"tutorial_start_1", "tutorial_end_1",
                                                                  "af_tutorial_completion"}},
                                           TutorialLogCase{false, {"af_tutorial_completion"}}));

}  // namespace
}  // namespace puzzle
