// The obstacle removers of the campaign screen, driven by taps: the single
// button of a one-kind level, and on levels with more kinds the combination
// button, its toggle and the drop-down list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/sprite_renderer.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "puzzle/obstacles/extral_play_controller.h"
#include "puzzle/screen/game_scene.h"
#include "puzzle/support/extral_harness.h"
#include "puzzle/support/gameplay_harness.h"
#include "services/ads_analytics/admob_ads.h"
#include "shell/localization/localization.h"
#include "shell/effects/money_effect.h"
#include "support/ads_stand_in.h"

namespace puzzle {
namespace {

using ads_analytics::AdmobAds;
using engine::Object;
using testing::StandSpec;
using Kind = ExtralPlayType;

// Level 5: the undo and add-branch buttons are on the bar as well.
constexpr int kLevel = 5;

// 0:[2,0] with a cage on the 0 whose key hangs under the top 1 of branch 1;
// moving the lone 1 of branch 3 onto branch 1 completes it and opens the cage.
// A bomb with many moves sits on the top 0 of branch 2, a clock on the top 2
// of branch 4; neither ends by the moves these tests make.
const std::vector<StandSpec> kBoard = {{{2, 0}}, {{1, 1, 1}}, {{0, 0, 0}}, {{1}}, {{2, 2, 2}}};
const ExtralPlayData kCage = testing::OnBird(Kind::LockBird, 0, 0, {1, 0, 1});
const ExtralPlayData kBomb = testing::OnBird(Kind::Boom, 2, 0, {20});
const ExtralPlayData kClock = testing::OnBird(Kind::SleepBird, 4, 0, {});

class GameSceneExtralsTest : public ::testing::Test {
 protected:
  void SetStock(Kind kind, int value) {
    shell::UseProfile p = game().profile();
    switch (kind) {
      case Kind::Boom: p.SetCurrentNumRemoveBomb(value); break;
      case Kind::LockBird: p.SetCurrentNumRemoveCage(value); break;
      case Kind::EggLock: p.SetCurrentNumRemoveEgg(value); break;
      case Kind::SleepBird: p.SetCurrentNumRemoveSleep(value); break;
      case Kind::LockStand: p.SetCurrentNumRemoveJail(value); break;
      case Kind::None: break;
    }
  }
  int Stock(Kind kind) {
    const shell::UseProfile p = game().profile();
    switch (kind) {
      case Kind::Boom: return p.CurrentNumRemoveBomb();
      case Kind::LockBird: return p.CurrentNumRemoveCage();
      case Kind::EggLock: return p.CurrentNumRemoveEgg();
      case Kind::SleepBird: return p.CurrentNumRemoveSleep();
      case Kind::LockStand: return p.CurrentNumRemoveJail();
      case Kind::None: break;
    }
    return -1;
  }

  // Boots the level with an ad service in the scene, as the app root gives;
  // `beforeShow` runs once play starts and before any obstacle has finished
  // showing (when the screen is told about the kinds).
  void Start(std::vector<ExtralPlayData> extrals, const std::function<void()>& beforeShow = {}) {
    Start(kBoard, std::move(extrals), beforeShow);
  }
  void Start(const std::vector<StandSpec>& board, std::vector<ExtralPlayData> extrals,
             const std::function<void()>& beforeShow = {}) {
    ASSERT_TRUE(game().BootPlaying(kLevel, testing::WithExtrals(board, std::move(extrals))));
    auto* ads = game().engine().CreateObject("Ads")->AddComponent<AdmobAds>();
    ASSERT_TRUE(Extrals()->extralsInited.empty()) << "an obstacle was shown before the fixture could look";
    if (beforeShow) beforeShow();
    ASSERT_TRUE(game().app().StepUntil([this] { return Extrals()->IsExtralsReady(); }, 5));
    test_support::StartAds(game().app(), *ads);
    // The button that appeared has grown to full size.
    Object* shown = Combination()->activeSelf() ? Combination() : Single();
    ASSERT_TRUE(shown->activeSelf());
    ASSERT_TRUE(game().app().StepUntil([&] { return shown->localScale().x == 1.0f; }, 2));
  }

  ExtralPlayController* Extrals() { return game().root().extralPlayController.get(); }
  GameScene& Screen() { return *game().engine().FindObjectOfType<GameScene>(); }
  Object* Single() { return game().engine().Find("GameUI/ExtralBtn"); }
  Object* Combination() { return game().engine().Find("GameUI/ExtralCombinationBtn"); }
  Object* Toggle() { return Combination()->Find("ChooseExtralBtn"); }
  Object* List() { return Combination()->Find("SubExtrals"); }
  // The list position of a kind follows the order the kinds were set up.
  int PositionOf(Kind kind) {
    const std::vector<HomeExtral>& all = Screen().listIngameExtrals;
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i].type == kind) return static_cast<int>(i);
    }
    return -1;
  }
  Object* ListButton(Kind kind) {
    const int at = PositionOf(kind);
    return at < 0 ? nullptr : List()->Find("SubExtral" + std::to_string(at));
  }
  Object* CombinationIcon(Kind kind) { return Combination()->Find("Icon" + std::to_string(PositionOf(kind))); }
  static bool Interactable(Object* o) { return o && o->GetComponent<ui::Button>()->IsInteractable(); }
  static bool Shown(Object* o) { return o && o->activeInHierarchy(); }
  bool Tap(Object* o) { return game().app().Tap(o); }
  // The rewarded video plays, then rewards.
  void WaitVideo() { game().app().Advance(test_support::kAdSeconds + 0.3); }
  void Calm() { ASSERT_TRUE(game().WaitCalm()); }

  bool Active(Kind kind) {
    const std::vector<HomeExtral>& active = Screen().listActiveExtrals;
    return std::any_of(active.begin(), active.end(), [kind](const HomeExtral& e) { return e.type == kind; });
  }
  // Every obstacle of the kind is done (removed or opened by play).
  bool Removed(Kind kind) {
    const std::vector<ExtralPlayBase*> of = Extrals()->OfType(kind);
    EXPECT_FALSE(of.empty());
    return std::all_of(of.begin(), of.end(), [](const ExtralPlayBase* e) { return e->state == StateExtral::Success; });
  }
  // The "no ad" toasts on screen, by where they rose.
  std::vector<engine::Vec3> NoAdToasts() {
    std::vector<engine::Vec3> out;
    const std::string text = shell::Localize("s_noads_moment");
    for (shell::MoneyEffect* view : game().engine().FindObjectsOfType<shell::MoneyEffect>()) {
      const ui::Text* content = view->textContent.get();
      if (view->object().activeInHierarchy() && content && content->text == text) out.push_back(view->object().position());
    }
    return out;
  }
  std::string CountOn(Object* holder, const std::string& path) {
    Object* o = holder ? holder->Find(path) : nullptr;
    return o ? o->GetComponent<ui::Text>()->text : "";
  }

  testing::GameplayHarness& game() { return *run_; }
  // A new game for the next case of a table.
  // (The old engine goes first: the one destroyed last leaves no current engine.)
  void Fresh() {
    run_.reset();
    run_ = std::make_unique<testing::GameplayHarness>();
  }

 private:
  std::unique_ptr<testing::GameplayHarness> run_ = std::make_unique<testing::GameplayHarness>();
};

TEST_F(GameSceneExtralsTest, TheRemoverOfAOneKindLevelEndsItsObstacles) {
  struct Case {
    const char* name;
    int stock;
    bool adAvailable;
    bool removed;
    int stockAfter;
  };
  const Case cases[] = {
      {"from stock", 2, false, true, 1},
      {"no stock: video", 0, true, true, 0},
      {"no stock, no ad", 0, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    SetStock(Kind::Boom, c.stock);
    // Two bombs, one kind: one button removes both.
    Start({{{0, 1}}, {{1, 0}}, {{}}}, {testing::OnBird(Kind::Boom, 0, 0, {8}), testing::OnBird(Kind::Boom, 1, 0, {8})});
    test_support::SetAdsForRewards(c.adAvailable);
    Object* btn = Single();
    ASSERT_TRUE(Shown(btn));
    EXPECT_FALSE(Combination()->activeSelf());
    EXPECT_TRUE(Screen().listActiveExtrals.empty());
    EXPECT_EQ(Shown(btn->Find("NumObj")), c.stock > 0);
    EXPECT_EQ(Shown(btn->Find("IconVideo")), c.stock == 0);
    if (c.stock > 0) {
      EXPECT_EQ(CountOn(btn, "NumObj/Num"), std::to_string(c.stock));
    }
    ASSERT_TRUE(Interactable(btn));

    ASSERT_TRUE(Tap(btn));
    const std::vector<engine::Vec3> toasts = NoAdToasts();
    WaitVideo();
    EXPECT_EQ(Removed(Kind::Boom), c.removed);
    EXPECT_EQ(Stock(Kind::Boom), c.stockAfter);
    EXPECT_EQ(Interactable(btn), !c.removed);
    EXPECT_EQ(toasts.size(), c.adAvailable || c.stock > 0 ? 0u : 1u);
    if (!c.removed) continue;
    EXPECT_TRUE(Screen().isExtralSuccess);
    // Spent for the level: the end of a move does not bring it back.
    game().Move(0, 2);
    Calm();
    EXPECT_FALSE(Interactable(btn));
  }
}

TEST_F(GameSceneExtralsTest, ALevelWithoutObstaclesShowsNoRemover) {
  ASSERT_TRUE(game().BootPlaying(kLevel, testing::MakeLevel(kBoard)));
  game().app().Step(30);
  EXPECT_FALSE(Single()->activeSelf());
  EXPECT_FALSE(Combination()->activeSelf());
  EXPECT_EQ(Screen().numTypeExtralInGame, 0);
}

TEST_F(GameSceneExtralsTest, TwoKindsShowTheCombinationButtonWithEachKindsStock) {
  SetStock(Kind::LockBird, 2);
  SetStock(Kind::Boom, 0);
  Start({kCage, kBomb});
  EXPECT_FALSE(Single()->activeSelf());
  ASSERT_TRUE(Shown(Combination()));
  EXPECT_TRUE(Interactable(Combination()));
  EXPECT_TRUE(Shown(Toggle()));
  EXPECT_FALSE(Shown(List()));
  EXPECT_TRUE(Screen().toggleSubExtral);
  // One icon per kind; the kind with stock shows its count, the other none.
  ASSERT_EQ(Screen().listIngameExtrals.size(), 2u);
  EXPECT_TRUE(Shown(CombinationIcon(Kind::LockBird)));
  EXPECT_TRUE(Shown(CombinationIcon(Kind::Boom)));
  EXPECT_FALSE(Shown(Combination()->Find("Icon2")));
  EXPECT_TRUE(Shown(CombinationIcon(Kind::LockBird)->Find("Num")));
  EXPECT_EQ(CountOn(CombinationIcon(Kind::LockBird), "Num"), "2");
  EXPECT_FALSE(Shown(CombinationIcon(Kind::Boom)->Find("Num")));
  // The ad sign stands for the kind a tap would have to buy with a video.
  EXPECT_TRUE(Shown(Screen().adIcon.get()));
  // Both kinds are still to remove and nothing has been spent.
  EXPECT_TRUE(Active(Kind::LockBird));
  EXPECT_TRUE(Active(Kind::Boom));
  EXPECT_EQ(Stock(Kind::LockBird), 2);
}

TEST_F(GameSceneExtralsTest, ACombinationTapSpendsEveryStockAndAsksOneVideoForTheFirstKindWithout) {
  struct Case {
    const char* name;
    bool adAvailable;
  };
  for (const Case& c : {Case{"the video plays", true}, Case{"no ad to show", false}}) {
    SCOPED_TRACE(c.name);
    Fresh();
    SetStock(Kind::LockBird, 1);
    SetStock(Kind::Boom, 0);
    Start({kCage, kBomb});
    test_support::SetAdsForRewards(c.adAvailable);
    const engine::Vec3 from = Combination()->position();

    ASSERT_TRUE(Tap(Combination()));
    // The cage is removed from stock at once.
    EXPECT_TRUE(Removed(Kind::LockBird));
    EXPECT_EQ(Stock(Kind::LockBird), 0);
    EXPECT_FALSE(Active(Kind::LockBird));
    // The bomb waits for its video; with one kind left the single button has
    // taken over for it and the combination with its list is gone.
    EXPECT_FALSE(Removed(Kind::Boom));
    EXPECT_TRUE(Active(Kind::Boom));
    EXPECT_FALSE(Combination()->activeSelf());
    EXPECT_TRUE(Single()->activeSelf());
    EXPECT_EQ(Screen().currentExtralType, Kind::Boom);
    EXPECT_TRUE(Shown(Single()->Find("IconVideo")));
    const std::vector<engine::Vec3> toasts = NoAdToasts();
    if (c.adAvailable) {
      EXPECT_TRUE(toasts.empty());
      WaitVideo();
      EXPECT_TRUE(Removed(Kind::Boom));
      EXPECT_FALSE(Active(Kind::Boom));
      EXPECT_TRUE(Screen().isExtralSuccess);
      EXPECT_FALSE(Interactable(Single()));
    } else {
      // The toast rises from the combination button that was tapped.
      ASSERT_EQ(toasts.size(), 1u);
      EXPECT_NEAR(toasts[0].x, from.x, 1.0f);
      WaitVideo();
      EXPECT_FALSE(Removed(Kind::Boom));
      EXPECT_TRUE(Active(Kind::Boom));
      EXPECT_FALSE(Screen().isExtralSuccess);
      game().app().Step(30);
      EXPECT_TRUE(Interactable(Single()));
    }
    EXPECT_EQ(Stock(Kind::Boom), 0);
  }
}

TEST_F(GameSceneExtralsTest, WithEveryKindInStockOneTapRemovesAllAndDisablesTheButtons) {
  SetStock(Kind::LockBird, 3);
  SetStock(Kind::Boom, 1);
  SetStock(Kind::SleepBird, 2);
  Start({kCage, kBomb, kClock});
  ASSERT_EQ(Screen().listIngameExtrals.size(), 3u);
  EXPECT_FALSE(Shown(Screen().adIcon.get()));

  // Each removal reports its kind finished while the tap is still walking
  // the kinds: every kind is removed and paid exactly once.
  ASSERT_TRUE(Tap(Combination()));
  for (Kind kind : {Kind::LockBird, Kind::Boom, Kind::SleepBird}) EXPECT_TRUE(Removed(kind));
  EXPECT_EQ(Stock(Kind::LockBird), 2);
  EXPECT_EQ(Stock(Kind::Boom), 0);
  EXPECT_EQ(Stock(Kind::SleepBird), 1);
  EXPECT_TRUE(Screen().listActiveExtrals.empty());
  EXPECT_TRUE(Screen().isExtralSuccess);
  // The combination stays on screen, spent; the single button never came.
  EXPECT_TRUE(Combination()->activeSelf());
  EXPECT_FALSE(Single()->activeSelf());
  EXPECT_FALSE(Interactable(Combination()));
  EXPECT_FALSE(Interactable(Toggle()));
  EXPECT_FALSE(Shown(Screen().adIcon.get()));

  // The undo lock letting go does not bring it back.
  game().undo().SetIsLockReturn(true);
  game().undo().SetIsLockReturn(false);
  game().app().Step(30);
  EXPECT_FALSE(Interactable(Combination()));
  ui::Button* combination = Combination()->GetComponent<ui::Button>();
  combination->interactable = true;  // even a stray click spends nothing more
  combination->Click();
  EXPECT_EQ(Stock(Kind::LockBird), 2);
  EXPECT_EQ(Stock(Kind::SleepBird), 1);
}

TEST_F(GameSceneExtralsTest, ARemovalThatFinishesALaterKindDoesNotPayForItAgain) {
  // Here removing either kind ends the other one too, synchronously, while
  // the combination tap is still walking the kinds.
  SetStock(Kind::LockBird, 1);
  SetStock(Kind::Boom, 1);
  Start({kCage, kBomb}, [this] {
    ExtralPlayController* extrals = Extrals();
    auto tell = extrals->screen.initExtral;
    extrals->screen.initExtral = [extrals, tell](Kind kind, engine::ObjectRef icon, std::function<void()> removal) {
      const Kind other = kind == Kind::LockBird ? Kind::Boom : Kind::LockBird;
      tell(kind, std::move(icon), [extrals, removal, other] {
        removal();
        extrals->DestroyExtral(other);
      });
    };
  });
  ASSERT_EQ(Screen().listActiveExtrals.size(), 2u);
  const Kind first = Screen().listActiveExtrals.front().type;
  const Kind second = Screen().listActiveExtrals.back().type;

  ASSERT_TRUE(Tap(Combination()));
  EXPECT_TRUE(Removed(Kind::LockBird));
  EXPECT_TRUE(Removed(Kind::Boom));
  // Only the kind the tap reached first was paid for.
  EXPECT_EQ(Stock(first), 0);
  EXPECT_EQ(Stock(second), 1);
  EXPECT_TRUE(Screen().listActiveExtrals.empty());
  EXPECT_TRUE(Screen().isExtralSuccess);
  EXPECT_FALSE(Interactable(Combination()));
  EXPECT_FALSE(Single()->activeSelf());
}

TEST_F(GameSceneExtralsTest, TheToggleOpensAndClosesTheListAndTurnsItsArrow) {
  Start({kCage, kBomb});
  Object* arrow = Toggle()->Find("Arrow");
  const struct Step {
    bool listShown;
    float arrowDegrees;
  } steps[] = {{true, 180}, {false, 0}, {true, 180}};
  for (const Step& s : steps) {
    ASSERT_TRUE(Tap(Toggle()));
    EXPECT_EQ(Shown(List()), s.listShown);
    EXPECT_EQ(Screen().toggleSubExtral, !s.listShown);
    game().app().Advance(0.25);
    EXPECT_NEAR(std::fabs(arrow->localRotation()), s.arrowDegrees, 0.01f);
  }
  // One list button per kind of the level, the other places empty.
  EXPECT_TRUE(Shown(ListButton(Kind::LockBird)));
  EXPECT_TRUE(Shown(ListButton(Kind::Boom)));
  for (int i = 2; i < 5; ++i) EXPECT_FALSE(Shown(List()->Find("SubExtral" + std::to_string(i)))) << i;
}

TEST_F(GameSceneExtralsTest, AListButtonBuysItsKindFromStockOrWithAVideo) {
  struct Case {
    const char* name;
    int stock;
    bool adAvailable;
    bool removed;
    int stockAfter;
  };
  const Case cases[] = {
      {"from stock", 2, false, true, 1},
      {"no stock: video", 0, true, true, 0},
      {"no stock, no ad", 0, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    SetStock(Kind::LockBird, 1);
    SetStock(Kind::Boom, c.stock);
    Start({kCage, kBomb});
    test_support::SetAdsForRewards(c.adAvailable);
    ASSERT_TRUE(Tap(Toggle()));
    Object* bombBtn = ListButton(Kind::Boom);
    ASSERT_TRUE(Shown(bombBtn));
    EXPECT_EQ(Shown(bombBtn->Find("NumObj")), c.stock > 0);
    EXPECT_EQ(Shown(bombBtn->Find("IconVideo")), c.stock == 0);
    if (c.stock > 0) {
      EXPECT_EQ(CountOn(bombBtn, "NumObj/Num"), std::to_string(c.stock));
    }
    const engine::Vec3 from = Combination()->position();

    ASSERT_TRUE(Tap(bombBtn));
    const std::vector<engine::Vec3> toasts = NoAdToasts();
    WaitVideo();
    EXPECT_EQ(Removed(Kind::Boom), c.removed);
    EXPECT_EQ(Active(Kind::Boom), !c.removed);
    EXPECT_EQ(Stock(Kind::Boom), c.stockAfter);
    // The other kind is untouched.
    EXPECT_FALSE(Removed(Kind::LockBird));
    EXPECT_EQ(Stock(Kind::LockBird), 1);
    if (c.removed) {
      // The cage is the one kind left: the single button has it, the list is closed.
      EXPECT_FALSE(Combination()->activeSelf());
      EXPECT_FALSE(Shown(List()));
      ASSERT_TRUE(Single()->activeSelf());
      EXPECT_EQ(Screen().currentExtralType, Kind::LockBird);
      EXPECT_EQ(CountOn(Single(), "NumObj/Num"), "1");
      ASSERT_TRUE(game().app().StepUntil([&] { return Single()->localScale().x == 1.0f; }, 2));
      EXPECT_TRUE(Interactable(Single()));
      EXPECT_TRUE(toasts.empty());
    } else {
      // The toast rises from the combination button, whose list was tapped.
      ASSERT_EQ(toasts.size(), 1u);
      EXPECT_NEAR(toasts[0].x, from.x, 1.0f);
      EXPECT_TRUE(Combination()->activeSelf());
      EXPECT_TRUE(Shown(List()));
    }
  }
}

TEST_F(GameSceneExtralsTest, AfterOneOfTwoKindsIsRemovedTheSingleButtonRemovesTheOther) {
  SetStock(Kind::LockBird, 1);
  SetStock(Kind::Boom, 2);
  Start({kCage, kBomb});
  ASSERT_TRUE(Tap(Toggle()));
  ASSERT_TRUE(Tap(ListButton(Kind::LockBird)));
  EXPECT_TRUE(Removed(Kind::LockBird));
  EXPECT_FALSE(Shown(List()));
  EXPECT_FALSE(Combination()->activeSelf());
  ASSERT_TRUE(Single()->activeSelf());
  EXPECT_EQ(CountOn(Single(), "NumObj/Num"), "2");
  // It grows in from nothing.
  EXPECT_LT(Single()->localScale().x, 1.0f);
  ASSERT_TRUE(game().app().StepUntil([&] { return Single()->localScale().x == 1.0f; }, 2));

  ASSERT_TRUE(Tap(Single()));
  EXPECT_TRUE(Removed(Kind::Boom));
  EXPECT_EQ(Stock(Kind::Boom), 1);
  EXPECT_EQ(Stock(Kind::LockBird), 0);
  EXPECT_TRUE(Screen().isExtralSuccess);
  EXPECT_FALSE(Interactable(Single()));
  game().undo().SetIsLockReturn(true);
  game().undo().SetIsLockReturn(false);
  game().app().Step(30);
  EXPECT_FALSE(Interactable(Single()));
}

TEST_F(GameSceneExtralsTest, AKindFinishedByPlayLeavesWithoutSpendingARemover) {
  SetStock(Kind::LockBird, 1);
  SetStock(Kind::Boom, 1);
  Start({kCage, kBomb});
  // Completing the 1s opens the cage.
  game().Move(3, 1);
  ASSERT_TRUE(game().app().StepUntil([&] { return !Active(Kind::LockBird); }, 10));
  Calm();
  EXPECT_TRUE(Removed(Kind::LockBird));
  EXPECT_EQ(Stock(Kind::LockBird), 1);
  // The bomb is the one kind left and has the single button.
  EXPECT_FALSE(Combination()->activeSelf());
  ASSERT_TRUE(Single()->activeSelf());
  EXPECT_EQ(Screen().currentExtralType, Kind::Boom);
  EXPECT_FALSE(Screen().isExtralSuccess);
  EXPECT_TRUE(Interactable(Single()));
  // Spending it removes the bomb only.
  ASSERT_TRUE(Tap(Single()));
  EXPECT_TRUE(Removed(Kind::Boom));
  EXPECT_EQ(Stock(Kind::Boom), 0);
  EXPECT_EQ(Stock(Kind::LockBird), 1);
}

TEST_F(GameSceneExtralsTest, AListButtonOfAKindAlreadyRemovedSellsNothing) {
  // Three kinds: removing one from the list leaves the list open on two.
  SetStock(Kind::LockBird, 2);
  SetStock(Kind::Boom, 0);
  SetStock(Kind::SleepBird, 0);
  Start({kCage, kBomb, kClock});
  ASSERT_TRUE(Tap(Toggle()));
  Object* cageBtn = ListButton(Kind::LockBird);
  ASSERT_TRUE(Tap(cageBtn));
  EXPECT_TRUE(Removed(Kind::LockBird));
  EXPECT_EQ(Stock(Kind::LockBird), 1);
  EXPECT_TRUE(Combination()->activeSelf());
  EXPECT_TRUE(Shown(List()));
  // The removed kind keeps its place but cannot be bought again.
  EXPECT_TRUE(Shown(cageBtn));
  EXPECT_FALSE(Interactable(cageBtn));
  EXPECT_TRUE(Interactable(ListButton(Kind::Boom)));
  cageBtn->GetComponent<ui::Button>()->interactable = true;
  ASSERT_TRUE(Tap(cageBtn));
  EXPECT_EQ(Stock(Kind::LockBird), 1);
  EXPECT_EQ(Screen().listActiveExtrals.size(), 2u);
}

TEST_F(GameSceneExtralsTest, TheUndoLockHoldsTheButtonsEvenOneThatTakesOverMeanwhile) {
  SetStock(Kind::LockBird, 1);
  Start({kCage, kBomb});
  ASSERT_TRUE(Interactable(Combination()));
  game().undo().SetIsLockReturn(true);
  EXPECT_FALSE(Interactable(Combination()));
  game().undo().SetIsLockReturn(false);
  EXPECT_TRUE(Interactable(Combination()));

  // The single button appearing while the lock is held waits for it too.
  ASSERT_TRUE(Tap(Toggle()));
  game().undo().SetIsLockReturn(true);
  ASSERT_TRUE(Tap(ListButton(Kind::LockBird)));
  ASSERT_TRUE(Single()->activeSelf());
  EXPECT_FALSE(Interactable(Single()));
  game().undo().SetIsLockReturn(false);
  EXPECT_TRUE(Interactable(Single()));
}

TEST_F(GameSceneExtralsTest, EachKindOfATwoKindLevelShowsItsOwnPicture) {
  SetStock(Kind::LockBird, 1);
  SetStock(Kind::Boom, 0);
  Start({kCage, kBomb});
  const auto sprite = [](Object* holder, const std::string& path) {
    Object* o = holder ? (path.empty() ? holder : holder->Find(path)) : nullptr;
    const ui::Image* image = o ? o->GetComponent<ui::Image>() : nullptr;
    return image ? image->sprite : std::string("(no image)");
  };
  // Each kind's picture is the one its obstacle carries for the remover.
  const auto pictureOf = [this](Kind kind) {
    const std::vector<ExtralPlayBase*> of = Extrals()->OfType(kind);
    const Object* icon = of.empty() ? nullptr : of.front()->iconItem.get();
    const auto* picture = icon ? icon->GetComponentInChildren<render::SpriteRenderer>() : nullptr;
    return picture ? picture->sprite : std::string();
  };
  const std::string cage = pictureOf(Kind::LockBird);
  const std::string bomb = pictureOf(Kind::Boom);
  ASSERT_FALSE(cage.empty());
  ASSERT_FALSE(bomb.empty());
  ASSERT_NE(cage, bomb);
  const std::string fallback = sprite(Combination(), "Icon2");
  EXPECT_NE(cage, fallback);
  EXPECT_NE(bomb, fallback);

  EXPECT_EQ(sprite(CombinationIcon(Kind::LockBird), ""), cage);
  EXPECT_EQ(sprite(CombinationIcon(Kind::Boom), ""), bomb);
  // The ad sign names the kind without stock.
  EXPECT_EQ(sprite(Screen().adIcon.get(), "Kind"), bomb);
  ASSERT_TRUE(Tap(Toggle()));
  EXPECT_EQ(sprite(ListButton(Kind::LockBird), "Icon"), cage);
  EXPECT_EQ(sprite(ListButton(Kind::Boom), "Icon"), bomb);

  // The cage removed, the single button takes over with the bomb's picture.
  ASSERT_TRUE(Tap(ListButton(Kind::LockBird)));
  ASSERT_TRUE(Single()->activeSelf());
  EXPECT_EQ(sprite(Single(), "Icon"), bomb);
}

}  // namespace
}  // namespace puzzle
