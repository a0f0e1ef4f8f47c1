// The win popup reached as a player reaches it, by winning a level in the
// real game: the campaign reward it pays and shows, the progress towards the
// next pet bird and the bird's unlock.
#include "progression/level_end/win_box.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "economy/data/data_pieces_and_coin.h"
#include "economy/packs/reward_iap_box.h"
#include "home/bird_home_decor_controller.h"
#include "home/bird_home_decor_database.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "progression/level_end/reward_lable.h"
#include "progression/support/level_end_run.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/data/json.h"
#include "services/publisher_sdk/dwh/dwh_log.h"
#include "services/publisher_sdk/vantrel_sdk.h"
#include "support/log_capture.h"

namespace progression {
namespace {

using economy::BirdName;
using testing::LevelEndRun;
using testing::Net;

economy::RewardInCampain Row(int level, int coin, int gem, int special, int bird, int pieces) {
  economy::RewardInCampain row;
  row.level = level;
  row.coin = coin;
  row.gem = gem;
  row.specialPiece = special;
  row.pieceBird = economy::PieceBird(bird, pieces);
  return row;
}

// Rows for the claim cases: 7 has none, 12 names a bird no catalogue has,
// 4400 is the last.
economy::DataPiecesAndCoin RewardTable() {
  economy::DataPiecesAndCoin table = economy::DataPiecesAndCoin::Current();
  table.lsRewardInCampain = {Row(1, 40, 0, 0, 1, 1),   Row(2, 50, 5, 1, 2, 2),   Row(3, 0, 0, 0, 0, 0),
                             Row(4, 10, 0, 0, 1, 1),   Row(5, 60, 0, 0, 1, 1),   Row(6, 70, 2, 0, 2, 1),
                             Row(8, 15, 0, 0, 1, 1),   Row(12, 20, 0, 0, 13, 3), Row(4400, 500, 50, 2, 1, 4)};
  return table;
}

// Two pet birds, at levels 8 and 20.
home::BirdHomeDecorDatabase TwoBirds() {
  home::BirdHomeDecorDatabase table = home::BirdHomeDecorDatabase::Current();
  std::vector<home::BirdHomeDecorData> birds;
  for (const home::BirdHomeDecorData& bird : table.listBirdHomeDecor) {
    if (bird.id == 0 || bird.id == 1) birds.push_back(bird);
  }
  birds[0].levelUnlock = 8;
  birds[1].levelUnlock = 20;
  table.listBirdHomeDecor = birds;
  return table;
}

int Pieces(BirdName kind) { return home::BirdPieceData{kind, ""}.Quantity(); }

class WinBoxTest : public ::testing::Test {
 protected:
  WinBoxTest() {
    economy::DataPiecesAndCoin::Install(game.engine(), RewardTable());
    home::BirdHomeDecorDatabase::Install(game.engine(), TwoBirds());
  }

  WinBox* WinLevel(int level, Net net = Net::kOffline) {
    game.Begin(level, net);
    if (::testing::Test::HasFatalFailure()) return nullptr;
    game.Win();
    return WinBox::instance();
  }

  // "X40", or nothing for a hidden cell.
  static std::optional<std::string> Cell(const engine::Ref<RewardLable>& cell) {
    if (!cell->object().activeSelf()) return std::nullopt;
    return cell->tvNumber->text;
  }

  test_support::LogCapture log;
  LevelEndRun game;
};

struct ClaimCase {
  const char* name;
  int won;
  int claimBefore;
  bool maxBefore;
  // Expected: the reward area, its four cells (coin, gem, special, piece).
  bool shown;
  std::optional<std::string> coin, gem, special, piece;
  int claimAfter;
  bool maxAfter;
  int coinsAdded, gemsAdded;
};

class WinBoxClaimTest : public WinBoxTest, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(WinBoxClaimTest, TheClaimLevelsRowIsPaidAndShownOnceAndTheClaimMovesOn) {
  const ClaimCase& c = GetParam();
  shell::UseProfile profile = game.profile();
  profile.SetClaimRewardLevel(c.claimBefore);
  profile.SetMaxRewardClaimed(c.maxBefore);
  const int coins = profile.Coin();
  const int gems = profile.Gem();
  WinBox* box = WinLevel(c.won);
  ASSERT_NE(box, nullptr);

  EXPECT_EQ(box->levelRewardContent->activeSelf(), c.shown);
  if (c.shown) {
    EXPECT_EQ(Cell(box->coinReward), c.coin);
    EXPECT_EQ(Cell(box->gemReward), c.gem);
    EXPECT_EQ(Cell(box->specialPieceReward), c.special);
    EXPECT_EQ(Cell(box->pieceReward), c.piece);
  }
  EXPECT_EQ(profile.ClaimRewardLevel(), c.claimAfter);
  EXPECT_EQ(profile.MaxRewardClaimed(), c.maxAfter);
  EXPECT_EQ(profile.Coin() - coins, c.coinsAdded);
  EXPECT_EQ(profile.Gem() - gems, c.gemsAdded);
  // The coins and gems paid are logged as the level's resources.
  int logged = 0;
  for (const auto& wrapper :
       publisher_sdk::VantrelSdk::Of(engine::Engine::Current()).dwhLog().NoWaitingQueue()) {
    const engine::Json message = engine::Json::parse(wrapper.Data);
    if (message.at("itemId") != "level_reward") continue;
    EXPECT_EQ(message.at("itemType"), "level");
    EXPECT_EQ(message.at("flowType"), "Source");
    EXPECT_EQ(message.at("level"), c.won + 1);
    logged += message.at("amount").get<int>();
  }
  EXPECT_EQ(logged, c.coinsAdded + c.gemsAdded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WinBoxClaimTest,
    ::testing::Values(
        // A new profile's first win pays level 1's row: coins and Spix pieces.
        ClaimCase{"FirstWin", 1, 1, false, true, "X40", {}, {}, "X1", 2, false, 40, 0},
        ClaimCase{"EveryKind", 2, 2, false, true, "X50", "X5", "X1", "X2", 3, false, 50, 5},
        // Shown with no cell, and the claim still moves on.
        ClaimCase{"AllZeros", 3, 3, false, true, {}, {}, {}, {}, 4, false, 0, 0},
        // No row: nothing shown, and the claim waits for one.
        ClaimCase{"MissingRow", 7, 7, false, false, {}, {}, {}, {}, 7, false, 0, 0},
        // The row names a pet bird nobody has: the rest of it is paid.
        ClaimCase{"UnknownBird", 12, 12, false, true, "X20", {}, {}, {}, 13, false, 20, 0},
        // The last row once, then never again.
        ClaimCase{"LastRow", 4400, 4400, false, true, "X500", "X50", "X2", "X4", 4401, true, 500, 50},
        ClaimCase{"AfterTheLastRow", 4400, 4401, true, false, {}, {}, {}, {}, 4401, true, 0, 0},
        // Rows a win left unpaid (a kill before the popup) are paid now,
        // not skipped: 5 and 6 together.
        ClaimCase{"BehindByOne", 6, 5, false, true, "X130", "X2", {}, "X2", 7, false, 130, 2}),
    [](const ::testing::TestParamInfo<ClaimCase>& info) { return std::string(info.param.name); });

TEST_F(WinBoxTest, PiecesGoToTheBirdOfTheirKindAndTheUnknownBirdIsLoggedOnce) {
  game.profile().SetClaimRewardLevel(1);
  WinBox* box = WinLevel(2);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Pieces(BirdName::Spix), 1);
  EXPECT_EQ(Pieces(BirdName::Andes), 2);
  EXPECT_EQ(Pieces(BirdName::Special), 1);
  EXPECT_EQ(box->pieceReward->thumnail->sprite, "icon_piece");
  EXPECT_EQ(log.Count("pieces of kind"), 0);

  LevelEndRun other;
  economy::DataPiecesAndCoin::Install(other.engine(), RewardTable());
  other.profile().SetClaimRewardLevel(12);
  other.Begin(12, Net::kOffline);
  other.Win();
  EXPECT_EQ(log.Count("no pet bird has pieces of kind 13"), 1);
}

TEST_F(WinBoxTest, ARatingLevelWonOfflinePaysNothingAndTheNextWinPaysBothRows) {
  shell::UseProfile profile = game.profile();
  profile.SetClaimRewardLevel(5);
  const int coins = profile.Coin();
  game.Begin(5, Net::kOffline);
  shell::BaseBox* rate = game.Win();
  ASSERT_NE(DialogueRate::instance(), nullptr);
  ASSERT_EQ(rate, DialogueRate::instance());
  EXPECT_EQ(profile.ClaimRewardLevel(), 5);
  EXPECT_EQ(profile.Coin(), coins);
  ASSERT_TRUE(game.Tap(DialogueRate::instance()->btnClose));
  ASSERT_TRUE(game.WaitFor([&] { return game.WaitPlaying() && game.PlayingLevel() == 6; }, 5));

  game.Win();
  WinBox* box = WinBox::instance();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(profile.Coin() - coins, 60 + 70);
  EXPECT_EQ(box->coinReward->tvNumber->text, "X130");
  EXPECT_EQ(profile.ClaimRewardLevel(), 7);
}

TEST_F(WinBoxTest, ALoggedInRatingLevelPaysItsRowWithoutShowingIt) {
  shell::UseProfile profile = game.profile();
  profile.SetClaimRewardLevel(5);
  const int coins = profile.Coin();
  game.Begin(5, Net::kLoggedIn);
  game.Win();
  ASSERT_NE(DialogueRate::instance(), nullptr);
  EXPECT_EQ(profile.Coin() - coins, 60);
  EXPECT_EQ(profile.ClaimRewardLevel(), 6);
  EXPECT_TRUE(log.Has("data 5"));
}

struct ProgressCase {
  const char* name;
  int won;
  // Expected: the progress shown, its text and fill.
  bool shown;
  std::string text;
  float fill;
};

class WinBoxProgressTest : public WinBoxTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(WinBoxProgressTest, TheProgressFillsTowardsTheNextBird) {
  const ProgressCase& c = GetParam();
  WinBox* box = WinLevel(c.won);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->progessObject->activeSelf(), c.shown);
  if (!c.shown) return;
  EXPECT_EQ(box->tvPercent->text, c.text);
  game.Wait(WinBox::kFillSeconds);
  EXPECT_FLOAT_EQ(box->unlockBirdProgess->fillAmount(), c.fill);
  EXPECT_TRUE(box->nextLevelBtn->object().activeSelf());
}

INSTANTIATE_TEST_SUITE_P(
    Levels, WinBoxProgressTest,
    ::testing::Values(
        // Current level 5 of the first bird's 8: 62.5 %, the half to the even 62.
        ProgressCase{"Level5", 4, true, "62%", 0.62f},
        // Current level 14 between the birds at 8 and 20: 50 %.
        ProgressCase{"Level14", 13, true, "50%", 0.5f},
        // Past the last bird: no progress.
        ProgressCase{"PastTheLastBird", 20, false, "", 0}),
    [](const ::testing::TestParamInfo<ProgressCase>& info) { return std::string(info.param.name); });

TEST(WinBoxProgress, HalvesGoToTheEvenNeighbourInSinglePrecision) {
  struct Case {
    std::vector<int> unlocks;
    int current;
    int shown;
    bool reached;
  };
  for (const Case& c : {Case{{8, 20}, 5, 62, false}, Case{{8, 16}, 11, 38, false}, Case{{8, 20}, 14, 50, false},
                        Case{{8, 20}, 8, 100, true}, Case{{8, 20}, 20, 100, true}, Case{{0, 0, 8}, 3, 38, false},
                        Case{{3, 3, 7}, 3, 100, true}}) {
    SCOPED_TRACE(c.current);
    const auto progress = WinBox::ProgressTowardsBird(c.unlocks, c.current);
    ASSERT_TRUE(progress.has_value());
    EXPECT_EQ(progress->shown, c.shown);
    EXPECT_EQ(progress->reached, c.reached);
  }
  EXPECT_FALSE(WinBox::ProgressTowardsBird({8, 20}, 21).has_value());
  EXPECT_FALSE(WinBox::ProgressTowardsBird({}, 2).has_value());
}

TEST_F(WinBoxTest, ReachingABirdGrantsItHidesNextUntilTheEggHasPulsedAndTheBirdIsShown) {
  WinBox* box = WinLevel(19);
  ASSERT_NE(box, nullptr);
  auto* birds = game.run().root()->services.Find<home::BirdHomeDecorController>();
  ASSERT_NE(birds, nullptr);
  // Granted at once, with no cloud push; the popup that shows it comes later.
  EXPECT_TRUE(birds->HasOwnedBird(1));
  EXPECT_EQ(box->tvPercent->text, "100%");
  EXPECT_FALSE(box->nextLevelBtn->object().activeSelf());
  EXPECT_EQ(economy::RewardIAPBox::instance(), nullptr);

  // The fill (0.5 s) and the egg's pulse: up to 1.5 in 0.5 s, back in 0.5 s.
  game.Wait(WinBox::kFillSeconds - 0.6 + WinBox::kEggPulseSeconds / 2);
  EXPECT_GT(box->iconEggBird->localScale().x, 1.1f);
  EXPECT_FALSE(box->nextLevelBtn->object().activeSelf());
  game.Wait(WinBox::kEggPulseSeconds * 1.5 + 0.05);
  economy::RewardIAPBox* reward = economy::RewardIAPBox::instance();
  ASSERT_NE(reward, nullptr);
  EXPECT_EQ(game.Top(), reward);
  EXPECT_FLOAT_EQ(box->iconEggBird->localScale().x, 1.0f);
  EXPECT_TRUE(box->nextLevelBtn->object().activeSelf());
  EXPECT_TRUE(reward->btnHomeDecor->object().activeSelf());
}

TEST_F(WinBoxTest, APartThatHoldsTheNextButtonKeepsItHiddenPastTheBirdsUnlock) {
  WinBox* box = WinLevel(19);
  ASSERT_NE(box, nullptr);
  // The accumulated reward keeps the button for its own popup meanwhile.
  box->HoldNextLevelButton();
  game.Wait(WinBox::kFillSeconds + 2 * WinBox::kEggPulseSeconds + 0.1);
  ASSERT_NE(economy::RewardIAPBox::instance(), nullptr);
  EXPECT_FALSE(box->nextLevelBtn->object().activeSelf());
  box->ReleaseNextLevelButton();
  EXPECT_TRUE(box->nextLevelBtn->object().activeSelf());
}

TEST_F(WinBoxTest, TheAccumulatedRewardIsHandedThePopupAndShowsThePlainWinIcon) {
  WinBox* box = WinLevel(4);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->winIcon->activeSelf());
  EXPECT_FALSE(box->accumulationReward->activeSelf());
}

}  // namespace
}  // namespace progression
