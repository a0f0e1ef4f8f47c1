// The campaign screen's boosters, driven by taps on its buttons.
#include "puzzle/game_scene.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "puzzle/gameplay_parts.h"
#include "puzzle/extral_play_controller.h"
#include "puzzle/support/extral_harness.h"
#include "puzzle/support/gameplay_harness.h"
#include "services/ads_analytics/admob_ads.h"

namespace puzzle {
namespace {

using ads_analytics::AdmobAds;
using testing::GameplayHarness;
using testing::MakeLevel;

// Level 5: the first level that shows both the undo and the add-branch button.
constexpr int kLevel = 5;

// Each test gets a fresh fixture. Tests that run a table of cases leave `game` unbooted and build
// a local harness per case, so stock and level state cannot leak from one case to the next.
class GameSceneTest : public ::testing::Test {
 protected:
  // Availability is static and outlives a harness, so it is reset on both sides: a test that turns
  // ads off must not decide how the next one runs.
  void SetUp() override { AdmobAds::SetRewardedAvailable(true); }
  void TearDown() override { AdmobAds::SetRewardedAvailable(true); }

  // Boots the level with an ad service in the scene, as the app root gives.
  void Boot(const LevelConfig& config) {
    // A failed ASSERT returns from Boot only, not from the test that called it. Stock that should
    // show on the buttons from the start has to be set in the profile before this call.
    ASSERT_TRUE(game.BootPlaying(kLevel, config));
    game.engine().CreateObject("Ads")->AddComponent<AdmobAds>();
  }
  // Looked up by path on each call, so no pointer is held between calls. ButtonOf dereferences the
  // result, so the name must exist.
  engine::Object* Button(const std::string& name) { return game.engine().Find("GameUI/BoosterBar/" + name); }
  ui::Button& ButtonOf(const std::string& name) { return *Button(name)->GetComponent<ui::Button>(); }
  bool TapButton(const std::string& name) { return game.app().Tap(Button(name)); }
  // The rewarded video plays, then rewards.
  void WaitVideo() { game.app().Advance(AdmobAds::kRewardSeconds + 0.3); }
  // Gives an empty string when the button has no number label, so a missing badge fails a
  // comparison instead of crashing.
  std::string BadgeText(const std::string& button) {
    engine::Object* num = Button(button)->Find("NumObj/Num");
    return num ? num->GetComponent<ui::Text>()->text : "";
  }
  bool Shown(const std::string& button, const std::string& child) {
    engine::Object* o = Button(button)->Find(child);
    return o && o->activeInHierarchy();
  }

  GameplayHarness game;
  // Branch 0 holds three 1s over a 2; moving them to the empty branch 1 is one move.
  const LevelConfig oneMove = MakeLevel({{{2, 1, 1, 1}}, {{}}, {{2}}});
  // What Colours() gives before and after Move(0, 1), each branch bottom first. The three 1s
  // travel together, which is why a single undo brings `start` back.
  const std::vector<std::vector<int>> start{{2, 1, 1, 1}, {}, {2}};
  const std::vector<std::vector<int>> moved{{2}, {1, 1, 1}, {2}};
};

// Follows one undo from stock: the button is dead until a move is made, then one tap restores the
// board, takes the stock from 2 to 1 and leaves the button dead again.
TEST_F(GameSceneTest, UndoFromStockSpendsOneAndUndoesTheMove) {
  game.profile().SetCurrentNumReturn(2);
  Boot(oneMove);
  EXPECT_EQ(BadgeText("ReturnBtn"), "2");
  // Nothing to undo before the first move.
  EXPECT_FALSE(ButtonOf("ReturnBtn").IsInteractable());
  // Click goes to the button directly rather than through a tap on the screen, so it shows that
  // the disabled button itself ignores it and the stock stays at 2.
  ButtonOf("ReturnBtn").Click();
  EXPECT_EQ(game.profile().CurrentNumReturn(), 2);
  game.Move(0, 1);
  ASSERT_TRUE(game.WaitCalm());
  ASSERT_EQ(game.Colours(), moved);
  ASSERT_TRUE(ButtonOf("ReturnBtn").IsInteractable());

  ASSERT_TRUE(TapButton("ReturnBtn"));
  ASSERT_TRUE(game.WaitCalm());
  EXPECT_EQ(game.Colours(), start);
  EXPECT_EQ(game.profile().CurrentNumReturn(), 1);
  EXPECT_EQ(BadgeText("ReturnBtn"), "1");
  EXPECT_TRUE(game.profile().IsTutedReturn());
  // Nothing left to undo.
  EXPECT_FALSE(ButtonOf("ReturnBtn").IsInteractable());
}

TEST_F(GameSceneTest, UndoWithNoStockIsPaidWithAVideo) {
  struct Case {
    const char* name;
    bool adAvailable;
    int stockAfterVideo;
  };
  // With an ad the stock goes 0 -> 3, and the second tap spends one, leaving 2. Without an ad it
  // stays 0 after the first tap.
  const Case cases[] = {{"reward gives three undos", true, 3}, {"no ad leaves the stock", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameplayHarness local;
    local.profile().SetCurrentNumReturn(0);
    ASSERT_TRUE(local.BootPlaying(kLevel, oneMove));
    local.engine().CreateObject("Ads")->AddComponent<AdmobAds>();
    AdmobAds::SetRewardedAvailable(c.adAvailable);
    engine::Object* undoBtn = local.engine().Find("GameUI/BoosterBar/ReturnBtn");
    // With nothing in stock the video icon takes the place of the number, and its caption names
    // the reward.
    ASSERT_TRUE(undoBtn->Find("IconVideo")->activeInHierarchy());
    EXPECT_FALSE(undoBtn->Find("NumObj")->activeInHierarchy());
    EXPECT_EQ(undoBtn->Find("IconVideo/Caption")->GetComponent<ui::Text>()->text, "+3");
    // A move comes first because the undo button takes no input while there is nothing to undo.
    local.Move(0, 1);
    ASSERT_TRUE(local.WaitCalm());

    ASSERT_TRUE(local.app().Tap(undoBtn));
    local.app().Advance(AdmobAds::kRewardSeconds + 0.3);
    ASSERT_TRUE(local.WaitCalm());
    // The video buys undos; it makes none itself.
    EXPECT_EQ(local.Colours(), moved);
    EXPECT_EQ(local.profile().CurrentNumReturn(), c.stockAfterVideo);
    EXPECT_EQ(undoBtn->Find("NumObj")->activeInHierarchy(), c.stockAfterVideo > 0);

    // Ads are on for the second tap in both cases, so what it does depends only on the stock: with
    // 3 it undoes the move, with 0 it turns to a video and the board stays as it was.
    AdmobAds::SetRewardedAvailable(true);
    ASSERT_TRUE(local.app().Tap(undoBtn));
    ASSERT_TRUE(local.WaitCalm());
    if (c.stockAfterVideo > 0) {
      EXPECT_EQ(local.Colours(), start);
      EXPECT_EQ(local.profile().CurrentNumReturn(), c.stockAfterVideo - 1);
    } else {
      // Still no stock: this tap asked for another video instead.
      EXPECT_EQ(local.Colours(), moved);
    }
  }
}

TEST_F(GameSceneTest, AddBranchOncePerLevel) {
  struct Case {
    const char* name;
    int stock;
    bool tuted;
    bool adAvailable;
    bool added;
    int stockAfter;
  };
  // The columns are stock, tuted, adAvailable, added and stockAfter. The free first use runs with
  // no stock and no ad, so nothing else could have paid for the branch; the last case differs from
  // it only in the tuted flag and gets no branch.
  const Case cases[] = {
      {"from stock", 2, true, true, true, 1},
      {"first use is free", 0, false, false, true, 0},
      {"no stock: video", 0, true, true, true, 0},
      {"no stock, no ad", 0, true, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameplayHarness local;
    local.profile().SetCurrentNumAddBranch(c.stock);
    local.profile().SetIsTutedBuyStand(c.tuted);
    ASSERT_TRUE(local.BootPlaying(kLevel, oneMove));
    local.engine().CreateObject("Ads")->AddComponent<AdmobAds>();
    AdmobAds::SetRewardedAvailable(c.adAvailable);
    // The button comes on a moment after the start.
    local.app().Advance(3.5);
    engine::Object* btn = local.engine().Find("GameUI/BoosterBar/BuyStandBtn");
    ASSERT_TRUE(btn->GetComponent<ui::Button>()->IsInteractable());
    const size_t before = local.level().standsInLevel.size();

    ASSERT_TRUE(local.app().Tap(btn));
    // The wait for a video is the same in every case, so a branch that came late where none is due
    // would still be seen.
    local.app().Advance(AdmobAds::kRewardSeconds + 0.3);
    ASSERT_TRUE(local.WaitCalm());
    EXPECT_EQ(local.level().standsInLevel.size(), before + (c.added ? 1 : 0));
    EXPECT_EQ(local.profile().CurrentNumAddBranch(), c.stockAfter);
    // The free use turns the flag on, which is what ends the free offer; in the other cases it was
    // on already.
    EXPECT_EQ(local.profile().IsTutedBuyStand(), c.tuted || c.added);
    if (!c.added) continue;
    EXPECT_FALSE(btn->GetComponent<ui::Button>()->IsInteractable());
    // A second branch in the same level is impossible, even with stock.
    local.profile().SetCurrentNumAddBranch(5);
    local.app().Advance(1);
    // The tap's result is not checked, as the button is disabled by now; the branch count and the
    // untouched stock of 5 are the proof.
    local.app().Tap(btn);
    local.app().Advance(1);
    EXPECT_EQ(local.level().standsInLevel.size(), before + 1);
    EXPECT_EQ(local.profile().CurrentNumAddBranch(), 5);
  }
}

TEST_F(GameSceneTest, SkipWinsTheLevelOnce) {
  Boot(oneMove);
  const int iqBefore = game.root().iqScoreController->score;
  ASSERT_TRUE(TapButton("SkipBtn"));
  // Nothing happens before the video has played.
  EXPECT_EQ(game.root().state, StateGame::Playing);
  WaitVideo();
  EXPECT_EQ(game.root().state, StateGame::Win);
  EXPECT_EQ(game.profile().CurrentLevel(), kLevel + 1);
  // One point per branch that holds a bird in the level file.
  EXPECT_EQ(game.root().iqScoreController->score, iqBefore + 2);

  // A second reward on a level already won moves nothing on.
  ButtonOf("SkipBtn").Click();
  WaitVideo();
  // The level went from 5 to 6 with the first reward; counting the second one too would give 7.
  EXPECT_EQ(game.profile().CurrentLevel(), kLevel + 1);
}

TEST_F(GameSceneTest, SkipWithNoAdChangesNothing) {
  Boot(oneMove);
  AdmobAds::SetRewardedAvailable(false);
  ASSERT_TRUE(TapButton("SkipBtn"));
  // Waits as long as a video would take, so a reward given by mistake would have arrived before
  // the checks.
  WaitVideo();
  EXPECT_EQ(game.root().state, StateGame::Playing);
  EXPECT_EQ(game.profile().CurrentLevel(), kLevel);
}

TEST_F(GameSceneTest, BoosterButtonsAppearByLevel) {
  struct Case {
    int level;
    bool undo;
    bool addBranch;
  };
  // Levels 3, 4 and 5 stand on both sides of each threshold: undo starts at 4, the add-branch
  // button at 5.
  for (const Case& c : {Case{3, false, false}, Case{4, true, false}, Case{5, true, true}}) {
    SCOPED_TRACE(c.level);
    GameplayHarness local;
    ASSERT_TRUE(local.BootPlaying(c.level, oneMove));
    local.app().Step(2);
    EXPECT_EQ(local.engine().Find("GameUI/BoosterBar/ReturnBtn")->activeInHierarchy(), c.undo);
    EXPECT_EQ(local.engine().Find("GameUI/BoosterBar/BuyStandBtn")->activeInHierarchy(), c.addBranch);
  }
}

TEST_F(GameSceneTest, ReplayLoadsTheLevelAgainFromItsStart) {
  Boot(oneMove);
  game.Move(0, 1);
  ASSERT_TRUE(game.WaitCalm());
  ASSERT_EQ(game.Colours(), moved);
  // Kept only to compare addresses and never dereferenced, since the replay replaces the
  // controller. Without waiting for the change, WaitPlaying could be satisfied by the old level,
  // which is still playing.
  const GamePlayController* before = GamePlayController::Instance();
  ASSERT_TRUE(TapButton("ReplayBtn"));
  ASSERT_TRUE(game.app().StepUntil([&] { return GamePlayController::Instance() != before; }, 2));
  ASSERT_TRUE(game.WaitPlaying());
  ASSERT_TRUE(game.WaitCalm());
  EXPECT_EQ(game.Colours(), start);
  EXPECT_EQ(game.profile().CurrentLevel(), kLevel);
}

TEST_F(GameSceneTest, TheRemoverOfAOneKindLevelEndsItsObstacles) {
  struct Case {
    const char* name;
    int stock;
    bool adAvailable;
    bool removed;
    int stockAfter;
  };
  // From stock the count goes 2 -> 1. A video pays for this one use and leaves the stock at 0,
  // unlike the undo video, which adds three to the stock.
  const Case cases[] = {
      {"from stock", 2, false, true, 1},
      {"no stock: video", 0, true, true, 0},
      {"no stock, no ad", 0, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameplayHarness local;
    local.profile().SetCurrentNumRemoveBomb(c.stock);
    // A bomb sits on the top bird of branches 0 and 1. Their count of 8 is well above the one move
    // made below, so no bomb goes off during the test.
    const LevelConfig bombs = testing::WithExtrals({{{0, 1}}, {{1, 0}}, {{}}}, {testing::OnBird(ExtralPlayType::Boom, 0, 0, {8}),
                                                                          testing::OnBird(ExtralPlayType::Boom, 1, 0, {8})});
    ASSERT_TRUE(local.BootPlaying(kLevel, bombs));
    local.engine().CreateObject("Ads")->AddComponent<AdmobAds>();
    AdmobAds::SetRewardedAvailable(c.adAvailable);
    ExtralPlayController* extrals = local.root().extralPlayController.get();
    // The obstacles are set up some time after the level starts playing, so the button is looked
    // at only once they are ready.
    ASSERT_TRUE(local.app().StepUntil([&] { return extrals->IsExtralsReady(); }, 5));
    engine::Object* btn = local.engine().Find("GameUI/ExtralBtn");
    ASSERT_NE(btn, nullptr);
    ASSERT_TRUE(btn->activeInHierarchy());
    EXPECT_EQ(btn->Find("NumObj")->activeInHierarchy(), c.stock > 0);
    EXPECT_EQ(btn->Find("IconVideo")->activeInHierarchy(), c.stock == 0);
    if (c.stock > 0) {
      EXPECT_EQ(btn->Find("NumObj/Num")->GetComponent<ui::Text>()->text, std::to_string(c.stock));
    }
    ASSERT_TRUE(btn->GetComponent<ui::Button>()->IsInteractable());

    ASSERT_TRUE(local.app().Tap(btn));
    local.app().Advance(AdmobAds::kRewardSeconds + 0.3);
    // The equality works both ways: both bombs must have ended when the remover was paid for, and
    // neither when it was not.
    for (ExtralPlayBase* bomb : extrals->OfType(ExtralPlayType::Boom)) {
      EXPECT_EQ(bomb->state == StateExtral::Success, c.removed);
    }
    EXPECT_EQ(local.profile().CurrentNumRemoveBomb(), c.stockAfter);
    EXPECT_EQ(btn->GetComponent<ui::Button>()->IsInteractable(), !c.removed);
    if (!c.removed) continue;
    // Spent for the level: the end of a move does not bring it back.
    local.Move(0, 2);
    ASSERT_TRUE(local.WaitCalm());
    EXPECT_FALSE(btn->GetComponent<ui::Button>()->IsInteractable());
  }
}

TEST_F(GameSceneTest, ALevelWithoutObstaclesShowsNoRemover) {
  Boot(oneMove);
  game.app().Step(30);
  // activeSelf asks about the button itself, so a hidden parent could not make this pass.
  EXPECT_FALSE(game.engine().Find("GameUI/ExtralBtn")->activeSelf());
}

}  // namespace
}  // namespace puzzle
