// The duel's result popups as the match ends them: the cards' texts and
// frames, the surrender and lost-connection marks, the rank-up chain, the
// season-ended popup, fight again with and without a ticket, and back to
// the lobby.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "online/n_connection.h"
#include "online/player_data.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/engine/storage/prefs.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "progression/support/feature_run.h"
#include "pvp/labels/ui_avatar_player.h"
#include "pvp/match/pvp1_controller.h"
#include "pvp/matchmaking/match_other_player_pvp_box.h"
#include "pvp/ranking/pvp_config_controller.h"
#include "pvp/ranking/rank_controller.h"
#include "pvp/result/lable_popup_win.h"
#include "pvp/result/lose_pvp_box.h"
#include "pvp/result/rank_up_pvp_box.h"
#include "pvp/result/seson_pvp_end_box.h"
#include "pvp/result/win_pvp_box.h"
#include "pvp/shop/shop_tickit_pvp_box.h"
#include "pvp/support/popup_names.h"
#include "shell/startup/game_controller.h"
#include "shell/startup/scene_name.h"

namespace pvp {
namespace {

using progression::testing::FeatureRun;

// Calls the match's end handlers directly, with no room and no duel scene. Playing() fills the
// profile, the opponent's record and the shared match state, a handler such as WinHandle() turns
// them into a popup, and the test reads the popup's widgets. gtest builds a new fixture for each
// test, so each test has its own game run.
class ResultPopupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game.AddScene(shell::SceneName::HOME_SCENE_PVP);
    // A fatal failure inside Start() would leave only Start() itself; the wrapper stops SetUp() as
    // well. The rank controller is checked here because FrameOf() dereferences it without asking.
    ASSERT_NO_FATAL_FAILURE(game.Start(12));
    ranks = RankController::Instance();
    ASSERT_NE(ranks, nullptr);
  }

  // A match in play against an opponent of this duel score.
  void Playing(int ownScore, int oppScore, int myTotal = 30, int oppTotal = 20) {
    // The first two arguments are ladder scores, the last two the points made in this match. They
    // are independent, so a test can pair any ladder position with any outcome.
    game.profile().SetScorePvP(ownScore);
    auto record = std::make_shared<online::PlayerData>();
    record->namePlayer = "Rival";
    record->scorePVP = oppScore;
    record->idAvatarLocal = 3;
    online::NConnection::SetOtherPlayer(record);
    MatchState& m = PvP1Controller::State();
    // The opponent's ladder score is held here and in the record above. Both get the same value,
    // so a popup shows one and the same opponent whichever of them it reads.
    m.OppRankScore = oppScore;
    m.MyScore = myTotal;
    m.OppScore = oppTotal;
    // This also lets a test call Playing() twice: a match that has already ended is put back in
    // play before the next handler runs.
    m.stateMatch = StateMatch::Running;
  }

  // Expected frames come from the rank table by score, not from written-out names, so they follow
  // a change of the table. The score must have a rank, as the result is dereferenced unchecked.
  std::string FrameOf(int score) { return ranks->GetRankData(score)->frames; }

  // The change is compared as exact text: a win reads "+25", a loss "-12", and a draw "+ 0" with a
  // space.
  void ExpectCard(const LablePopupWin& card, const std::string& state, bool crown, const std::string& change) {
    EXPECT_EQ(card.tvState->text, state);
    EXPECT_EQ(card.kingHat->activeSelf(), crown);
    EXPECT_EQ(card.tvScoreRank->text, change);
  }

  // The ASSERT ends only this helper and not the calling test, so a caller that goes on to use the
  // box asserts it non-null itself. Comparing with an empty list makes a failure print what was
  // left unresolved.
  void ExpectResolved(const shell::BaseBox* box) {
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(testing::Unresolved(game.engine(), box->object()), std::vector<std::string>{});
  }

  bool InLobby() {
    return game.WaitFor([&] { return game.run().scene() == shell::SceneName::HOME_SCENE_PVP; }, 3);
  }

  FeatureRun game{"duel-results"};
  RankController* ranks = nullptr;
};

// The new ladder scores are 10 + 25 = 35 and 700 - 12 = 688, and the frames must be those of the
// scores after the match. The points 41 and 17 are shown as they are.
TEST_F(ResultPopupsTest, AWinShowsBothCardsAndTheScoreChangeOfEachRung) {
  // Egg One gains 25; Bronze One loses 12, which takes the opponent to Iron.
  Playing(10, 700, 41, 17);
  PvP1Controller::WinHandle(false);
  // Read without a wait: the popup is open by the time the handler returns.
  WinPvPBox* box = WinPvPBox::instance();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(game.Top(), box);
  ExpectResolved(box);
  const LablePopupWin& own = *box->lablePlayer;
  const LablePopupWin& other = *box->lableOtherPlayer;
  ExpectCard(own, "Win", true, "+25");
  ExpectCard(other, "Lose", false, "-12");
  EXPECT_EQ(own.lable->sprite, box->winSprite);
  EXPECT_EQ(other.lable->sprite, box->loseSprite);
  EXPECT_EQ(own.tvScore->text, "41");
  EXPECT_EQ(other.tvScore->text, "17");
  EXPECT_EQ(own.avatar->frame->sprite, FrameOf(35)) << "the own frame of the new score";
  EXPECT_EQ(other.avatar->frame->sprite, FrameOf(688)) << "the opponent's after his loss";
  EXPECT_EQ(other.avatar->tvName->text, "Rival");
  // The 3 is the idAvatarLocal that Playing() put in the opponent's record.
  EXPECT_EQ(other.avatar->thumnail->sprite, "UI/Sprite/Avatars/Avatar3");
  EXPECT_FALSE(box->_otherSurrender->activeSelf());
  EXPECT_EQ(game.profile().ScorePvP(), 35);

  // The cards swing in to the middle.
  game.Wait(1.2);
  EXPECT_NEAR(own.object().GetComponent<ui::RectTransform>()->anchoredPosition().x, 0, 0.5);
  EXPECT_NEAR(other.object().GetComponent<ui::RectTransform>()->anchoredPosition().x, 0, 0.5);
}

TEST_F(ResultPopupsTest, ADrawShowsDrawOnBothCardsAndKeepsTheOpponentsFrame) {
  Playing(500, 700, 25, 25);
  // Starting from 0 makes any rank number stored by a rank check visible in the last expectation
  // of this test.
  game.engine().prefs().SetInt(RankController::kMaxRankKey, 0);
  PvP1Controller::DrawHandle();
  WinPvPBox* box = WinPvPBox::instance();
  ASSERT_NE(box, nullptr);
  ExpectCard(*box->lablePlayer, "Draw", false, "+ 0");
  ExpectCard(*box->lableOtherPlayer, "Draw", false, "+ 0");
  // A drawn card takes the win sprite, although its text says "Draw" and it wears no crown.
  EXPECT_EQ(box->lableOtherPlayer->lable->sprite, box->winSprite);
  EXPECT_EQ(box->lableOtherPlayer->avatar->frame->sprite, FrameOf(700)) << "a draw moves no score";
  EXPECT_EQ(game.profile().ScorePvP(), 500);
  // Half a second past the delay of the rank check, so a check that was scheduled by mistake would
  // have run by now.
  game.Wait(WinPvPBox::kRankCheckDelay + 0.5);
  EXPECT_EQ(RankUpPvPBox::instance(), nullptr) << "no rank-up check after a draw";
  EXPECT_EQ(game.engine().prefs().GetInt(RankController::kMaxRankKey), 0);
}

TEST_F(ResultPopupsTest, TheOpponentsSurrenderAndALostConnectionAreMarked) {
  Playing(10, 100);
  PvP1Controller::WinHandle(true);
  ASSERT_NE(WinPvPBox::instance(), nullptr);
  EXPECT_TRUE(WinPvPBox::instance()->_otherSurrender->activeSelf());

  // Replaces what the win above left behind: the own score becomes 400, so the loss of 10 must
  // give the frame of 390.
  Playing(400, 100);
  PvP1Controller::LoseHandle(false, nullptr, true);
  LosePvPBox* lose = LosePvPBox::instance();
  ASSERT_NE(lose, nullptr);
  EXPECT_EQ(game.Top(), lose);
  ExpectResolved(lose);
  ExpectCard(*lose->infoPlayer, "Lose", false, "-10");
  EXPECT_EQ(lose->infoPlayer->avatar->frame->sprite, FrameOf(390));
  engine::Object& mark = *lose->_lostConnect;
  EXPECT_TRUE(mark.activeSelf());
  game.Wait(0.25);
  // Sampled at 0.25 seconds, the mark must be between its start and full size; at 0.25 + 0.35 =
  // 0.6 seconds it must have reached exactly 1.
  EXPECT_GT(mark.localScale().x, 0.05f);
  EXPECT_LT(mark.localScale().x, 0.95f) << "it grows";
  game.Wait(0.35);
  EXPECT_FLOAT_EQ(mark.localScale().x, 1);
}

TEST_F(ResultPopupsTest, ANewRankRevealsItselfForFiveSecondsBeforeTheBackButton) {
  // Ranks are picked by a score that falls inside them: 1600 is Silver 4, 1700 Silver 5 and 1850
  // Gold 1.
  const RankData& silver4 = *ranks->GetRankData(1600);
  const RankData& silver5 = *ranks->GetRankData(1700);
  const RankData& gold1 = *ranks->GetRankData(1850);

  // A step within one tier has no reveal: both grades stand in one text and the back button is
  // there from the start.
  RankUpPvPBox* box = RankUpPvPBox::Setup(silver4, silver5, false, nullptr);
  ASSERT_NE(box, nullptr);
  box->Show();
  ExpectResolved(box);
  EXPECT_EQ(box->tvRank->text, "Silver 4 -> Silver 5") << "a new grade at once";
  EXPECT_TRUE(box->btnBack->object().activeSelf());
  EXPECT_TRUE(box->labelInfoRank->activeSelf());
  EXPECT_FALSE(box->revealing());
  game.Wait(0.6);
  ASSERT_TRUE(game.Tap(box->btnBack));
  // The first popup has to be gone before Setup() runs again, or the checks below could read the
  // old one.
  ASSERT_TRUE(game.WaitFor([&] { return !box->object().activeSelf(); }, 2));

  // Silver 5 to Gold 1 crosses a tier, which is what starts the reveal. The text and both statues
  // are set at once, but stay hidden as checked below.
  box = RankUpPvPBox::Setup(silver5, gold1, false, nullptr);
  box->Show();
  EXPECT_EQ(box->tvRank->text, "Gold 1");
  EXPECT_EQ(box->lastRankImage->sprite, silver5.statue);
  EXPECT_EQ(box->newRankImage->sprite, gold1.statue);
  double waited = 0;
  // The times count from Show(), while Wait() takes a step, so the steps are 1.0, 1.5 and 2.3
  // seconds.
  for (double t : {1.0, 2.5, 4.8}) {
    SCOPED_TRACE(t);
    game.Wait(t - waited);
    waited = t;
    EXPECT_TRUE(box->revealing());
    EXPECT_FALSE(box->btnBack->object().activeSelf());
    EXPECT_FALSE(box->tvRank->object().activeSelf());
    EXPECT_FALSE(box->newRankImage->object().activeSelf());
  }
  // This makes 4.8 + 0.4 = 5.2 seconds since Show(), just past the five of the reveal.
  game.Wait(0.4);
  EXPECT_FALSE(box->revealing());
  EXPECT_TRUE(box->btnBack->object().activeSelf());
  EXPECT_TRUE(box->tvRank->object().activeSelf());
  EXPECT_TRUE(box->newRankImage->object().activeSelf());
  EXPECT_FALSE(box->lastRankImage->object().activeSelf());
  EXPECT_TRUE(box->aura->activeSelf());
  EXPECT_FLOAT_EQ(box->lastRankImage->object().localRotation(), 0);
}

TEST_F(ResultPopupsTest, AWinIntoANewRankOpensTheRankUpASecondLater) {
  // The stored best rank must lie below the one the win reaches, or there would be nothing new to
  // show: 1790 + 22 = 1812 is Gold 1, stored as 401.
  game.engine().prefs().SetInt(RankController::kMaxRankKey, 305);
  Playing(1790, 1790, 50, 10);  // Silver Five; 22 more is Gold One
  PvP1Controller::WinHandle(false);
  game.Wait(0.8);
  EXPECT_EQ(RankUpPvPBox::instance(), nullptr);
  // With the 0.8 seconds already passed, the popup must appear between 0.8 and 1.3 seconds after
  // the win.
  ASSERT_TRUE(game.WaitFor([] { return RankUpPvPBox::instance() != nullptr; }, 0.5));
  EXPECT_EQ(game.Top(), RankUpPvPBox::instance());
  EXPECT_EQ(RankUpPvPBox::instance()->tvRank->text, "Gold 1");
  EXPECT_EQ(game.engine().prefs().GetInt(RankController::kMaxRankKey), 401);
}

TEST_F(ResultPopupsTest, TheSeasonEndedPopupShowsTheLastRankAndMarksItselfSeen) {
  engine::Prefs& prefs = game.engine().prefs();
  // Both flags start at the opposite of what the popup leaves, so the two checks after Show()
  // prove that showing it is enough, before any button is tapped.
  prefs.SetInt(PvPConfigController::kSeasonEndedPopupKey, 1);
  prefs.SetInt(PvPConfigController::kClaimedSeasonRewardKey, 0);
  game.profile().SetScorePvP(2000);
  SesonPvPEndBox* box = SesonPvPEndBox::Setup(false, nullptr);
  ASSERT_NE(box, nullptr);
  box->Show();
  ExpectResolved(box);
  EXPECT_EQ(box->tvShowRank->text, "Your Last Rank \nGold 2");
  EXPECT_EQ(box->iconRank->sprite, ranks->GetRankData(2000)->statue);
  EXPECT_EQ(prefs.GetInt(PvPConfigController::kClaimedSeasonRewardKey), 1);
  EXPECT_EQ(prefs.GetInt(PvPConfigController::kSeasonEndedPopupKey), 0);
  game.Wait(0.6);
  ASSERT_TRUE(game.Tap(box->btnConfirm));
  ASSERT_TRUE(InLobby());
}

TEST_F(ResultPopupsTest, FightAgainWithoutATicketOpensTheShopOverTheResult) {
  for (bool win : {true, false}) {
    SCOPED_TRACE(win ? "win popup" : "loss popup");
    // Both ticket stores must be empty for the shop to open; the next test shows that a single
    // free ticket leads to the search instead.
    game.profile().SetFreeTickitPVP1(0);
    game.profile().SetAdsAndIapTickit(0);
    Playing(400, 400, win ? 30 : 10, 20);
    if (win) {
      PvP1Controller::WinHandle(false);
    } else {
      PvP1Controller::LoseHandle(false, nullptr, false);
    }
    // Kept from before the tap, since afterwards the top popup is the shop and the result has to
    // be checked beneath it.
    shell::BaseBox* result = game.Top();
    ASSERT_NE(result, nullptr);
    game.Wait(0.6);
    ASSERT_TRUE(game.Tap(win ? WinPvPBox::instance()->btnFight : LosePvPBox::instance()->btnFight));
    game.Wait(0.1);
    ASSERT_NE(ShopTickitPvPBox::instance(), nullptr);
    EXPECT_EQ(game.Top(), ShopTickitPvPBox::instance());
    EXPECT_TRUE(result->object().activeSelf()) << "the result stays below the shop";
    // Closed from the top down, then given time to go, so the loss pass does not begin with popups
    // of the win pass.
    ShopTickitPvPBox::instance()->CloseInBase();
    result->CloseInBase();
    game.Wait(0.6);
  }
}

TEST_F(ResultPopupsTest, FightAgainWithATicketGoesStraightToTheNextSearch) {
  game.profile().SetFreeTickitPVP1(1);
  Playing(400, 400, 10, 20);
  PvP1Controller::LoseHandle(false, nullptr, false);
  LosePvPBox* lose = LosePvPBox::instance();
  ASSERT_NE(lose, nullptr);
  game.Wait(0.6);
  ASSERT_TRUE(game.Tap(lose->btnFight));
  // The result must close by itself here, unlike the case without a ticket, where it stays open
  // below the shop.
  ASSERT_TRUE(game.WaitFor([&] { return !lose->object().activeSelf(); }, 2));
  MatchOtherPlayerPvPBox* search = MatchOtherPlayerPvPBox::instance();
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(game.Top(), search);
  EXPECT_EQ(search->phase(), MatchOtherPlayerPvPBox::Phase::Connecting);
  search->CloseInBase();
}

TEST_F(ResultPopupsTest, BackFromTheWinLeavesForTheDuelLobbyInCampaignMode) {
  Playing(400, 400, 30, 20);
  // Set to the duel mode first, so that finding the campaign mode at the end proves the button
  // changed it.
  shell::GameController::Instance()->modeGame = shell::ModeGame::PvP1;
  PvP1Controller::WinHandle(false);
  game.Wait(0.6);
  ASSERT_TRUE(game.Tap(WinPvPBox::instance()->btnBack));
  ASSERT_TRUE(InLobby());
  EXPECT_EQ(shell::GameController::Instance()->modeGame, shell::ModeGame::Campaign);
}

TEST_F(ResultPopupsTest, TheBackKeyOnTheLossLeavesForTheDuelLobby) {
  Playing(400, 400, 10, 20);
  shell::GameController::Instance()->modeGame = shell::ModeGame::PvP1;
  PvP1Controller::LoseHandle(false, nullptr, false);
  game.Wait(0.6);
  // The back key is not aimed at a popup, so the loss has to be on top for the press to test it.
  ASSERT_EQ(game.Top(), LosePvPBox::instance());
  game.run().app().PressBack();
  ASSERT_TRUE(InLobby());
  EXPECT_EQ(shell::GameController::Instance()->modeGame, shell::ModeGame::Campaign);
}

}  // namespace
}  // namespace pvp
