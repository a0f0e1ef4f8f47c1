// The accumulated skin reward as a player meets it: winning a level fills the
// bar on the win popup; winning a checkpoint opens the congratulation popup,
// whose skins are claimed one rewarded video each before the game goes on;
// past the last checkpoint, random skins for one ad every few levels.
#include "economy/screens/accumulation/accum_reward_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/rewards/accumulation_reward_database.h"
#include "economy/screens/accumulation/reward_congratulation_box.h"
#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "progression/level_end/win_box.h"
#include "puzzle/support/gameplay_harness.h"
#include "services/ads_analytics/admob_ads.h"
#include "shell/popups/box_controller.h"
#include "shell/profile/prefs_codec.h"
#include "support/ads_stand_in.h"

namespace economy {
namespace {

using ads_analytics::AdmobAds;
using puzzle::testing::GameplayHarness;
using puzzle::testing::MakeLevel;

// One completion wins the level.
const puzzle::LevelConfig kOneMove = MakeLevel({{{0, 0, 0}}, {{0}}});

// One question to the limit rule: how often the popup has opened, the most it may open, and
// whether another opening is left.
struct RandomCase {
  int shown;
  int max;
  bool left;
};

TEST(AccumulatedRewardRules, TheRandomPopupOpensAsOftenAsItsLimitSaysAndOnEveryNthLevel) {
  // The limit counts openings: with 10, the tenth is the last.
  for (const RandomCase c : {RandomCase{0, 10, true}, RandomCase{9, 10, true}, RandomCase{10, 10, false},
                             RandomCase{11, 10, false}, RandomCase{0, 0, false}}) {
    // With 9 shown of 10 the tenth may still open; with 10 shown it may not, and a count beyond
    // the limit or a limit of 0 also gives false.
    EXPECT_EQ(AccumRewardController::RandomPopupLeft(c.shown, c.max), c.left) << c.shown << " of " << c.max;
  }
  // The level just won is CurrentLevelPlay - 1.
  EXPECT_TRUE(AccumRewardController::RandomPopupLevel(211, 10));
  // The argument is one past the level won: 212 stands for level 211, no multiple of 10, while 205
  // below stands for 204, which is 4 times 51.
  EXPECT_FALSE(AccumRewardController::RandomPopupLevel(212, 10));
  EXPECT_TRUE(AccumRewardController::RandomPopupLevel(205, 4));
  // An interval of 0 needs its own answer, since a remainder by zero is undefined in C++. Level 0
  // still counts as a match and level 204 does not.
  EXPECT_TRUE(AccumRewardController::RandomPopupLevel(1, 0));
  EXPECT_FALSE(AccumRewardController::RandomPopupLevel(205, 0));
}

// Plays a one-move level to its win popup, after which the tests read the bar and the
// congratulation popup through the helpers. The harness lives for one test, so a second Win in the
// same test continues on the same profile.
class AccumulatedRewardTest : public ::testing::Test {
 protected:
  // Wins level `number` (the one move) and waits until the win popup is up.
  void Win(int number) {
    // The following level is registered as well, because the tests that move on expect it to load
    // after the win.
    game.SetLevel(number + 1, kOneMove);
    ASSERT_TRUE(game.BootPlaying(number, kOneMove));
    // The ads component is created on the running engine, so this has to come after the boot and
    // before the move that wins.
    test_support::StartAds(game.app(), *game.engine().CreateObject("Ads")->AddComponent<AdmobAds>());
    test_support::SetAdsForRewards(true);
    // Keeps an interstitial from coming between the win and the popup that the next lines wait
    // for.
    test_support::SetInterstitialFill(false);
    game.Move(1, 0);
    ASSERT_TRUE(game.app().StepUntil([] { return progression::WinBox::instance() != nullptr; }, 6));
  }
  AccumRewardController& Bar() {
    // Dereferences the popup without a check, so it may be called only once Win has brought the
    // popup up.
    return *progression::WinBox::instance()->accumulationReward->GetComponent<AccumRewardController>();
  }
  std::string Percent() { return Bar().progressTxt->text; }
  RewardCongratulationBox* Congratulation() {
    RewardCongratulationBox* box = RewardCongratulationBox::instance();
    // The box object can exist while it is inactive; null here means that it is not on screen,
    // whether or not it was ever created.
    return box && box->object().activeSelf() ? box : nullptr;
  }
  bool NextLevelLoaded(int number) {
    // Waits for play first, because the level name is worth comparing only once a level is
    // running.
    return game.WaitPlaying() && game.level().levelName == puzzle::LevelResourceName(true, number);
  }
  // Goes a little past the ad's length, so that the reward which follows the video has arrived
  // too.
  void WatchVideo() { game.app().Advance(test_support::kAdSeconds + 0.3); }

  GameplayHarness game;
};

TEST_F(AccumulatedRewardTest, BelowTheStartLevelTheWinPopupShowsItsPlainPicture) {
  // Level 4 lies below start level 6, so the bar gives way to the plain picture; the two are never
  // shown together here.
  Win(4);
  progression::WinBox* win = progression::WinBox::instance();
  EXPECT_TRUE(win->winIcon->activeSelf());
  EXPECT_FALSE(win->accumulationReward->activeSelf());
  EXPECT_TRUE(win->nextLevelBtn->object().activeSelf());
}

// The stretch from level 6 to 15 has ten steps, each worth 10 %. Level 10 is the fifth, so the bar
// starts at the 4/10 left by level 9 and runs to 5/10.
TEST_F(AccumulatedRewardTest, AWinFillsTheBarTowardsTheNextCheckpointWithItsSkinsPreviewed) {
  // Start level 6, first checkpoint 15: winning level 10 goes from 40 % to 50 %.
  Win(10);
  progression::WinBox* win = progression::WinBox::instance();
  EXPECT_FALSE(win->winIcon->activeSelf());
  EXPECT_TRUE(win->accumulationReward->activeSelf());
  // Compares the two leading digits only, leaving open what follows them while the bar is still
  // about to move.
  EXPECT_EQ(Percent().substr(0, 2), "40") << "where the win before left it";
  const float height = ui::RectOf(*Bar().parentProgress).size().y;
  // The top edge is pulled down by the part still missing, 100 - 40 = 60 %, cut to a whole number.
  // A height of 205 would give -123 here and, at 50 %, -102 rather than -102.5.
  EXPECT_FLOAT_EQ(Bar().progressUI->offsetMax().y, static_cast<float>(-static_cast<int>(height * 60 / 100)));
  game.app().Advance(Bar().timeChangeProgress + 0.1);
  EXPECT_EQ(Percent(), "50%");
  EXPECT_FLOAT_EQ(Bar().progressBar->fillAmount(), 0.5f);
  EXPECT_FLOAT_EQ(Bar().progressUI->offsetMax().y, static_cast<float>(-static_cast<int>(height * 50 / 100)));
  // The checkpoint's three skins: the bird on both layers, the branch and
  // the theme pictures.
  ASSERT_NE(Bar().birdData, nullptr);
  EXPECT_EQ(Bar().birdData->birdType, GiftType::BirdSkin_1_1);
  // Exactly one bird under each parent; a second child would mean that a preview was spawned
  // twice.
  EXPECT_EQ(Bar().parentBird->children().size(), 1u);
  EXPECT_EQ(Bar().parentShadowBird->children().size(), 1u);
  // The expected pictures come from the catalogue rows, so the test follows the designers' data
  // instead of repeating sprite names.
  EXPECT_EQ(Bar().branch->sprite, BranchSkinDatabase::Of(game.engine()).GetBranchSkinData(GiftType::ParkBranch)->branch4.icon);
  EXPECT_EQ(Bar().background->sprite, ThemeSkinDatabase::Of(game.engine()).GetThemeData(GiftType::ParkTheme)->icon);
  EXPECT_TRUE(win->nextLevelBtn->object().activeSelf());
  EXPECT_EQ(Congratulation(), nullptr);
}

TEST_F(AccumulatedRewardTest, AnOwnedCheckpointSkinGivesWayToAKeptTrialPick) {
  shell::UseProfile profile = game.profile();
  const BirdSkinData* checkpointBird = BirdSkinDatabase::Of(game.engine()).GetBirdSkinData(GiftType::BirdSkin_1_1);
  std::vector<BirdSkin> owned = BirdSkinDatabase::OwnedList(profile);
  // Added to the existing list rather than replacing it, so that the skins the profile already
  // owns stay owned. It must be saved before Win, which builds the bar.
  owned.push_back(checkpointBird->birdSkin);
  profile.SetOwnedBirdSkin(shell::WriteJsonList(owned));
  Win(10);
  const BirdSkinData* trial = Bar().birdData;
  ASSERT_NE(trial, nullptr);
  // The pointers refer to catalogue rows, so comparing them tells whether it is the same skin.
  EXPECT_NE(trial, checkpointBird);
  EXPECT_EQ(trial->typeBuy, TypeBuy::Video);
  EXPECT_FALSE(BirdSkinDatabase::Of(game.engine()).OwnedBirdSkin(trial->birdSkin));
  // The same pick at the next win (11 asks for a rating), until the
  // checkpoint is reached.
  Win(12);
  // The trial pick is stored between wins; drawing anew at each win could show another bird here.
  EXPECT_EQ(Bar().birdData, trial);
}

TEST_F(AccumulatedRewardTest, TheCheckpointOpensItsPopupWhereEachSkinCostsOneVideoThenTheNextLevelLoads) {
  Win(15);
  progression::WinBox* win = progression::WinBox::instance();
  EXPECT_FALSE(win->nextLevelBtn->object().activeSelf()) << "the popup leads on, not the win popup";
  // Stops 0.2 short of the end of the fill, the last stretch in which the popup must still be
  // absent.
  game.app().Advance(Bar().timeChangeProgress - 0.2);
  EXPECT_EQ(Congratulation(), nullptr) << "it waits for the bar to reach 100 %";
  ASSERT_TRUE(game.app().StepUntil([&] { return Congratulation() != nullptr; }, 2));
  game.app().Advance(1);  // the bar's pop
  RewardCongratulationBox* box = Congratulation();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(shell::BoxController::Instance().Top(), box);
  EXPECT_EQ(Percent(), "100%");
  AccumRewardCasePanel* panel = box->ShownPanel();
  // Three skins on offer select the layout that has room for all of them.
  ASSERT_EQ(panel, box->fullReward.get());
  EXPECT_EQ(panel->nunRewardShow, 3);
  // The trial picks are spent at the checkpoint.
  EXPECT_EQ(game.profile().CurrentRandomBranch(), -1);
  EXPECT_EQ(game.profile().CurrentRandomBird(), "");

  // The order is that of the panel's cells: bird at 0, branch at 1, theme at 2.
  const std::vector<GiftType> skins = {GiftType::BirdSkin_1_1, GiftType::ParkBranch, GiftType::ParkTheme};
  for (size_t i = 0; i < skins.size(); ++i) {
    AccumRewardItem* cell = panel->rewards[i].get();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->giftType, skins[i]);
    ASSERT_TRUE(game.app().Tap(&cell->claimButton->object()));
    // A second tap while the video plays claims nothing more.
    game.app().Tap(&cell->claimButton->object());
    WatchVideo();
    EXPECT_TRUE(cell->claimed);
    EXPECT_TRUE(cell->claimedIcon->activeSelf());
    EXPECT_FALSE(cell->claimButton->object().activeSelf());
    EXPECT_EQ(panel->numRewardDone, static_cast<int>(i + 1));
  }
  EXPECT_TRUE(BirdSkinDatabase::Of(game.engine()).OwnedBirdSkin(GiftType::BirdSkin_1_1));
  // Park has the same id in the branch and theme catalogues, so one enum value serves both checks.
  EXPECT_TRUE(BranchSkinDatabase::Of(game.engine()).OwnedBranchSkin(static_cast<int>(ThemeType::Park)));
  EXPECT_TRUE(ThemeSkinDatabase::Of(game.engine()).OwnedThemeSkin(static_cast<int>(ThemeType::Park)));
  EXPECT_EQ(game.profile().CurrentTheme(), static_cast<int>(ThemeType::Park)) << "a new theme is worn";
  // The last claim hides the next button and goes on a second later.
  EXPECT_FALSE(box->nextLevelBtn->object().activeSelf());
  game.app().Advance(RewardCongratulationBox::kNextLevelDelay + 0.1);
  // Level 16 is the one Win(15) registered as its successor.
  EXPECT_TRUE(NextLevelLoaded(16));
}

TEST_F(AccumulatedRewardTest, TheNextButtonPopsInAndLeadsOnWithoutAClaim) {
  Win(15);
  ASSERT_TRUE(game.app().StepUntil([&] { return Congratulation() != nullptr; }, 4));
  RewardCongratulationBox* box = Congratulation();
  // The button is hidden by a scale of zero, so its object can be looked at before it pops in.
  EXPECT_FLOAT_EQ(box->nextLevelBtn->object().localScale().x, 0) << "hidden at first";
  // Waits out the delay and then the pop itself, so that the button has its full size when it is
  // tapped.
  game.app().Advance(RewardCongratulationBox::kShowNextButtonDefault + 0.6);
  EXPECT_FLOAT_EQ(box->nextLevelBtn->object().localScale().x, 1);
  ASSERT_TRUE(game.app().Tap(&box->nextLevelBtn->object()));
  game.app().Step();
  EXPECT_TRUE(NextLevelLoaded(16));
  // Moving on is no claim: the skins on offer stay unowned.
  EXPECT_FALSE(BirdSkinDatabase::Of(game.engine()).OwnedBirdSkin(GiftType::BirdSkin_1_1));
}

TEST_F(AccumulatedRewardTest, NoVideoNoSkin) {
  Win(15);
  ASSERT_TRUE(game.app().StepUntil([&] { return Congratulation() != nullptr; }, 4));
  // Turned off only now, because Win switches rewarded ads on.
  test_support::SetAdsForRewards(false);
  AccumRewardItem* cell = Congratulation()->ShownPanel()->rewards[0].get();
  // The tap itself must succeed: the button stays usable without an ad, and it is the missing
  // video that withholds the skin.
  ASSERT_TRUE(game.app().Tap(&cell->claimButton->object()));
  WatchVideo();
  EXPECT_FALSE(cell->claimed);
  // The button stays in view, so the player can try again later.
  EXPECT_TRUE(cell->claimButton->object().activeSelf());
  EXPECT_FALSE(BirdSkinDatabase::Of(game.engine()).OwnedBirdSkin(GiftType::BirdSkin_1_1));
}

TEST_F(AccumulatedRewardTest, APanelMatchesTheSkinsOnOffer) {
  // Only the branch of a checkpoint left to win: the one-skin layout, with
  // its branch cell alone in view.
  shell::UseProfile profile = game.profile();
  profile.SetCurrentLevel(16);
  ASSERT_TRUE(game.BootPlaying(16, kOneMove));
  const BranchSkinData* park = BranchSkinDatabase::Of(game.engine()).GetBranchSkinData(GiftType::ParkBranch);
  // The arguments are bird, branch and theme; null means that skin is not on offer.
  RewardCongratulationBox* box = RewardCongratulationBox::Setup(nullptr, park, nullptr);
  ASSERT_NE(box, nullptr);
  box->Show();
  game.app().Step();
  ASSERT_EQ(box->ShownPanel(), box->onlyOneReward.get());
  EXPECT_TRUE(box->onlyOneReward->object().activeSelf());
  EXPECT_FALSE(box->fullReward->object().activeSelf());
  // Cells are tied to a kind of skin, not filled from the left, so a lone branch uses cell 1 and
  // leaves 0 and 2 hidden.
  EXPECT_FALSE(box->onlyOneReward->rewards[0]->object().activeSelf());
  EXPECT_TRUE(box->onlyOneReward->rewards[1]->object().activeSelf());
  EXPECT_FALSE(box->onlyOneReward->rewards[2]->object().activeSelf());
  EXPECT_EQ(box->onlyOneReward->rewards[1]->nameTxt->text, "NEW BRANCH");
  const BirdSkinData* bird = BirdSkinDatabase::Of(game.engine()).GetBirdSkinData(GiftType::BirdSkin_1_1);
  const ThemeSkinData* theme = ThemeSkinDatabase::Of(game.engine()).GetThemeData(GiftType::ParkTheme);
  struct Case {
    bool bird, branch, theme;
    AccumRewardCasePanel* panel;
  };
  for (const Case c : {Case{true, true, true, box->fullReward.get()}, Case{true, false, true, box->birdAnotherReward.get()},
                       Case{true, false, false, box->onlyOneReward.get()},
                       Case{false, true, true, box->branchThemeReward.get()}}) {
    // Setup is called again while the tests keep reading the first pointer, so it has to refit the
    // same box for each new set of skins.
    RewardCongratulationBox::Setup(c.bird ? bird : nullptr, c.branch ? park : nullptr, c.theme ? theme : nullptr);
    EXPECT_EQ(box->ShownPanel(), c.panel);
    // Each flag adds 1 when true: bird and theme without a branch give 2.
    EXPECT_EQ(box->ShownPanel()->nunRewardShow, c.bird + c.branch + c.theme);
  }
}

// Past the last checkpoint (200), the levels whose number is a multiple of 10.
TEST_F(AccumulatedRewardTest, PastTheLastCheckpointEveryTenthLevelOffersRandomSkinsOverAHiddenWinPopup) {
  Win(210);
  progression::WinBox* win = progression::WinBox::instance();
  EXPECT_TRUE(win->winIcon->activeSelf());
  EXPECT_FALSE(win->accumulationReward->activeSelf()) << "no bar past the last checkpoint";
  ASSERT_TRUE(game.app().StepUntil([&] { return Congratulation() != nullptr; }, 1));
  // Two more frames let the popup settle on top and the win popup underneath hide its panel.
  game.app().Step(2);
  RewardCongratulationBox* box = Congratulation();
  EXPECT_EQ(shell::BoxController::Instance().Top(), box) << "above the win popup, which it hides";
  EXPECT_FALSE(win->mainPanel->activeSelf());
  EXPECT_EQ(box->titleTxt->text, "COMPLETE");
  // The opening itself is counted, before anything has been claimed.
  EXPECT_EQ(game.profile().NumShowedAccumulationRewardRandom(), 1);
  // The skins on offer are unowned ones for one ad.
  ASSERT_NE(box->birdData, nullptr);
  EXPECT_EQ(box->birdData->typeBuy, TypeBuy::Video);
  EXPECT_FALSE(BirdSkinDatabase::Of(game.engine()).OwnedBirdSkin(box->birdData->birdSkin));
}

TEST_F(AccumulatedRewardTest, OtherLevelsAndASpentLimitOpenNothing) {
  Win(211);
  // Well beyond the time in which the popup appears after level 210, so its absence is not just
  // lateness.
  game.app().Advance(3);
  EXPECT_EQ(Congratulation(), nullptr);
  EXPECT_TRUE(progression::WinBox::instance()->nextLevelBtn->object().activeSelf());
  // Uses up the limit before level 220, which is a multiple of 10; only the limit can then keep
  // the popup away.
  game.profile().SetNumShowedAccumulationRewardRandom(AccumulationRewardDatabase::kMaxTurnRandomDefault);
  Win(220);
  game.app().Advance(3);
  EXPECT_EQ(Congratulation(), nullptr) << "the tenth was the last";
  // A popup that does not open must not be counted either.
  EXPECT_EQ(game.profile().NumShowedAccumulationRewardRandom(), AccumulationRewardDatabase::kMaxTurnRandomDefault);
}

}  // namespace
}  // namespace economy
