// The campaign screen's boosters, driven by taps on its buttons.
#include "puzzle/screen/game_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "minigames/mini_game_controller.h"
#include "platform/device/device.h"
#include "platform/engine/data/json.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "services/publisher_sdk/dwh/dwh_log.h"
#include "services/publisher_sdk/vantrel_sdk.h"
#include "shell/core/event_dispatcher.h"
#include "shell/localization/localization.h"
#include "shell/effects/money_effect.h"
#include "shell/effects/money_effect_controller.h"
#include "shell/profile/time_manager.h"
#include "puzzle/play/gameplay_parts.h"
#include "puzzle/obstacles/extral_play_controller.h"
#include "puzzle/support/gameplay_harness.h"
#include "services/ads_analytics/admob_ads.h"
#include "shell/popups/confirm_box.h"
#include "support/ads_stand_in.h"

namespace puzzle {
namespace {

using ads_analytics::AdmobAds;
using testing::GameplayHarness;
using testing::MakeLevel;

// Level 5: the first level that shows both the undo and the add-branch button.
constexpr int kLevel = 5;

// Holds one harness, `game`, for tests that need a single run; tests that loop over cases build a
// `GameplayHarness` of their own per case, so stock, level and scene start fresh each time.
// Profile values a test wants the screen to start with go in before `Boot`; taps and lookups come
// after it, since the buttons are found by their path in the running scene.
class GameSceneTest : public ::testing::Test {
 protected:
  // Boots the level with an ad service in the scene, as the app root gives.
  void Boot(const LevelConfig& config) {
    // An ASSERT in a helper returns from the helper alone, so a level that fails to boot marks the
    // test as failed and also skips the ad set-up below.
    ASSERT_TRUE(game.BootPlaying(kLevel, config));
    test_support::StartAds(game.app(), *game.engine().CreateObject("Ads")->AddComponent<AdmobAds>());
  }
  engine::Object* Button(const std::string& name) { return game.engine().Find("GameUI/BoosterBar/" + name); }
  // Dereferences both the object and its component, so `name` has to be an existing child of the
  // booster bar that carries a Button.
  ui::Button& ButtonOf(const std::string& name) { return *Button(name)->GetComponent<ui::Button>(); }
  // Goes through the app's input, so what lies on top at that place gets the tap.
  // `ButtonOf(name).Click()` calls the button itself instead, whatever covers it.
  bool TapButton(const std::string& name) { return game.app().Tap(Button(name)); }
  // The session messages waiting for the warehouse, as it will receive them.
  std::vector<engine::Json> QueuedSessions() {
    // Keeps the order of the queue, so the last element is the session logged last. Messages of
    // other kinds are left out, which lets tests compare plain counts before and after a tap.
    std::vector<engine::Json> sessions;
    for (const auto& wrapper : publisher_sdk::VantrelSdk::Of(game.engine()).dwhLog().WaitingQueue()) {
      if (wrapper.Kind == "DwhSessionLog") sessions.push_back(engine::Json::parse(wrapper.Data));
    }
    return sessions;
  }
  // The rewarded video plays, then rewards.
  void WaitVideo() { game.app().Advance(test_support::kAdSeconds + 0.3); }
  // Gives an empty string when the button has no NumObj/Num child, so a missing badge fails a
  // comparison with a number and does not crash the test.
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
  // What `Colours()` gives before and after that move, one inner list per branch with the free end
  // last: {2, 1, 1, 1} loses its three trailing 1s and keeps {2}, and the empty branch becomes {1,
  // 1, 1}.
  const std::vector<std::vector<int>> start{{2, 1, 1, 1}, {}, {2}};
  const std::vector<std::vector<int>> moved{{2}, {1, 1, 1}, {2}};
};

TEST_F(GameSceneTest, UndoFromStockSpendsOneAndUndoesTheMove) {
  // Set ahead of `Boot`, so the badge check that follows sees the stock the screen came up with.
  game.profile().SetCurrentNumReturn(2);
  Boot(oneMove);
  EXPECT_EQ(BadgeText("ReturnBtn"), "2");
  // Nothing to undo before the first move.
  EXPECT_FALSE(ButtonOf("ReturnBtn").IsInteractable());
  // Clicks the button directly although it is off. The stock has to stay at 2, so being off must
  // stop the action itself and not merely change the look.
  ButtonOf("ReturnBtn").Click();
  EXPECT_EQ(game.profile().CurrentNumReturn(), 2);
  game.Move(0, 1);
  // The undo button stays off while the birds fly and for a while after they land, so the checks
  // below have to wait for the branches to settle.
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

// A screen rectangle of a UI object, in its canvas's world units.
ui::Rect RectOf(engine::Object& o) {
  // The box starts inside out, so the first corner replaces both bounds. Corners (2, 5) and (8, 1)
  // then give a minimum of (2, 1) and a maximum of (8, 5), whichever corner comes first.
  engine::Vec2 mn{1e30f, 1e30f}, mx{-1e30f, -1e30f};
  // The `ui::` is needed: a plain `RectOf(o)` would name this very function and recurse without
  // end.
  for (const engine::Vec3& c : ui::RectOf(o).GetWorldCorners()) {
    mn = {std::min(mn.x, c.x), std::min(mn.y, c.y)};
    mx = {std::max(mx.x, c.x), std::max(mx.y, c.y)};
  }
  return ui::Rect::MinMax(mn, mx);
}

TEST_F(GameSceneTest, VideoSignsAndWhatTheyGiveSitInsideTheirButtons) {
  shell::UseProfile p = game.profile();
  // With all three stocks at zero the buttons have nothing to spend, which is what brings out
  // their video signs.
  p.SetCurrentNumReturn(0);
  p.SetCurrentNumAddBranch(0);
  p.SetCurrentNumRemoveBomb(0);
  // The bomb introduction: every booster and the bomb's remover are paid with videos.
  game.Boot(11);
  ASSERT_TRUE(game.WaitPlaying());
  // The bomb's remover is one of the buttons measured here, so the level's extras must be ready
  // before the buttons are collected.
  ASSERT_TRUE(game.app().StepUntil([&] { return game.root().extralPlayController->IsExtralsReady(); }, 5));
  game.app().Step();
  engine::Object* ui = game.engine().Find("GameUI");
  ASSERT_NE(ui, nullptr);
  const std::vector<ui::Button*> buttons = ui->GetComponentsInChildren<ui::Button>();
  // Counts the signs really measured. The loop skips missing and hidden ones, so without this
  // count a screen that shows no sign at all would pass.
  int signs = 0;
  for (ui::Button* owner : buttons) {
    for (const char* part : {"IconVideo", "IconVideo/Caption"}) {
      engine::Object* sign = owner->object().Find(part);
      if (!sign || !sign->activeInHierarchy()) continue;
      ++signs;
      const ui::Rect box = RectOf(*sign);
      const ui::Rect inside = RectOf(owner->object());
      // One hundredth of the button's width is allowed on all four sides, the top and bottom
      // included: a button 200 units wide lets its sign stand out by 2.
      const float slack = inside.width * 0.01f;
      EXPECT_TRUE(box.x >= inside.x - slack && box.xMax() <= inside.xMax() + slack && box.y >= inside.y - slack &&
                  box.yMax() <= inside.yMax() + slack)
          << part << " of " << owner->object().name() << " sticks out of its button";
      for (ui::Button* other : buttons) {
        // Hidden buttons cannot be covered, and a button nested in another overlaps it by design,
        // so both kinds are left out along with the owner itself.
        if (other == owner || !other->object().activeInHierarchy() || other->object().IsChildOf(&owner->object()) ||
            owner->object().IsChildOf(&other->object())) {
          continue;
        }
        const ui::Rect overlap = box.Intersect(RectOf(other->object()));
        // An overlap needs both a width and a height above zero, so boxes that merely share an
        // edge pass.
        EXPECT_FALSE(overlap.width > 0 && overlap.height > 0)
            << part << " of " << owner->object().name() << " lies over " << other->object().name();
      }
    }
  }
  // Undo, add-branch and skip, the caption of undo, the bomb's remover.
  EXPECT_GE(signs, 5);
  EXPECT_EQ(Button("ReturnBtn")->Find("IconVideo/Caption")->GetComponent<ui::Text>()->text, "+3");
}

// Undo is off while a move's birds fly and for 0.9 s of game time after
// the last of them reaches its branch (the branch waits that long before it
// tests for a completion); the button answers on the frame the lock goes.
TEST_F(GameSceneTest, TheUndoButtonAnswersOnTheFrameItsLockLetsGo) {
  game.profile().SetCurrentNumReturn(2);
  Boot(oneMove);
  game.Move(0, 1);
  // The move goes from branch 0 to branch 1, so branch 1 is the one whose lock tells when the
  // birds have arrived.
  StandingBase& target = game.stand(1);
  int frames = 0;
  // The limit of 300 frames, 5 s at 60 frames a second, ends the loop if the lock never goes; the
  // ASSERT after it then reports that.
  while (target.isLockStand && frames < 300) {
    EXPECT_FALSE(ButtonOf("ReturnBtn").IsInteractable());
    game.app().Step();
    ++frames;
  }
  ASSERT_FALSE(target.isLockStand) << "the move's birds never arrived";
  // A tap while the lock holds undoes nothing and costs nothing.
  ASSERT_TRUE(game.undo().IsLockReturn());
  // The result is not checked because the button is off at this point; what counts is that neither
  // the stock nor the branches change.
  TapButton("ReturnBtn");
  EXPECT_EQ(game.profile().CurrentNumReturn(), 2);
  EXPECT_EQ(game.Colours(), moved);
  // The count starts at 2 and not at 0, so a lock of 54 frames, which is 0.9 s, leaves 52 passes
  // for this loop.
  frames = 2;
  while (game.undo().IsLockReturn() && frames < 300) {
    EXPECT_FALSE(ButtonOf("ReturnBtn").IsInteractable());
    game.app().Step();
    ++frames;
  }
  // A frame and a half of tolerance is 0.025 s, so counts of 53, 54 and 55 pass: 53 / 60 is 0.883,
  // which is 0.017 off, while 52 / 60 is 0.867 and already 0.033 off.
  EXPECT_NEAR(frames / 60.0, 0.9, 1.5 / 60);
  // No frame is stepped between the end of the loop and this check, so a button that came on even
  // one frame late would fail.
  EXPECT_TRUE(ButtonOf("ReturnBtn").IsInteractable());
  ASSERT_TRUE(TapButton("ReturnBtn"));
  EXPECT_EQ(game.profile().CurrentNumReturn(), 1);
  ASSERT_TRUE(game.WaitCalm());
  EXPECT_EQ(game.Colours(), start);
}

TEST_F(GameSceneTest, UndoWithNoStockIsPaidWithAVideo) {
  struct Case {
    const char* name;
    bool adAvailable;
    int stockAfterVideo;
  };
  const Case cases[] = {{"reward gives three undos", true, 3}, {"no ad leaves the stock", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A harness per case keeps the stock bought with the first case's video out of the second
    // case.
    GameplayHarness local;
    local.profile().SetCurrentNumReturn(0);
    ASSERT_TRUE(local.BootPlaying(kLevel, oneMove));
    test_support::StartAds(local.app(), *local.engine().CreateObject("Ads")->AddComponent<AdmobAds>());
    test_support::SetAdsForRewards(c.adAvailable);
    engine::Object* undoBtn = local.engine().Find("GameUI/BoosterBar/ReturnBtn");
    ASSERT_TRUE(undoBtn->Find("IconVideo")->activeInHierarchy());
    EXPECT_FALSE(undoBtn->Find("NumObj")->activeInHierarchy());
    EXPECT_EQ(undoBtn->Find("IconVideo/Caption")->GetComponent<ui::Text>()->text, "+3");
    local.Move(0, 1);
    ASSERT_TRUE(local.WaitCalm());

    ASSERT_TRUE(local.app().Tap(undoBtn));
    // The same time passes whether or not an ad is available, so in the second case a reward that
    // came late would still show up in the stock.
    local.app().Advance(test_support::kAdSeconds + 0.3);
    ASSERT_TRUE(local.WaitCalm());
    // The video buys undos; it makes none itself.
    EXPECT_EQ(local.Colours(), moved);
    EXPECT_EQ(local.profile().CurrentNumReturn(), c.stockAfterVideo);
    // The number badge stands for a stock above zero: it appears once the video has given 3 undos
    // and stays hidden when no ad came.
    EXPECT_EQ(undoBtn->Find("NumObj")->activeInHierarchy(), c.stockAfterVideo > 0);

    // Ads are on for both cases from here. The first case now has stock and spends one undo, 3 to
    // 2, which takes the birds back; the second still has none.
    test_support::SetAdsForRewards(true);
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

// The cases cover the ways to pay for a branch. With `tuted` false the branch comes free even with
// no stock and no ad; once it is true, stock is spent first and a video is the way left when the
// stock is zero.
TEST_F(GameSceneTest, AddBranchOncePerLevel) {
  struct Case {
    const char* name;
    int stock;
    bool tuted;
    bool adAvailable;
    bool added;
    int stockAfter;
  };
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
    test_support::StartAds(local.app(), *local.engine().CreateObject("Ads")->AddComponent<AdmobAds>());
    test_support::SetAdsForRewards(c.adAvailable);
    // The button comes on a moment after the start.
    local.app().Advance(3.5);
    engine::Object* btn = local.engine().Find("GameUI/BoosterBar/BuyStandBtn");
    ASSERT_TRUE(btn->GetComponent<ui::Button>()->IsInteractable());
    // Taken just before the tap, so the check does not depend on how many branches the level
    // config sets up.
    const size_t before = local.level().standsInLevel.size();

    ASSERT_TRUE(local.app().Tap(btn));
    local.app().Advance(test_support::kAdSeconds + 0.3);
    ASSERT_TRUE(local.WaitCalm());
    EXPECT_EQ(local.level().standsInLevel.size(), before + (c.added ? 1 : 0));
    EXPECT_EQ(local.profile().CurrentNumAddBranch(), c.stockAfter);
    // The flag ends up set if it was set before or if a branch was added: the free first use turns
    // it from false to true, and that is what makes later uses cost something.
    EXPECT_EQ(local.profile().IsTutedBuyStand(), c.tuted || c.added);
    // The rest tests the limit of one branch per level, which has no meaning in the case where no
    // branch was added.
    if (!c.added) continue;
    EXPECT_FALSE(btn->GetComponent<ui::Button>()->IsInteractable());
    // A second branch in the same level is impossible, even with stock.
    local.profile().SetCurrentNumAddBranch(5);
    local.app().Advance(1);
    // The button is off here, so the tap's result is left unchecked. The branch count and the
    // stock of 5 show that nothing was added or spent.
    local.app().Tap(btn);
    local.app().Advance(1);
    EXPECT_EQ(local.level().standsInLevel.size(), before + 1);
    EXPECT_EQ(local.profile().CurrentNumAddBranch(), 5);
  }
}

TEST_F(GameSceneTest, SkipWinsTheLevelOnce) {
  Boot(oneMove);
  // Kept as a base because the check further down is on the points gained, not on the total.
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
  // The level is still 6 and not 7, although a second video has been asked for and given its full
  // time.
  EXPECT_EQ(game.profile().CurrentLevel(), kLevel + 1);
}

TEST_F(GameSceneTest, SkipWithNoAdChangesNothing) {
  Boot(oneMove);
  test_support::SetAdsForRewards(false);
  ASSERT_TRUE(TapButton("SkipBtn"));
  // No video plays here. The wait gives a wrong reward the time it would need to arrive before the
  // state is checked.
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
  // Levels 3, 4 and 5 lie on both sides of the two thresholds: undo appears from level 4 and
  // add-branch from level 5. The branches are the same in all three cases, so the level number
  // alone makes the difference.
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
  // Kept for comparing addresses. A different `Instance()` means the scene was loaded again, and
  // the old controller must not be used through this pointer after that.
  const GamePlayController* before = GamePlayController::Instance();
  ASSERT_TRUE(TapButton("ReplayBtn"));
  ASSERT_TRUE(game.app().StepUntil([&] { return GamePlayController::Instance() != before; }, 2));
  // A new controller exists before its level is ready to play, so the test waits for play and then
  // for calm before it reads the branches.
  ASSERT_TRUE(game.WaitPlaying());
  ASSERT_TRUE(game.WaitCalm());
  EXPECT_EQ(game.Colours(), start);
  EXPECT_EQ(game.profile().CurrentLevel(), kLevel);
}

// ---- the screen's entries, the event game and the developer panel ----

// Counts the popups the event-game switch opens.
class CountingEventGame : public minigames::MiniGameRegister {
 public:
  // Starts at 0 with each component, so a test that builds a new event game need not reset it.
  int opened = 0;
  void ResetDay() override {}
  void OpenBox() override { ++opened; }
};

// Works on `ScreenEntries()`, the table of hooks through which other subsystems plug into the
// screen. The hooks made by `HookAll` count their calls in this fixture's fields. Tests that use
// them call `HookAll` after creating the harness and before booting the level, so the screen finds
// the hooks when it starts.
class GameScreenEntriesTest : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    ScreenEntries() = {};
  }
  void TearDown() override {
    // The hooks capture `this`. Clearing them here keeps them from outliving the fixture whose
    // counters they write to.
    ScreenEntries() = {};
    GameSceneTest::TearDown();
  }
  // Every subsystem behind the entries has plugged in.
  void HookAll() {
    GameScreenEntries& e = ScreenEntries();
    e.openShop = [this] { ++shopOpened; };
    e.openFeatureBox = [this] { ++featuresOpened; };
    e.buyRemoveAds = [this] { ++removeAdsBought; };
    e.openPvP = [this](std::function<void()> onSuccess, std::function<void()> onError) {
      ++pvpOpened;
      // The screen leaves both outcomes to the entry flow.
      onSuccess();
      onError();
    };
    // Reads `saleOn` at the time of the call, so a test can start or end a sale after the screen
    // is up.
    e.hasActiveSalePack = [this] { return saleOn; };
  }
  engine::Object* Ui(const std::string& path) { return game.engine().Find("GameUI/" + path); }
  bool Visible(const std::string& path) {
    engine::Object* o = Ui(path);
    return o && o->activeInHierarchy();
  }
  // The event-game subsystem shows the live game's button.
  CountingEventGame& MakeEventGameLive() {
    // The buttons stay hidden even with all entries hooked, so the test turns them on itself, in
    // place of the event-game subsystem.
    for (const char* name : {"BtnConnectMiniGame", "BtnTripleMiniGame"}) Ui(name)->SetActive(true);
    auto* mini = dynamic_cast<minigames::MiniGameController*>(game.root().miniGameController.get());
    auto* counter = game.engine().CreateObject("EventGame")->AddComponent<CountingEventGame>();
    // Swaps in the counter as the game to open. Both event buttons lead to it, so one count covers
    // either.
    mini->connectBirdMG = counter->RefAs<minigames::MiniGameRegister>();
    game.app().Step();
    return *counter;
  }
  void SetOnline(bool online) { device::LocalDevice::InstallOn(game.engine()).SetOnline(online); }
  // The toasts up now with this localised text.
  std::vector<shell::MoneyEffect*> Toasts(const char* key) {
    std::vector<shell::MoneyEffect*> out;
    for (shell::MoneyEffect* view : shell::MoneyEffectController::Instance().poolEffect()) {
      ui::Text* text = view->textContent.get();
      // The views come from a pool and can sit there inactive, so a matching text is not enough:
      // the view must also be showing.
      if (view->object().activeInHierarchy() && text && text->text == shell::Localize(key)) out.push_back(view);
    }
    return out;
  }
  // Game time since the screen started, to a little past `seconds`.
  void PlayFor(int seconds) {
    shell::GameTimer& timer = shell::GameTimer::Instance();
    engine::Time& time = game.engine().time();
    // Long sessions pass a minute of game time a frame.
    time.SetTimeScale(3600);
    while (timer.ElapsedTime() < static_cast<float>(seconds) - 120) game.app().Step();
    time.SetTimeScale(1);
    // The remainder runs at normal speed and ends 0.3 s past the mark, so a target of 5 is read as
    // 5 whole seconds and not as 4.
    game.app().Advance(seconds + 0.3 - timer.ElapsedTime());
  }

 public:
  // What the hooked entries were asked for.
  int shopOpened = 0;
  int featuresOpened = 0;
  int removeAdsBought = 0;
  int pvpOpened = 0;
  // Set by the tests, unlike the counters above, and handed to the screen through the
  // `hasActiveSalePack` hook.
  bool saleOn = false;
};

TEST_F(GameScreenEntriesTest, AnEntryShowsOnlyOnceItsSubsystemIsIn) {
  struct Case {
    const char* button;
    // Points to the counter that belongs to the button. The counters are public because a derived
    // test class may not form a pointer to a protected member through its base's name.
    int GameScreenEntriesTest::*opened;
  };
  const Case cases[] = {{"ShopBtn", &GameScreenEntriesTest::shopOpened},
                        {"FeatureBoxBtn", &GameScreenEntriesTest::featuresOpened},
                        {"RemoveAdsBtn", &GameScreenEntriesTest::removeAdsBought},
                        {"PvpBtn", &GameScreenEntriesTest::pvpOpened}};
  Boot(oneMove);
  game.app().Step();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // The button is there but hidden, so a false `Visible` below means an entry without a hook and
    // not a wrong path.
    EXPECT_NE(Ui(c.button), nullptr);
    EXPECT_FALSE(Visible(c.button));
  }
  // The event games wait for their subsystem whatever is hooked.
  EXPECT_FALSE(Visible("BtnConnectMiniGame"));
  EXPECT_FALSE(Visible("BtnTripleMiniGame"));

  // The harness registers the subsystems that fill entries; the test's own
  // hooks go in after them.
  GameplayHarness hooked;
  HookAll();  // the entries of the new engine
  ASSERT_TRUE(hooked.BootPlaying(kLevel, oneMove));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    engine::Object* button = hooked.engine().Find(std::string("GameUI/") + c.button);
    ASSERT_TRUE(button->activeInHierarchy());
    ASSERT_TRUE(hooked.app().Tap(button));
    // Exactly 1 shows that the tap reached this button's own hook, once. For the duel it also
    // covers a hook that calls both of its callbacks.
    EXPECT_EQ(this->*c.opened, 1);
  }
  EXPECT_FALSE(hooked.engine().Find("GameUI/BtnConnectMiniGame")->activeInHierarchy());
}

TEST_F(GameScreenEntriesTest, RemovedAdsHideTheRemoveAdsEntry) {
  HookAll();
  game.profile().SetIsRemoveAds(true);
  Boot(oneMove);
  EXPECT_FALSE(Visible("RemoveAdsBtn"));
  // The shop entry shows that the hooks are in place, so the other one is hidden because of the
  // removed ads and not for want of a hook.
  EXPECT_TRUE(Visible("ShopBtn"));
}

TEST_F(GameScreenEntriesTest, TheRemoveAdsEventHidesTheEntryWhenAdsAreGoneOrASaleCarriesThem) {
  struct Case {
    const char* name;
    bool removed;
    bool sale;
    bool hidden;
  };
  const Case cases[] = {{"nothing changed", false, false, false},
                        {"ads bought away", true, false, true},
                        {"a sale pack on offer", false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameplayHarness local;
    HookAll();  // the entries of the new engine
    ASSERT_TRUE(local.BootPlaying(kLevel, oneMove));
    engine::Object* button = local.engine().Find("GameUI/RemoveAdsBtn");
    ASSERT_TRUE(button->activeInHierarchy());
    local.profile().SetIsRemoveAds(c.removed);
    // `saleOn` belongs to the fixture and carries over to the next case. The case that sets it
    // comes last, so all three boots happen with no sale on.
    saleOn = c.sale;
    // The profile and the sale change silently; this event is what the test relies on to make the
    // screen look at them again. The first case posts it with nothing changed, to show that the
    // event alone hides nothing.
    shell::EventDispatcher::Instance().PostEvent(shell::EventID::REMOVE_ADS);
    EXPECT_EQ(button->activeInHierarchy(), !c.hidden);
  }
}

TEST_F(GameScreenEntriesTest, TheLanguageEventRewritesTheCaption) {
  Boot(oneMove);
  ui::Text* caption = game.engine().Find("GameUI/LevelBar/LevelText")->GetComponent<ui::Text>();
  EXPECT_EQ(caption->text, "Level 5");
  shell::Localization& texts = shell::Localization::Current();
  ASSERT_TRUE(texts.LoadTable("Localization-French"));
  ASSERT_TRUE(texts.SetLanguage("French"));
  // Changing the language leaves the caption as it was; it is rewritten when the event is posted.
  EXPECT_EQ(caption->text, "Level 5");
  shell::EventDispatcher::Instance().PostEvent(shell::EventID::CHANGE_LANGUAGE);
  EXPECT_EQ(caption->text, "Niveau 5");
}

TEST_F(GameScreenEntriesTest, TheScreenStopsListeningWhenItGoes) {
  Boot(oneMove);
  shell::EventDispatcher& bus = shell::EventDispatcher::Instance();
  const size_t language = bus.ListenerCount(shell::EventID::CHANGE_LANGUAGE);
  const size_t removeAds = bus.ListenerCount(shell::EventID::REMOVE_ADS);
  ASSERT_GE(language, 1u);
  ASSERT_GE(removeAds, 1u);
  // Destroys the screen at once, so the listener counts can be compared on the next line without
  // stepping a frame.
  game.engine().Find("GameUI")->DestroyNow();
  EXPECT_EQ(bus.ListenerCount(shell::EventID::CHANGE_LANGUAGE), language - 1);
  EXPECT_EQ(bus.ListenerCount(shell::EventID::REMOVE_ADS), removeAds - 1);
  // Posting to the remaining listeners has no check of its own: it has to run through without
  // reaching the destroyed screen.
  bus.PostEvent(shell::EventID::CHANGE_LANGUAGE);
  bus.PostEvent(shell::EventID::REMOVE_ADS);
}

TEST_F(GameScreenEntriesTest, OfflineTheDuelAndEventEntriesOnlyAskForTheInternet) {
  HookAll();
  Boot(oneMove);
  CountingEventGame& eventGame = MakeEventGameLive();
  SetOnline(false);
  ASSERT_TRUE(game.app().Tap(Ui("PvpBtn")));
  EXPECT_EQ(pvpOpened, 0);
  ASSERT_EQ(Toasts("s_please_connect_internet").size(), 1u);
  // The duel's toast rises from the middle of the screen.
  const engine::Vec3 screenMiddle = Toasts("s_please_connect_internet")[0]->object().position();

  for (const char* button : {"BtnConnectMiniGame", "BtnTripleMiniGame"}) {
    SCOPED_TRACE(button);
    PlayFor(30);
    // Earlier toasts may still be up with the same text, so the new one is found as the view that
    // was not in this list.
    const std::vector<shell::MoneyEffect*> earlier = Toasts("s_please_connect_internet");
    ASSERT_TRUE(game.app().Tap(Ui(button)));
    const std::vector<shell::MoneyEffect*> now = Toasts("s_please_connect_internet");
    ASSERT_EQ(now.size(), earlier.size() + 1);
    shell::MoneyEffect* toast = nullptr;
    for (shell::MoneyEffect* view : now) {
      if (std::find(earlier.begin(), earlier.end(), view) == earlier.end()) toast = view;
    }
    ASSERT_NE(toast, nullptr);
    // From the tapped button (it rises straight up), above the middle.
    const engine::Vec3 from = Ui(button)->position();
    EXPECT_NEAR(toast->object().position().x, from.x, 0.01f);
    EXPECT_GE(toast->object().position().y, from.y - 0.01f);
    // The duel's toast gives the height of the middle. Being more than one unit above it proves
    // that this toast did not start from there.
    EXPECT_GT(toast->object().position().y, screenMiddle.y + 1);
  }
  EXPECT_EQ(eventGame.opened, 0);
  // The session is at least 30 s old by now, a length that would be logged online, so the empty
  // queue shows that an offline tap logs nothing.
  EXPECT_TRUE(QueuedSessions().empty());
}

TEST_F(GameScreenEntriesTest, TheEventGameLogsSessionsOfFiveSecondsToTwoDays) {
  struct Case {
    int seconds;
    bool logged;
  };
  Boot(oneMove);
  // The warehouse gets the best level, not the one being replayed.
  game.profile().SetCurrentLevel(kLevel + 3);
  // Both ends of the range are tested from inside and outside. 172800 s is 2 × 24 × 3600, exactly
  // two days, and still counts; one second more does not.
  for (const Case c : {Case{4, false}, Case{5, true}, Case{172800, true}, Case{172801, false}}) {
    SCOPED_TRACE(c.seconds);
    // The queue keeps its messages from one session to the next, so each case compares with its
    // own start: the count goes 0, 1, 2 and stays at 2.
    const size_t before = QueuedSessions().size();
    // Each session is a fresh start of the screen.
    game.engine().scenes().LoadScene("GamePlay");
    game.app().Step();
    // A new counter for each session, so the check for exactly one opening holds in all four
    // cases, including those where nothing is logged.
    CountingEventGame& eventGame = MakeEventGameLive();
    PlayFor(c.seconds);
    ASSERT_TRUE(game.app().Tap(Ui("BtnTripleMiniGame")));
    // The remotely chosen game opens, whichever button was tapped.
    EXPECT_EQ(eventGame.opened, 1);
    const std::vector<engine::Json> queued = QueuedSessions();
    ASSERT_EQ(queued.size(), before + (c.logged ? 1u : 0u));
    if (c.logged) {
      EXPECT_EQ(queued.back()["level"], kLevel + 3);
      EXPECT_EQ(queued.back()["sessionTime"], c.seconds);
      EXPECT_EQ(queued.back()["gameMode"], "gameplay");
    }
  }
}

TEST_F(GameScreenEntriesTest, ASessionIsSentWhateverTheLevelAndTheGameOpens) {
  Boot(oneMove);
  CountingEventGame& eventGame = MakeEventGameLive();
  PlayFor(10);
  // The warehouse takes the level as the profile has it.
  game.profile().SetCurrentLevel(-1);
  ASSERT_TRUE(game.app().Tap(Ui("BtnConnectMiniGame")));
  EXPECT_EQ(eventGame.opened, 1);
  const std::vector<engine::Json> queued = QueuedSessions();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0]["level"], -1);
  EXPECT_EQ(queued[0]["sessionTime"], 10);
}

TEST_F(GameScreenEntriesTest, ReplayWaitsForTheInterstitialThenReloads) {
  struct Case {
    const char* name;
    int level;
    bool shown;
  };
  const Case cases[] = {{"level 3: no interstitial yet", 3, false}, {"level 4: one plays first", 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameplayHarness local;
    ASSERT_TRUE(local.BootPlaying(c.level, oneMove));
    auto* ads = local.engine().CreateObject("Ads")->AddComponent<AdmobAds>();
    test_support::StartAds(local.app(), *ads);
    ads->countdownAds = 1000;
    // This counter is static and is not tied to a harness, so it is compared with its value from
    // before the tap. `NumberOfAdsInDay` belongs to the case's own profile and is checked as a
    // plain 0 or 1.
    const int inPlay = shell::UseProfile::NumberOfAdsInPlay();
    const GamePlayController* before = GamePlayController::Instance();
    ASSERT_TRUE(local.app().Tap("GameUI/BoosterBar/ReplayBtn"));
    if (c.shown) {
      // A second tap while the ad plays asks for nothing more.
      local.app().Tap("GameUI/BoosterBar/ReplayBtn");
      // Stops just short of the ad's end. The old controller must still be there, which shows that
      // the reload waits for the ad to finish.
      local.app().Advance(test_support::kAdSeconds - 0.15);
      EXPECT_EQ(GamePlayController::Instance(), before);
    }
    // Without an interstitial the reload has to come soon after the tap; with one, soon after the
    // ad ends.
    ASSERT_TRUE(local.app().StepUntil([&] { return GamePlayController::Instance() != before; }, 1));
    EXPECT_EQ(local.profile().NumberOfAdsInDay(), c.shown ? 1 : 0);
    EXPECT_EQ(shell::UseProfile::NumberOfAdsInPlay(), inPlay + (c.shown ? 1 : 0));
    EXPECT_EQ(local.app().activeScene(), "GamePlay");
    EXPECT_EQ(local.profile().CurrentLevel(), c.level);
  }
}

#ifndef NDEBUG
TEST_F(GameScreenEntriesTest, TheDeveloperLevelFieldTakesWholeLevelNumbersOnly) {
  struct Case {
    const char* typed;
    int level;
  };
  // "12a" must be refused as a whole and not read as 12, and 0 and -3 are numbers but lie below
  // the first level. Refused input leaves level 5 in place.
  for (const Case c : {Case{"12", 12}, Case{"12a", kLevel}, Case{"", kLevel}, Case{"0", kLevel}, Case{"-3", kLevel}}) {
    SCOPED_TRACE(c.typed);
    GameplayHarness local;
    ASSERT_TRUE(local.BootPlaying(kLevel, oneMove));
    // Created after the boot, so the lines it collects come from the typing and the tap.
    testing::LogCapture log;
    local.engine().Find("GameUI/TestPanel/LevelInput")->GetComponent<ui::InputField>()->SetText(c.typed);
    const GamePlayController* before = GamePlayController::Instance();
    ASSERT_TRUE(local.app().Tap("GameUI/TestPanel/GoBtn"));
    local.app().Step(3);
    // Derived from the expected level, so `kLevel` itself cannot be used as an accepted input in
    // this table: it would count as refused.
    const bool loaded = c.level != kLevel;
    EXPECT_EQ(GamePlayController::Instance() != before, loaded);
    EXPECT_EQ(local.profile().CurrentLevel(), c.level);
    EXPECT_EQ(local.profile().CurrentLevelPlay(), c.level);
    const bool complained =
        std::any_of(log.lines.begin(), log.lines.end(),
                    [](const std::string& line) { return line.find("is not a level number") != std::string::npos; });
    EXPECT_EQ(complained, !loaded);
  }
}

TEST_F(GameScreenEntriesTest, TheDeveloperStripMovesOnAndClearsTheSavedData) {
  Boot(oneMove);
  const GamePlayController* before = GamePlayController::Instance();
  ASSERT_TRUE(game.app().Tap("GameUI/TestPanel/NextBtn"));
  ASSERT_TRUE(game.app().StepUntil([&] { return GamePlayController::Instance() != before; }, 1));
  EXPECT_EQ(game.profile().CurrentLevel(), kLevel + 1);
  EXPECT_EQ(game.profile().CurrentLevelPlay(), kLevel + 1);

  // Gives the undo stock a saved value, so that its key has something to lose when the data is
  // cleared.
  game.profile().SetCurrentNumReturn(7);
  // Taken again because the NextBtn reload has already replaced the controller; the old pointer
  // would make the next wait end at once.
  before = GamePlayController::Instance();
  ASSERT_TRUE(game.app().Tap("GameUI/TestPanel/ClearDataBtn"));
  // Both keys are checked right after the tap, before waiting for the reload, as the newly loaded
  // level may save values again.
  EXPECT_FALSE(game.engine().prefs().HasKey("CURRENT_LEVEL"));
  EXPECT_FALSE(game.engine().prefs().HasKey("CURRENT_NUM_RETURN"));
  ASSERT_TRUE(game.app().StepUntil([&] { return GamePlayController::Instance() != before; }, 1));
  EXPECT_EQ(game.profile().CurrentLevel(), 1);
}
#endif

TEST_F(GameSceneTest, APopupCoversTheScreenAndTakesItsTaps) {
  game.profile().SetCurrentNumReturn(2);
  Boot(oneMove);
  game.Move(0, 1);
  ASSERT_TRUE(game.WaitCalm());
  // The undo button is on and has a move to undo, so if the tap below does nothing, the popup is
  // the reason.
  ASSERT_TRUE(ButtonOf("ReturnBtn").IsInteractable());
  ASSERT_NE(shell::ConfirmBox::Setup(), nullptr);
  game.app().Advance(1);

  // The popup's shade lies over the booster bar: the tap lands on the popup,
  // not on the undo button drawn under it.
  ASSERT_TRUE(TapButton("ReturnBtn"));
  game.app().Advance(1);
  EXPECT_EQ(game.profile().CurrentNumReturn(), 2);
  EXPECT_EQ(game.Colours(), moved);
}

}  // namespace
}  // namespace puzzle
